// Objects that other modules attach to a window: its drawing surface, its window region, its
// layered attributes. The window system keeps them under a key, answers them to whoever asks, asks
// them whether a point belongs to the window's shape (WindowFromPoint), and tells and releases
// them when the window goes away.
//
// Usage (a painting module):
//   class Surface : public vl::win::WindowAttachment { ... };
//   vl::win::AttachToWindow(hwnd, "paint.surface", std::make_shared<Surface>(...));
//   auto surface = vl::win::AttachmentOf<Surface>(hwnd, "paint.surface");
#pragma once

#include <memory>
#include <string_view>

#include "platform/win/window_types.h"

namespace vl::win {

class WindowAttachment {
public:
    virtual ~WindowAttachment() = default;

    // Whether a point, in coordinates relative to the window rectangle's top-left corner, lies on
    // the window's shape. Only the rectangle counts unless an attachment answers false (a window
    // region). Called by WindowFromPoint on any thread with the window system's lock held: it
    // must be quick and must not call the window system.
    virtual bool ContainsPoint(POINT) const { return true; }

    // The window has been destroyed (after its WM_NCDESTROY, or when its thread ended) and no
    // longer has this attachment; the window system drops its reference right after this call.
    // Called without the lock, on the destroying thread.
    virtual void WindowDestroyed(HWND) {}
};

// Attaches `attachment` under `key`, replacing (and dropping without a call) what was there;
// null removes the key. False when hwnd is not a window of this process.
bool AttachToWindow(HWND hwnd, std::string_view key, std::shared_ptr<WindowAttachment> attachment);
// What is attached under `key`, or null.
std::shared_ptr<WindowAttachment> WindowAttachmentOf(HWND hwnd, std::string_view key);

template <class T>
std::shared_ptr<T> AttachmentOf(HWND hwnd, std::string_view key) {
    return std::dynamic_pointer_cast<T>(WindowAttachmentOf(hwnd, key));
}

}  // namespace vl::win
