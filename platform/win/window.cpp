// Classes, creation, destruction and the properties of windows.
#include "platform/win/window.h"

#include <unistd.h>

#include "platform/base/text.h"
#include "platform/win/remote_windows.h"
#include "platform/win/window_system_detail.h"
#include "platform/win/window_table.h"

namespace vl::win {

using namespace detail;

namespace {

// Lowering the name makes "Edit" and "EDIT" one key, and the process id lets each process have its
// own class of that name. The id is that of the calling thread, so registering, creating and
// unregistering must run in the same process to meet the same record.
std::pair<ProcessId, std::u16string> ClassKey(std::u16string_view name) {
    return {CurrentProcessId(), text::Lower(name)};
}

// Windows of threads of this process (not modelled ones) that other processes may find.
bool ShouldPublishLocked(const Window& w) {
    // A modelled thread's windows carry the modelled process's id, which differs from the real
    // pid, so this comparison leaves them out.
    return w.isTopLevel() && w.process == ProcessId(::getpid());
}

// What to announce about a window, copied while the lock is held so that Apply can run after it is
// let go. A default one does nothing, which callers rely on when there is no change to tell.
struct Publication {
    HWND hwnd = 0;
    std::u16string className, title;
    bool publish = false;
    bool withdraw = false;
    void Apply() const {
        if (withdraw) remote::Withdraw(hwnd);
        if (publish) remote::Publish(hwnd, className, title);
    }
};

// Brings the window's announcement up to date with what it is now.
Publication RepublishLocked(Window& w) {
    Publication p{w.handle, w.windowClass->name, w.title};
    const bool should = ShouldPublishLocked(w) && !w.destroying;
    // Withdraw and publish are never both set here. A published top-level window that moves under
    // a parent gives should = false, so it is withdrawn; one that stays top-level is published
    // again, which is how a new title gets out.
    p.withdraw = w.published && !should;
    p.publish = should;
    w.published = should;
    return p;
}

// Takes a window out of the table and the tree; its children are expected to be gone. Answers
// its attachments, which the caller tells once the lock is let go.
std::vector<std::shared_ptr<WindowAttachment>> RemoveLocked(HWND hwnd, Publication& publication) {
    std::vector<std::shared_ptr<WindowAttachment>> attachments;
    Window* w = FindOrdinaryLocked(hwnd);
    // A handle already removed gives an empty list and leaves the publication as it was, so
    // callers may pass the same handle twice.
    if (!w) return attachments;
    UnlinkLocked(*w);
    // The attachments are moved out before the erase below destroys the Window that holds them;
    // their callbacks must run without the lock.
    for (auto& [key, attachment] : w->attachments)
        attachments.push_back(std::move(attachment));
    // Only the handle matters for a withdrawal, so class name and title stay empty.
    if (w->published) publication = {hwnd, {}, {}, false, true};
    --w->windowClass->windows;
    auto& system = System();
    // Every thread's input state is cleared, not just the owner's, so that no active, focus or
    // foreground entry keeps a handle that is gone.
    for (auto& [thread, input] : system.inputs) {
        if (input->active == hwnd) input->active = 0;
        if (input->focus == hwnd) input->focus = 0;
    }
    if (system.foreground == hwnd) system.foreground = 0;
    // Windows it owned that are still in the table, such as those of other threads, live on
    // without an owner.
    for (auto& [handle, other] : system.windows)
        if (other->owner == hwnd) other->owner = 0;
    system.windows.erase(hwnd);
    return attachments;
}

void TellDestroyed(HWND hwnd, const std::vector<std::shared_ptr<WindowAttachment>>& attachments) {
    for (const auto& attachment : attachments)
        attachment->WindowDestroyed(hwnd);
}

// The whole destruction of one window, on its own thread (DestroyWindow's steps).
bool DestroyTree(HWND hwnd) {
    const ThreadId self = CurrentThreadId();
    std::vector<HWND> owned;
    Notices notices;
    {
        std::lock_guard lock(System().mutex);
        Window* w = FindOrdinaryLocked(hwnd);
        // The flag is tested and set under one lock, so a procedure that calls DestroyWindow again
        // on this window during its destruction gets false instead of a second round.
        if (!w || w->destroying || w->thread != self) return false;
        w->destroying = true;
        // Handles are gathered first and destroyed after the lock is released, because each
        // destruction calls procedures and changes the table being walked.
        for (auto& [handle, other] : System().windows)
            if (other->owner == hwnd && other->thread == self && !other->destroying)
                owned.push_back(handle);
    }
    for (const HWND o : owned)
        DestroyTree(o);
    {
        std::lock_guard lock(System().mutex);
        // Looked up afresh, since the procedures of the owned windows have run in between and
        // pointers from the earlier lock can't be relied on.
        if (Window* w = FindLocked(hwnd); w && w->visibleBit()) {
            LeaveLocked(hwnd, notices);
            w->style &= ~WS_VISIBLE;
        }
    }
    Deliver(notices);
    CallProcedure(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        // Copied after WM_DESTROY has returned, so the list reflects children that the procedure
        // created or destroyed while handling it.
        std::lock_guard lock(System().mutex);
        if (const Window* w = FindLocked(hwnd)) children = w->children;
    }
    for (const HWND child : children) {
        // An earlier child's destruction may have taken this one with it; its thread is then 0 and
        // it is skipped.
        const ThreadId owner = ThreadOfWindow(child);
        if (owner == self)
            DestroyTree(child);
        else if (owner)
            InvokeOnThread(owner, [child] { DestroyTree(child); });
    }
    CallProcedure(hwnd, WM_NCDESTROY, 0, 0);
    // Children made during WM_DESTROY, or that another thread did not let go of, go quietly.
    std::vector<std::pair<HWND, std::vector<std::shared_ptr<WindowAttachment>>>> removed;
    std::vector<Publication> publications;
    {
        std::lock_guard lock(System().mutex);
        std::vector<HWND> order{hwnd};
        // The list grows while it is walked, hence the index: an insert can invalidate iterators.
        // With A holding B and C, and B holding D, it becomes A, B, C, D, and the reverse pass
        // removes D, C, B, A, children before parents.
        for (std::size_t i = 0; i < order.size(); ++i)
            if (const Window* w = FindLocked(order[i]))
                order.insert(order.end(), w->children.begin(), w->children.end());
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            Publication publication;
            removed.emplace_back(*it, RemoveLocked(*it, publication));
            publications.push_back(publication);
        }
    }
    // From here on the lock is free and the windows are out of the table, so an attachment that
    // asks about its window finds it gone.
    for (const auto& [handle, attachments] : removed)
        ForgetWindowInQueue(handle);
    for (const auto& publication : publications)
        publication.Apply();
    for (const auto& [handle, attachments] : removed)
        TellDestroyed(handle, attachments);
    return true;
}

}  // namespace

bool RegisterClass(const WindowClass& windowClass) {
    if (windowClass.name.empty()) return false;
    // Shared because windows keep a reference to the record. It holds the name as registered, and
    // GetClassName answers that spelling whatever case CreateWindow was given.
    auto record = std::make_shared<ClassRecord>();
    record->name = windowClass.name;
    record->proc = windowClass.proc ? MakeWndProc(windowClass.proc) : MakeWndProc(DefWindowProc);
    record->style = windowClass.style;
    std::lock_guard lock(System().mutex);
    // emplace leaves an existing entry alone and answers false, so a duplicate name does not
    // disturb the first class.
    return System().classes.emplace(ClassKey(windowClass.name), std::move(record)).second;
}

bool UnregisterClass(std::u16string_view name) {
    std::lock_guard lock(System().mutex);
    auto& classes = System().classes;
    const auto it = classes.find(ClassKey(name));
    // A window counts until RemoveLocked, which follows WM_NCDESTROY, so unregistering the class
    // from within that message still fails.
    if (it == classes.end() || it->second->windows > 0) return false;
    classes.erase(it);
    return true;
}

HWND CreateWindow(const CreateWindowParams& params) {
    EnsureMessageQueue();
    // Naming the desktop as parent means the same as naming none: the window is top-level.
    const bool child = params.parent != 0 && params.parent != kDesktopWindow;
    HWND hwnd = 0;
    {
        std::lock_guard lock(System().mutex);
        const auto cls = System().classes.find(ClassKey(params.className));
        if (cls == System().classes.end()) return 0;
        if (child && !FindLocked(params.parent)) return 0;
        if (!child && (params.style & WS_CHILD)) return 0;
        HWND owner = 0;
        if (!child && params.owner) {
            // An owner that is itself a child is replaced by the top-level window it sits in. For
            // a child window the owner parameter is ignored.
            owner = RootLocked(params.owner);
            if (!owner) return 0;
        }
        auto w = std::make_unique<Window>();
        w->handle = hwnd = AllocateHandleLocked();
        w->thread = CurrentThreadId();
        w->process = CurrentProcessId();
        w->windowClass = cls->second;
        w->title = params.title;
        // WS_VISIBLE is held back so that the creation messages reach a hidden window; ShowWindow
        // at the end sets it with its usual effects.
        w->style = (params.style & ~WS_VISIBLE) | (child ? WS_CHILD : 0);
        w->exStyle = params.exStyle;
        w->rect = params.rect;
        w->parent = child ? params.parent : kDesktopWindow;
        w->owner = owner;
        w->proc = cls->second->proc;
        ++cls->second->windows;
        // Moving the unique_ptr into the table does not move the Window itself, so this reference
        // stays good for linking.
        Window& placed = *w;
        System().windows.emplace(hwnd, std::move(w));
        if (child)
            LinkAtBottomLocked(placed);
        else
            LinkAtTopLocked(placed);
    }
    // The procedure gets the address of the caller's params, valid only until CreateWindow
    // returns; it must copy what it wants to keep.
    const auto createParams = reinterpret_cast<LPARAM>(&params);
    // When WM_NCCREATE answers 0, WM_CREATE is not sent. DestroyTree runs the full sequence either
    // way, so a procedure can get WM_DESTROY and WM_NCDESTROY without having seen WM_CREATE.
    if (CallProcedure(hwnd, WM_NCCREATE, 0, createParams) == 0 ||
        CallProcedure(hwnd, WM_CREATE, 0, createParams) == -1) {
        DestroyTree(hwnd);
        return 0;
    }
    Publication publication;
    {
        std::lock_guard lock(System().mutex);
        Window* w = FindLocked(hwnd);
        // The procedure may have destroyed the window while handling its creation messages, even
        // though it accepted them.
        if (!w || w->destroying) return 0;
        // Announcing waits until the window is accepted, and takes the title as it is now,
        // including one set during WM_CREATE.
        publication = RepublishLocked(*w);
    }
    publication.Apply();
    // Read from params because the bit was stripped from the window's own style above.
    if (params.style & WS_VISIBLE) {
        const bool quiet = child || (params.exStyle & WS_EX_NOACTIVATE);
        ShowWindow(hwnd, quiet ? SW_SHOWNA : SW_SHOW);
    }
    return hwnd;
}

bool DestroyWindow(HWND hwnd) {
    return DestroyTree(hwnd);
}

// Takes down all windows of an ended thread in one locked pass. No WM_DESTROY or WM_NCDESTROY is
// sent, since the thread that would run the procedures has ended.
void detail::DestroyWindowsOfThread(ThreadId thread) {
    std::vector<std::pair<HWND, std::vector<std::shared_ptr<WindowAttachment>>>> removed;
    std::vector<Publication> publications;
    Notices notices;
    {
        std::lock_guard lock(System().mutex);
        std::vector<HWND> order;
        for (const auto& [handle, w] : System().windows)
            if (w->thread == thread && handle != kDesktopWindow) order.push_back(handle);
        // Children are added whatever their thread, so a child can appear twice: A with child B,
        // both of this thread, may give A, B, B. The reverse pass still removes B before A, and
        // the second B is a harmless miss in RemoveLocked.
        for (std::size_t i = 0; i < order.size(); ++i)
            if (const Window* w = FindLocked(order[i]))
                order.insert(order.end(), w->children.begin(), w->children.end());
        for (const HWND handle : order)
            if (Window* w = FindLocked(handle); w && !w->destroying) {
                w->destroying = true;
                LeaveLocked(handle, notices);
            }
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            Publication publication;
            removed.emplace_back(*it, RemoveLocked(*it, publication));
            publications.push_back(publication);
        }
        // Erased after the removals, which still walk the inputs.
        System().inputs.erase(thread);
    }
    // What the other threads' windows are owed (a new foreground window); the ended thread's own
    // windows are gone and get nothing.
    std::erase_if(notices, [&](const Notice& n) { return ThreadOfWindow(n.hwnd) == 0; });
    Deliver(notices);
    for (const auto& publication : publications)
        publication.Apply();
    for (const auto& [handle, attachments] : removed)
        TellDestroyed(handle, attachments);
}

// The local table is asked first, and the lock is released before the lookup among other
// processes' published windows.
bool IsWindow(HWND hwnd) {
    {
        std::lock_guard lock(System().mutex);
        if (FindLocked(hwnd)) return true;  // also while it is being destroyed
    }
    return hwnd != 0 && remote::FindPublished(hwnd).has_value();
}

HWND GetDesktopWindow() {
    return kDesktopWindow;
}

// 0 doubles as "no such window", which both destruction paths use to skip handles that have gone.
ThreadId detail::ThreadOfWindow(HWND hwnd) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindLocked(hwnd);
    return w ? w->thread : 0;
}

std::u16string GetClassName(HWND hwnd) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindLocked(hwnd);
    return w ? w->windowClass->name : std::u16string();
}

std::u16string GetWindowText(HWND hwnd) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindLocked(hwnd);
    return w ? w->title : std::u16string();
}

std::string GetWindowTextA(HWND hwnd) {
    return text::ToAnsi(GetWindowText(hwnd));
}

int GetWindowTextLength(HWND hwnd) {
    // Counts UTF-16 units, so a character outside the basic plane counts as two.
    return int(GetWindowText(hwnd).size());
}

bool SetWindowText(HWND hwnd, std::u16string_view title) {
    Publication publication;
    {
        std::lock_guard lock(System().mutex);
        Window* w = FindOrdinaryLocked(hwnd);
        if (!w) return false;
        w->title = title;
        // A window not yet announced, such as one still in WM_CREATE, only stores its title; the
        // default Publication then does nothing.
        if (w->published) publication = RepublishLocked(*w);
    }
    publication.Apply();
    return true;
}

bool SetWindowTextA(HWND hwnd, std::string_view ansi) {
    return SetWindowText(hwnd, text::FromAnsi(ansi));
}

StyleBits GetWindowStyle(HWND hwnd) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindLocked(hwnd);
    return w ? w->style : 0;
}

StyleBits GetWindowExStyle(HWND hwnd) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindLocked(hwnd);
    return w ? w->exStyle : 0;
}

StyleBits SetWindowStyle(HWND hwnd, StyleBits style) {
    constexpr StyleBits kKept = WS_CHILD | WS_VISIBLE | WS_DISABLED;
    StyleBits old = 0;
    {
        std::lock_guard lock(System().mutex);
        Window* w = FindOrdinaryLocked(hwnd);
        if (!w) return 0;
        old = w->style;
        // The kept bits retain their old values here, and the calls below make the real change.
        // Passing 0 for a visible window stores WS_VISIBLE still set, then the difference from old
        // leads to ShowWindow(SW_HIDE). A differing WS_CHILD is dropped silently.
        w->style = (style & ~kKept) | (old & kKept);
    }
    // Called after the lock is released, because showing and enabling can run window procedures.
    if ((old ^ style) & WS_VISIBLE) ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    if ((old ^ style) & WS_DISABLED) EnableWindow(hwnd, (style & WS_DISABLED) == 0);
    return old;
}

StyleBits SetWindowExStyle(HWND hwnd, StyleBits exStyle) {
    std::lock_guard lock(System().mutex);
    Window* w = FindOrdinaryLocked(hwnd);
    if (!w) return 0;
    const StyleBits old = w->exStyle;
    w->exStyle = (exStyle & ~WS_EX_TOPMOST) | (old & WS_EX_TOPMOST);
    return old;
}

std::intptr_t GetWindowUserData(HWND hwnd) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindLocked(hwnd);
    return w ? w->userData : 0;
}

std::intptr_t SetWindowUserData(HWND hwnd, std::intptr_t value) {
    std::lock_guard lock(System().mutex);
    Window* w = FindOrdinaryLocked(hwnd);
    // An answer of 0 can mean either that the previous value was 0 or that there is no such
    // window.
    return w ? std::exchange(w->userData, value) : 0;
}

ThreadProcess GetWindowThreadProcessId(HWND hwnd) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindLocked(hwnd);
    return w ? ThreadProcess{w->thread, w->process} : ThreadProcess{};
}

HWND GetParent(HWND hwnd) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindOrdinaryLocked(hwnd);
    if (!w) return 0;
    if (!w->isTopLevel()) return w->parent;
    return (w->style & WS_POPUP) ? w->owner : 0;
}

HWND GetAncestor(HWND hwnd, Ancestor kind) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindOrdinaryLocked(hwnd);
    if (!w) return 0;
    switch (kind) {
        case Ancestor::Parent:
            return w->parent;
        case Ancestor::Root:
            return RootLocked(hwnd);
        case Ancestor::RootOwner: {
            HWND root = RootLocked(hwnd);
            // The bound ends loops in the owner chain. If A owns B and SetParent then puts A under
            // B, B's owner is A and A's root is B again; the walk stops after 1000 rounds and
            // answers B.
            for (int guard = 0; guard < 1000; ++guard) {
                const Window* r = FindLocked(root);
                if (!r || !r->owner) break;
                root = RootLocked(r->owner);
            }
            return root;
        }
    }
    return 0;
}

HWND SetParent(HWND hwnd, HWND newParent) {
    if (newParent == 0) newParent = kDesktopWindow;
    HWND old = 0;
    Publication publication;
    {
        std::lock_guard lock(System().mutex);
        Window* w = FindOrdinaryLocked(hwnd);
        // A new parent that lies beneath the window is refused, as it would close the tree into a
        // ring.
        if (!w || !FindLocked(newParent) || IsDescendantLocked(hwnd, newParent)) return 0;
        old = w->parent;
        // Unlinked while the parent field still names the old parent, and linked again once it
        // names the new one.
        UnlinkLocked(*w);
        w->parent = newParent;
        // Only top-level windows have owners, so becoming a child ends the ownership; moving back
        // to the desktop does not restore it.
        if (!w->isTopLevel()) w->owner = 0;
        LinkAtTopLocked(*w);
        // Covers both directions: a window that becomes top-level is announced, one that stops
        // being so is withdrawn.
        publication = RepublishLocked(*w);
    }
    publication.Apply();
    return old;
}

bool IsChild(HWND parent, HWND hwnd) {
    std::lock_guard lock(System().mutex);
    // Equal handles are ruled out first: a window is not its own child.
    return parent != hwnd && FindLocked(parent) && IsDescendantLocked(parent, hwnd);
}

bool AttachToWindow(HWND hwnd, std::string_view key, std::shared_ptr<WindowAttachment> attachment) {
    // Locals are destroyed in reverse order, so declaring this before the lock lets the old
    // attachment's destructor run with the lock released. Swapping the two lines would run it
    // under the lock.
    std::shared_ptr<WindowAttachment> dropped;  // released after the lock
    std::lock_guard lock(System().mutex);
    Window* w = FindOrdinaryLocked(hwnd);
    // Once destruction has begun, attachments can be neither added, replaced nor removed, even
    // from the WM_DESTROY handler.
    if (!w || w->destroying) return false;
    const auto it = w->attachments.find(key);
    if (it != w->attachments.end()) {
        dropped = std::move(it->second);
        w->attachments.erase(it);
    }
    if (attachment) w->attachments.emplace(std::string(key), std::move(attachment));
    return true;
}

std::shared_ptr<WindowAttachment> WindowAttachmentOf(HWND hwnd, std::string_view key) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindLocked(hwnd);
    if (!w) return nullptr;
    const auto it = w->attachments.find(key);
    // The caller gets its own reference, so the object outlives the window for as long as the
    // caller holds it.
    return it == w->attachments.end() ? nullptr : it->second;
}

}  // namespace vl::win
