// The z-order and the walks over it: siblings, enumeration, finding by class and title, and the
// window under a point. They see every window of this process, the model desktop's windows of
// other programs included; of other processes' windows only FindWindow sees the published ones.
//
// The order. The top-level windows are children of the desktop window, in z-order from the top:
// first the topmost band (WS_EX_TOPMOST), then the others. A window that is created, activated or
// placed with HWND_TOP goes to the top of its band. Children are in z-order among their siblings:
// a new child goes to the bottom, so siblings are walked in the order they were created until
// something reorders them (the order of a dialog's controls). GetWindow(GW_CHILD) is the top child
// and GW_HWNDNEXT the sibling below.
//
// Enumeration visits every window the walk reaches, hidden and disabled ones included. It takes
// its list when it starts: windows created meanwhile are not visited, and a window destroyed
// before its turn is skipped.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/win/window_types.h"

namespace vl::win {

// Siblings (GW_HWNDFIRST, GW_HWNDLAST, GW_HWNDNEXT, GW_HWNDPREV), the owner of a top-level window
// (GW_OWNER) or the top child (GW_CHILD). 0 when there is none.
HWND GetWindow(HWND hwnd, Relation relation);

// A visitor answers true to go on, false to stop.
using WindowVisitor = std::function<bool(HWND)>;
// The top-level windows, from the top of the z-order down.
void EnumWindows(const WindowVisitor& visit);
// Every descendant of `parent`, depth first: each child (from the top of its siblings down) and
// then all of that child's descendants, before the next child. The desktop window as parent
// visits every window; 0 visits the top-level windows only, as EnumWindows.
void EnumChildWindows(HWND parent, const WindowVisitor& visit);

// The first top-level window, from the top of the z-order down, whose class name is `className`
// (without regard to letter case) and whose title is `title` (exactly); nullopt matches any.
// Hidden windows count. When this process has none, the published windows of the user's other
// processes are searched (docs/window-messages.md).
HWND FindWindow(std::optional<std::u16string_view> className,
                std::optional<std::u16string_view> title);
// The same among the children of `parent` (0 or the desktop: the top-level windows; only then
// other processes' windows too), starting below `childAfter` (0: from the top). Only direct
// children are searched.
HWND FindWindowEx(HWND parent, HWND childAfter, std::optional<std::u16string_view> className,
                  std::optional<std::u16string_view> title);

// The window under a screen point: the top-level window highest in the z-order that holds it,
// then within it the deepest child that does (a child is reached only through its parent's client
// area).
//   - Hidden windows, and all their children, are passed over.
//   - Windows with WS_EX_TRANSPARENT are passed over: the point goes to what lies beneath.
//   - A disabled child does not take the point: its parent is the answer. A disabled top-level
//     window does (it stays what the user points at).
//   - A window's attachments may cut its shape (a window region; window_attachment.h).
//   - A point on the screen that no window holds gives the desktop window; a point off the
//     screen gives 0.
HWND WindowFromPoint(POINT point);

}  // namespace vl::win
