/*
 * Holds the process's three mask windows, the mouse hook that moves them and the count of live
 * objects. The first request for a window makes it, installs the hook if there is none and places
 * the window at once. From then on each pointer move runs through mousepos, which turns pixels
 * into twips, gets the geometry and moves the loaded windows. When the last object goes, the hook
 * and the windows go too, and a later object starts afresh.
 */
#include "aids/Shadeover/modShadeover.h"

#include <memory>

#include "aids/Shadeover/MaskWindow.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/screen.h"
#include "platform/forms/screen_object.h"
#include "platform/vb/trap.h"
#include "platform/win/hooks.h"
#include "platform/win/message_queue.h"

namespace vl::shadeover {
namespace {

struct ShadeoverModule {
    std::shared_ptr<MaskWindow> top, bottom, underline;
    win::HHOOK hook = 0;
    int liveObjects = 0;
};

ShadeoverModule& Module() {
    // Never destroyed: windows still open when the process ends go with its threads.
    static ShadeoverModule& module = *new ShadeoverModule;
    return module;
}

// Every pointer move places the windows before any window hears of it.
void FollowPointer() {
    // One hook serves all three windows, so only the first window made installs it.
    if (Module().hook) return;
    Module().hook = win::SetWindowsHookEx(
        win::WH_MOUSE_LL,
        [](int code, win::WPARAM message, win::LPARAM info) {
            if (code == win::HC_ACTION && message == win::WM_MOUSEMOVE)
                mousepos(reinterpret_cast<const win::MSLLHOOKSTRUCT*>(info)->pt);
            // Passed on in every case, so that other hooks and the windows still get the mouse
            // message.
            return win::CallNextHookEx(0, code, message, info);
        },
        0);
}

template <class T>
MaskWindow& Instance(std::shared_ptr<MaskWindow>& window) {
    if (!window) {
        // Stored in the module's slot before mousepos runs, because mousepos finds its windows
        // there and would otherwise miss the new one.
        window = forms::New<T>();
        window->Load();
        FollowPointer();
        mousepos(desktop::GetCursorPos());
    }
    return *window;
}

}  // namespace

MaskGeometry GeometryFor(int pointerY, int screenWidth) {
    MaskGeometry g;
    // At 1500 twips the upper band is 1200 high and the lower starts at 1800. At 300 the height is
    // 0, still a value; at 299 it would be -1, so none is given.
    if (pointerY - kClearHalfHeight >= 0) g.topHeight = pointerY - kClearHalfHeight;
    g.bottomTop = pointerY + kClearHalfHeight;
    g.underlineTop = pointerY + kClearHalfHeight;
    g.underlineWidth = screenWidth;
    return g;
}

MaskWindow& TopMask() {
    return Instance<TopMaskWindow>(Module().top);
}
MaskWindow& BottomMask() {
    return Instance<BottomMaskWindow>(Module().bottom);
}
MaskWindow& UnderlineMouse() {
    return Instance<UnderlineMouseWindow>(Module().underline);
}

std::vector<MaskWindow*> MadeWindows() {
    std::vector<MaskWindow*> made;
    for (auto* window : {&Module().top, &Module().bottom, &Module().underline})
        if (*window && (*window)->IsLoaded()) made.push_back(window->get());
    return made;
}

void mousepos(win::POINT pointer) {
    const MaskGeometry g =
        GeometryFor(pointer.y * desktop::TwipsPerPixelY(), forms::Screen().Width());
    ShadeoverModule& m = Module();
    // Errors are skipped as the timers' work skipped them: a window that cannot move stays.
    vb::ResumeNext next;
    // Run apart from the move, so a window that could not be moved is still raised. Hidden windows
    // are left alone.
    const auto raise = [&next](MaskWindow& w) {
        next([&] {
            if (w.Visible()) w.RaiseToTop();
        });
    };
    if (m.top && m.top->IsLoaded()) {
        MaskWindow& w = *m.top;
        // With no new height the band keeps the one it has.
        next([&] { w.Place(0, 0, w.Width(), g.topHeight.value_or(w.Height())); });
        raise(w);
    }
    if (m.bottom && m.bottom->IsLoaded()) {
        MaskWindow& w = *m.bottom;
        next([&] { w.Place(0, g.bottomTop, w.Width(), w.Height()); });
        raise(w);
    }
    if (m.underline && m.underline->IsLoaded()) {
        MaskWindow& w = *m.underline;
        next([&] { w.Place(0, g.underlineTop, g.underlineWidth, w.Height()); });
        raise(w);
    }
}

void HideWindows() {
    // Goes through MadeWindows rather than TopMask() and the others, which would make windows just
    // to hide them.
    for (MaskWindow* w : MadeWindows())
        w->Hide();
}

void ObjectMade() {
    ++Module().liveObjects;
}

void ObjectGone() {
    ShadeoverModule& m = Module();
    if (--m.liveObjects > 0) return;
    // The hook goes before the windows, and clearing the handle lets FollowPointer install a new
    // one for a later object.
    if (m.hook) win::UnhookWindowsHookEx(m.hook);
    m.hook = 0;
    vb::ResumeNext next;
    for (MaskWindow* w : MadeWindows())
        next([w] {
            w->Hide();
            w->Unload();
        });
    // Emptied slots make Instance build new windows at the next use.
    m.top.reset();
    m.bottom.reset();
    m.underline.reset();
}

}  // namespace vl::shadeover
