/*
 * Keeps the process's window tree and answers questions about it: lookup by handle, geometry,
 * visibility, ancestry and sibling order. Windows refer to each other by handle, so each step up
 * or down the tree goes through FindLocked and has to cope with a missing window. The desktop
 * window is the root, and its parent of 0 ends the upward walks. Screen positions are not stored
 * but added up through the parents on each request. Reordering takes two calls, unlinking first
 * and then one of the link functions, both under the same lock.
 */
#include "platform/win/window_table.h"

#include <algorithm>

namespace vl::win::detail {

// False for the desktop itself, whose parent is 0.
bool Window::isTopLevel() const {
    return parent == kDesktopWindow;
}

namespace {

std::unique_ptr<Window> MakeDesktopWindow() {
    auto desktop = std::make_unique<Window>();
    desktop->handle = kDesktopWindow;
    desktop->windowClass = std::make_shared<ClassRecord>();
    desktop->windowClass->name = u"#32769";
    desktop->windowClass->windows = 1;
    desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    desktop->rect = {0, 0, kDefaultScreenWidth, kDefaultScreenHeight};
    desktop->proc = MakeWndProc(DefWindowProc);
    return desktop;
}

}  // namespace

// The desktop is put in through the local pointer: FindLocked calls System() and would re-enter
// this initialization. Later code can count on the desktop entry being there from the first call.
WindowSystem& System() {
    static auto* system = [] {
        auto* s = new WindowSystem;
        s->windows.emplace(kDesktopWindow, MakeDesktopWindow());
        return s;
    }();
    return *system;
}

Window* FindLocked(HWND hwnd) {
    auto& windows = System().windows;
    const auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

Window* FindOrdinaryLocked(HWND hwnd) {
    return hwnd == kDesktopWindow ? nullptr : FindLocked(hwnd);
}

RECT FrameInsets(StyleBits style, StyleBits exStyle) {
    int frame = 0;
    // The first matching style sets the width, so a thick frame wins over the borders that
    // WS_CAPTION also brings.
    if (style & WS_THICKFRAME)
        frame = 4;
    else if (style & WS_DLGFRAME)
        frame = 3;
    else if (style & WS_BORDER)
        frame = 1;
    if (exStyle & WS_EX_CLIENTEDGE) frame += 2;
    // WS_CAPTION is two bits, and both must be set: WS_BORDER or WS_DLGFRAME alone gives a frame
    // without a caption.
    const int caption = (style & WS_CAPTION) == WS_CAPTION ? 19 : 0;
    return {frame, frame + caption, frame, frame};
}

RECT ClientRectInWindowLocked(const Window& w) {
    const RECT insets = FrameInsets(w.style, w.exStyle);
    // A window smaller than its frame gets an empty client area, not a negative one: width 5 with
    // a frame of 4 gives max(0, 5 - 8) = 0.
    const int width = std::max(0, w.rect.width() - insets.left - insets.right);
    const int height = std::max(0, w.rect.height() - insets.top - insets.bottom);
    return {insets.left, insets.top, insets.left + width, insets.top + height};
}

POINT ClientOriginOnScreenLocked(const Window& w) {
    const RECT screen = ScreenRectLocked(w);
    const RECT client = ClientRectInWindowLocked(w);
    return {screen.left + client.left, screen.top + client.top};
}

// Recurses with ClientOriginOnScreenLocked up to the desktop. A child at 10, 10 in a window at
// 100, 50 with insets 4 and 23 lands at 114, 83.
RECT ScreenRectLocked(const Window& w) {
    POINT origin{0, 0};
    if (const Window* parent = w.parent ? FindLocked(w.parent) : nullptr)
        origin = ClientOriginOnScreenLocked(*parent);
    return {origin.x + w.rect.left, origin.y + w.rect.top, origin.x + w.rect.right,
            origin.y + w.rect.bottom};
}

bool IsVisibleLocked(const Window& w) {
    for (const Window* at = &w; at; at = at->parent ? FindLocked(at->parent) : nullptr)
        if (!at->visibleBit()) return false;
    return true;
}

HWND RootLocked(HWND hwnd) {
    const Window* w = FindLocked(hwnd);
    if (!w || hwnd == kDesktopWindow) return 0;
    while (!w->isTopLevel()) {
        const Window* parent = FindLocked(w->parent);
        // If the chain is broken, the highest window still found counts as the root.
        if (!parent) break;
        w = parent;
    }
    return w->handle;
}

bool IsDescendantLocked(HWND ancestor, HWND hwnd) {
    for (const Window* w = FindLocked(hwnd); w; w = w->parent ? FindLocked(w->parent) : nullptr)
        if (w->handle == ancestor) return true;
    return false;
}

void UnlinkLocked(Window& w) {
    if (Window* parent = FindLocked(w.parent)) std::erase(parent->children, w.handle);
}

namespace {

// Among the desktop's children the topmost band comes first; other parents have one band.
bool SameBand(const Window& a, const Window& b) {
    return !a.isTopLevel() || a.topmost() == b.topmost();
}

}  // namespace

void LinkAtTopLocked(Window& w) {
    Window* parent = FindLocked(w.parent);
    if (!parent) return;
    auto& list = parent->children;
    auto at = list.begin();
    // Skips the topmost band: with children T1, T2, N1 a normal window goes in before N1. When all
    // are topmost, the search ends at the list's end, which is the right place too.
    if (w.isTopLevel() && !w.topmost())
        at = std::find_if(list.begin(), list.end(), [](HWND h) {
            const Window* s = FindLocked(h);
            return s && !s->topmost();
        });
    list.insert(at, w.handle);
}

void LinkAtBottomLocked(Window& w) {
    Window* parent = FindLocked(w.parent);
    if (!parent) return;
    auto& list = parent->children;
    auto at = list.end();
    // A topmost window's bottom is just above the first normal window, not the end of the list.
    if (w.isTopLevel() && w.topmost())
        at = std::find_if(list.begin(), list.end(), [](HWND h) {
            const Window* s = FindLocked(h);
            return s && !s->topmost();
        });
    list.insert(at, w.handle);
}

void LinkBelowLocked(Window& w, HWND sibling) {
    Window* parent = FindLocked(w.parent);
    const Window* other = FindLocked(sibling);
    // A sibling that is unknown, has another parent or lies in the other band cannot be followed
    // without breaking the band order, so the window goes to the top of its own band.
    if (!parent || !other || other->parent != w.parent || !SameBand(w, *other)) {
        LinkAtTopLocked(w);
        return;
    }
    auto& list = parent->children;
    const auto at = std::find(list.begin(), list.end(), sibling);
    if (at == list.end())
        LinkAtTopLocked(w);
    else
        list.insert(at + 1, w.handle);
}

// The state lives behind a pointer, so the reference survives the map growing.
InputState& InputOfLocked(ThreadId thread) {
    auto& slot = System().inputs[thread];
    if (!slot) slot = std::make_shared<InputState>();
    return *slot;
}

}  // namespace vl::win::detail
