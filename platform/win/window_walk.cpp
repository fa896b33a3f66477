// Walks over the z-order: relations, enumeration, finding and the window under a point.
#include "platform/win/window_walk.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/win/remote_windows.h"
#include "platform/win/window_table.h"

namespace vl::win {

using namespace detail;

namespace {

// Every descendant of `parent` in the documented order (pre-order, siblings from the top).
void CollectLocked(const Window& parent, std::vector<HWND>& out) {
    for (const HWND child : parent.children) {
        out.push_back(child);
        // The child's handle is already in the list, so its subtree follows it directly, before
        // the next sibling.
        if (const Window* c = FindLocked(child)) CollectLocked(*c, out);
    }
}

// Works on a copied list and holds the lock only for the existence check, so the visitor may call
// window functions or destroy windows. Handles that are gone by their turn are skipped, and
// windows created meanwhile are not visited. A visitor that answers false ends the walk.
void Visit(const std::vector<HWND>& handles, const WindowVisitor& visit) {
    for (const HWND h : handles) {
        {
            std::lock_guard lock(System().mutex);
            if (!FindLocked(h)) continue;
        }
        if (!visit(h)) return;
    }
}

// A criterion left out accepts every window. Class names compare without regard to case, titles
// exactly.
bool Matches(const Window& w, std::optional<std::u16string_view> className,
             std::optional<std::u16string_view> title) {
    return (!className || text::EqualsNoCase(w.windowClass->name, *className)) &&
           (!title || w.title == *title);
}

bool Matches(const remote::Published& p, std::optional<std::u16string_view> className,
             std::optional<std::u16string_view> title) {
    return (!className || text::EqualsNoCase(p.className, *className)) &&
           (!title || p.title == *title);
}

// Whether the window takes a point: visible, not transparent to it, and its shape holds it.
bool TakesPointLocked(const Window& w, POINT screen) {
    // Only the window's own bit is tested, as the walks come down from parents that have already
    // passed. The enabled state plays no part here; DeepestLocked handles it for children.
    if (!w.visibleBit() || (w.exStyle & WS_EX_TRANSPARENT)) return false;
    const RECT rect = ScreenRectLocked(w);
    if (!rect.Contains(screen)) return false;
    // Attachments get the point relative to the window's corner, frame included, and each must
    // accept it. A window without attachments takes its whole rectangle.
    const POINT local{screen.x - rect.left, screen.y - rect.top};
    return std::all_of(w.attachments.begin(), w.attachments.end(),
                       [&](const auto& entry) { return entry.second->ContainsPoint(local); });
}

// `w` takes the point: the deepest child that takes it through w's client area, or w itself.
HWND DeepestLocked(const Window& w, POINT screen) {
    const POINT origin = ClientOriginOnScreenLocked(w);
    const RECT client = ClientRectInWindowLocked(w);
    const RECT clientOnScreen{origin.x, origin.y, origin.x + client.width(),
                              origin.y + client.height()};
    // On the frame or caption the window itself is the answer, even if a child's rectangle reaches
    // there.
    if (!clientOnScreen.Contains(screen)) return w.handle;
    for (const HWND h : w.children) {
        const Window* child = FindLocked(h);
        if (!child || !TakesPointLocked(*child, screen)) continue;
        // A disabled child passes the point to its parent, and siblings beneath it are not tried.
        return child->enabled() ? DeepestLocked(*child, screen) : w.handle;
    }
    return w.handle;
}

}  // namespace

HWND GetWindow(HWND hwnd, Relation relation) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindLocked(hwnd);
    if (!w) return 0;
    // Children are kept top first, so this is the topmost child.
    if (relation == Relation::Child) return w->children.empty() ? 0 : w->children.front();
    if (relation == Relation::Owner) return w->owner;
    const Window* parent = FindLocked(w->parent);
    // The desktop has no parent and so no siblings: the sibling relations answer 0 for it.
    if (!parent) return 0;
    const auto& siblings = parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (relation) {
        case Relation::First:
            return siblings.front();
        case Relation::Last:
            return siblings.back();
        case Relation::Next:
            // Next means lower in the z-order: among A, B, C from the top, B's next is C and its
            // previous is A. The ends answer 0.
            return at != siblings.end() && at + 1 != siblings.end() ? *(at + 1) : 0;
        case Relation::Previous:
            return at != siblings.end() && at != siblings.begin() ? *(at - 1) : 0;
        default:
            return 0;
    }
}

void EnumWindows(const WindowVisitor& visit) {
    std::vector<HWND> handles;
    {
        std::lock_guard lock(System().mutex);
        handles = FindLocked(kDesktopWindow)->children;
    }
    Visit(handles, visit);
}

void EnumChildWindows(HWND parent, const WindowVisitor& visit) {
    // A parent of 0 lists the top-level windows only, without their descendants.
    if (parent == 0) return EnumWindows(visit);
    std::vector<HWND> handles;
    {
        std::lock_guard lock(System().mutex);
        if (const Window* w = FindLocked(parent)) CollectLocked(*w, handles);
    }
    Visit(handles, visit);
}

HWND FindWindow(std::optional<std::u16string_view> className,
                std::optional<std::u16string_view> title) {
    return FindWindowEx(0, 0, className, title);
}

// Searches direct children only, from the top, starting just below childAfter. Passing the last
// result as childAfter continues the search.
HWND FindWindowEx(HWND parent, HWND childAfter, std::optional<std::u16string_view> className,
                  std::optional<std::u16string_view> title) {
    if (parent == 0) parent = kDesktopWindow;
    {
        std::lock_guard lock(System().mutex);
        const Window* p = FindLocked(parent);
        if (!p) return 0;
        auto at = p->children.begin();
        if (childAfter) {
            at = std::find(p->children.begin(), p->children.end(), childAfter);
            // A childAfter that is not a child of this parent ends the search with 0 instead of
            // starting over.
            if (at == p->children.end()) return 0;
            ++at;
        }
        for (; at != p->children.end(); ++at)
            if (const Window* w = FindLocked(*at); w && Matches(*w, className, title)) return *at;
    }
    // Other processes' windows are considered only for a search of the whole desktop from its
    // start, after this process has no match and with the lock released.
    if (parent != kDesktopWindow || childAfter != 0) return 0;
    for (const auto& published : remote::OtherProcessesWindows())
        if (Matches(published, className, title)) return published.hwnd;
    return 0;
}

HWND WindowFromPoint(POINT point) {
    std::lock_guard lock(System().mutex);
    const Window* desktop = FindLocked(kDesktopWindow);
    // Off the screen the answer is 0; on the screen with no window taking the point, it is the
    // desktop.
    if (!desktop->rect.Contains(point)) return 0;
    // The first top-level window from the top that takes the point decides, even when it is
    // disabled; only children are passed over for that.
    for (const HWND h : desktop->children)
        if (const Window* w = FindLocked(h); w && TakesPointLocked(*w, point))
            return DeepestLocked(*w, point);
    return kDesktopWindow;
}

}  // namespace vl::win
