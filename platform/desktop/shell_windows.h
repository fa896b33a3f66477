// The shell's collection of open browser windows: every browser frame ("IEFrame") that a program
// of the model desktop has opened and not yet closed, with the address and the title of the page
// each shows. Callers look windows up by index, as they would walk the platform's collection.
//
// Order: the windows in the order they were opened, the earliest at index 0. A window leaves the
// collection when its frame is destroyed (its program ends or closes it); those opened after it
// move up one place. The collection is live: Count and Item read it as it is at the call, so an
// index that was good may name another window (or none) after a window has closed.
//
// Usage (finding the browser whose frame is a given window):
//   desktop::ShellWindows windows;
//   for (long i = 0; i < windows.Count(); ++i)
//       if (auto item = windows.Item(i); item && item->hwnd == frame) return item->LocationURL;
//
// Any thread may call it; the address is read from the browser's own state (not by a message),
// so a hung browser still answers.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/office_documents.h"

#include "platform/win/window_types.h"

namespace vl::desktop {

// One open browser window, as read at the call.
struct ShellWindow {
    win::HWND hwnd = 0;           // the frame window ("IEFrame")
    std::u16string LocationURL;   // the address of the page it shows; "" before it shows one
    std::u16string LocationName;  // the title of the page it shows (its tab's title)
    // The Office document it hosts (a browser built with a Word document or an Excel workbook);
    // null for a web page or a PDF document.
    std::shared_ptr<OfficeDocument> Document;
};

class ShellWindows {
public:
    // The number of open browser windows.
    long Count() const;
    // The window at `index` (0 to Count() - 1); nothing outside that range.
    std::optional<ShellWindow> Item(long index) const;
};

namespace model {

// For the model's browsers (platform/desktop's builder and platform/html's model::Browser).
// Adds a frame window to the collection, at its end, with the window whose title is the page's
// title (the browser's tab); a frame already in it stays where it is.
void AddShellWindow(win::HWND frame, win::HWND titleWindow);
// Where the frame's address comes from from now on (called on the caller's thread, so it must be
// safe to call from any thread); without one the address is "".
void SetShellWindowLocation(win::HWND frame, std::function<std::u16string()> locationURL);
// The Office document the frame hosts from now on (null: none).
void SetShellWindowDocument(win::HWND frame, std::shared_ptr<OfficeDocument> document);

}  // namespace model
}  // namespace vl::desktop
