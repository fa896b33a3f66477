// The foreground window, activation and the keyboard focus.
#include "platform/win/window_input.h"

#include <algorithm>
#include <utility>

#include "platform/win/window_table.h"

namespace vl::win {

using namespace detail;

namespace {

// InputOfLocked runs first so that the thread has an entry: operator[] alone would insert a null
// pointer for a new thread. The shared pointer itself is returned, so that callers can compare
// states by identity or store one under another thread.
std::shared_ptr<InputState> StateOfLocked(ThreadId thread) {
    InputOfLocked(thread);
    return System().inputs[thread];
}

// Attached threads hold the same pointer in the table, so equal pointers mean a shared state,
// whatever the states contain.
bool SharesInputLocked(ThreadId a, ThreadId b) {
    return a == b || StateOfLocked(a) == StateOfLocked(b);
}

// The rule for taking the foreground from a program (window_input.h).
bool CallerMayTakeForegroundLocked() {
    // A foreground handle that is no longer in the table counts as no foreground window, and then
    // any caller may take it.
    const Window* foreground = FindLocked(System().foreground);
    if (!foreground) return true;
    return foreground->process == CurrentProcessId() ||
           System().lastInputProcess == CurrentProcessId() ||
           SharesInputLocked(CurrentThreadId(), foreground->thread);
}

// Only queues the message. The caller changes the state itself and delivers the notices once the
// lock is released.
void Deactivate(HWND hwnd, HWND gaining, Notices& notices) {
    if (hwnd) notices.push_back({hwnd, WM_ACTIVATE, WA_INACTIVE, LPARAM(gaining)});
}

// A top-level window the system may bring to the front when the foreground goes: one the user
// sees and can use, not a tool window, and not of the tree `leaving`.
bool TakesForegroundLeftLocked(const Window& w, HWND leaving) {
    return w.isTopLevel() && !w.destroying && IsVisibleLocked(w) && w.enabled() &&
           !(w.exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) &&
           !IsDescendantLocked(leaving, w.handle);
}

// Who takes the foreground that `left` gives up as `leaving` (it or an ancestor) hides or goes:
// its owner when the user can see it, else the next window below it in the z-order that may
// take it, else the first such from the top (window_input.h); 0 when none may.
HWND SuccessorLocked(HWND left, HWND leaving) {
    const Window* w = FindLocked(left);
    if (!w) return 0;
    // An owner has to be visible and staying, but it is not put through TakesForegroundLeftLocked:
    // a disabled owner or one that is a tool window still gets the foreground.
    if (const Window* owner = FindLocked(w->owner); owner && !owner->destroying &&
                                                    IsVisibleLocked(*owner) &&
                                                    !IsDescendantLocked(leaving, owner->handle))
        return owner->handle;
    const Window* desktop = FindLocked(kDesktopWindow);
    if (!desktop) return 0;
    const auto& order = desktop->children;
    const auto at = std::find(order.begin(), order.end(), left);
    const auto fits = [&](HWND h) {
        const Window* candidate = FindLocked(h);
        return candidate && TakesForegroundLeftLocked(*candidate, leaving);
    };
    // With the order A, B, C, D and B leaving, C is tried, then D, and only then the search starts
    // again at A. When left is not in the list there is no place below it, and std::next must not
    // be applied to end(), so the search goes straight to the top.
    if (at != order.end())
        if (const auto below = std::find_if(std::next(at), order.end(), fits); below != order.end())
            return *below;
    const auto first = std::find_if(order.begin(), order.end(), fits);
    return first == order.end() ? 0 : *first;
}

}  // namespace

// The state changes at once and the messages are only queued, so a procedure that asks for the
// focus while it handles WM_KILLFOCUS already sees the new one. Setting the same focus again
// queues nothing.
void detail::FocusLocked(InputState& input, HWND focus, Notices& notices) {
    const HWND old = input.focus;
    if (old == focus) return;
    input.focus = focus;
    if (old) notices.push_back({old, WM_KILLFOCUS, WPARAM(focus), 0});
    if (focus) notices.push_back({focus, WM_SETFOCUS, WPARAM(old), 0});
}

// The caller holds the lock and delivers the notices after releasing it. The answer says whether
// the foreground was allowed, not whether anything changed: without permission the window still
// becomes active in its thread's input state, but its z-order and the foreground stay as they
// were.
bool detail::ActivateLocked(HWND hwnd, bool asUser, Notices& notices) {
    auto& system = System();
    const HWND root = RootLocked(hwnd);
    Window* r = FindLocked(root);
    if (!r) return false;
    InputState& input = InputOfLocked(r->thread);
    const bool takeForeground = asUser || CallerMayTakeForegroundLocked();
    // Both old values are read before anything is written, because the notices below name them.
    const HWND oldForeground = system.foreground;
    const HWND oldActive = input.active;
    if (takeForeground) {
        UnlinkLocked(*r);
        LinkAtTopLocked(*r);
        system.foreground = root;
    }
    const bool foregroundChanged = takeForeground && oldForeground != root;
    // Say A is the foreground window, B is active in C's thread, and C takes the foreground: A and
    // B each get WA_INACTIVE, and C gets WA_ACTIVE with A in lParam. If A is also the active
    // window there, it is told once. If C was already both active and in front, nothing is sent.
    if (foregroundChanged || oldActive != root) {
        input.active = root;
        if (foregroundChanged) Deactivate(oldForeground, root, notices);
        if (oldActive != root && oldActive != oldForeground) Deactivate(oldActive, root, notices);
        notices.push_back(
            {root, WM_ACTIVATE, WA_ACTIVE, LPARAM(foregroundChanged ? oldForeground : oldActive)});
    }
    // A focus already somewhere inside the tree is kept, so activating a dialog does not take the
    // focus from its edit field.
    if (!input.focus || !IsDescendantLocked(root, input.focus)) FocusLocked(input, root, notices);
    return takeForeground;
}

// Must run while the window is still in the table and linked to its owner, since SuccessorLocked
// looks both up. The whole tree under hwnd leaves, so a capture or focus held by a child is given
// up too.
void detail::LeaveLocked(HWND hwnd, Notices& notices) {
    auto& system = System();
    if (system.capture && IsDescendantLocked(hwnd, system.capture))
        notices.push_back({std::exchange(system.capture, 0), WM_CAPTURECHANGED, 0, 0});
    // Goes through the states of all threads, not just the window's own, because attached threads
    // may share one. A shared state comes up once per thread, but its fields are already 0 the
    // second time, so no message is doubled.
    for (auto& [thread, input] : system.inputs) {
        if (input->focus && IsDescendantLocked(hwnd, input->focus)) FocusLocked(*input, 0, notices);
        if (input->active && IsDescendantLocked(hwnd, input->active)) {
            Deactivate(input->active, 0, notices);
            input->active = 0;
        }
    }
    if (!system.foreground || !IsDescendantLocked(hwnd, system.foreground)) return;
    // Cleared before the successor is activated, so that ActivateLocked finds no old foreground
    // window and does not send the leaving one another WA_INACTIVE.
    const HWND left = std::exchange(system.foreground, 0);
    if (const HWND next = SuccessorLocked(left, hwnd))
        ActivateLocked(next, /*asUser=*/true, notices);
}

HWND GetForegroundWindow() {
    std::lock_guard lock(System().mutex);
    return System().foreground;
}

bool SetForegroundWindow(HWND hwnd) {
    Notices notices;
    bool took = false;
    {
        std::lock_guard lock(System().mutex);
        const Window* w = FindOrdinaryLocked(hwnd);
        // Permission is checked here although ActivateLocked checks it too: that function would
        // still activate the window within its thread, while a refusal here has to change nothing.
        if (!w || w->destroying || !CallerMayTakeForegroundLocked()) return false;
        took = ActivateLocked(hwnd, /*asUser=*/false, notices);
    }
    // Outside the lock, because procedures on this thread run inside Deliver and may call
    // functions that take the lock themselves.
    Deliver(notices);
    return took;
}

HWND GetActiveWindow() {
    std::lock_guard lock(System().mutex);
    return InputOfLocked(CurrentThreadId()).active;
}

HWND GetFocus() {
    std::lock_guard lock(System().mutex);
    return InputOfLocked(CurrentThreadId()).focus;
}

HWND SetFocus(HWND hwnd) {
    Notices notices;
    HWND old = 0;
    {
        std::lock_guard lock(System().mutex);
        const auto mine = StateOfLocked(CurrentThreadId());
        // Read before any activation, which may put the focus on the top-level window for a
        // moment; the caller gets the window that had it before the call.
        old = mine->focus;
        if (hwnd == 0) {
            FocusLocked(*mine, 0, notices);
        } else {
            const Window* w = FindOrdinaryLocked(hwnd);
            if (!w || w->destroying || StateOfLocked(w->thread) != mine || !IsVisibleLocked(*w))
                return 0;
            // Each child window on the way up must be enabled, so a button in a disabled panel is
            // refused.
            for (const Window* at = w; at && !at->isTopLevel(); at = FindLocked(at->parent))
                if (!at->enabled()) return 0;
            const HWND root = RootLocked(hwnd);
            if (mine->active != root) {
                const Window* foreground = FindLocked(System().foreground);
                // When this input state holds the foreground, ActivateLocked also raises the
                // window. It first gives the focus to the root if the focus was outside it, so for
                // a button in another dialog the dialog gets WM_SETFOCUS and WM_KILLFOCUS before
                // the button gets WM_SETFOCUS.
                if (foreground && StateOfLocked(foreground->thread) == mine)
                    ActivateLocked(root, /*asUser=*/false, notices);
                else {
                    // Another input state is in front, so only the active window changes here. The
                    // field is written last because both notices need its old value.
                    Deactivate(mine->active, root, notices);
                    notices.push_back({root, WM_ACTIVATE, WA_ACTIVE, LPARAM(mine->active)});
                    mine->active = root;
                }
            }
            FocusLocked(*mine, hwnd, notices);
        }
    }
    Deliver(notices);
    return old;
}

HWND SetCapture(HWND hwnd) {
    Notices notices;
    HWND before = 0;
    {
        std::lock_guard lock(System().mutex);
        auto& system = System();
        const auto mine = StateOfLocked(CurrentThreadId());
        const Window* w = FindOrdinaryLocked(hwnd);
        if (!w || w->destroying || StateOfLocked(w->thread) != mine) return 0;
        const Window* holder = FindLocked(system.capture);
        // A holder from a foreign input state still loses the capture and is told so, but its
        // handle is not answered. Taking the capture again with the same window answers that
        // window and sends nothing.
        if (holder && StateOfLocked(holder->thread) == mine) before = system.capture;
        if (system.capture == hwnd) return before;
        if (system.capture) notices.push_back({system.capture, WM_CAPTURECHANGED, 0, LPARAM(hwnd)});
        system.capture = hwnd;
    }
    Deliver(notices);
    return before;
}

bool ReleaseCapture() {
    HWND released = 0;
    {
        std::lock_guard lock(System().mutex);
        auto& system = System();
        const Window* holder = FindLocked(system.capture);
        if (!holder || !SharesInputLocked(CurrentThreadId(), holder->thread)) return true;
        released = std::exchange(system.capture, 0);
    }
    Deliver({{released, WM_CAPTURECHANGED, 0, 0}});
    return true;
}

HWND GetCapture() {
    std::lock_guard lock(System().mutex);
    const Window* holder = FindLocked(System().capture);
    return holder && SharesInputLocked(CurrentThreadId(), holder->thread) ? holder->handle : 0;
}

HWND model::CaptureWindow() {
    std::lock_guard lock(System().mutex);
    const Window* holder = FindLocked(System().capture);
    return holder && !holder->destroying ? holder->handle : 0;
}

std::optional<GuiThreadInfo> GetGUIThreadInfo(ThreadId thread) {
    std::lock_guard lock(System().mutex);
    if (thread == 0) {
        const Window* foreground = FindLocked(System().foreground);
        // Nobody in front is a valid answer with all fields 0; nullopt is kept for a thread
        // without a message queue.
        if (!foreground) return GuiThreadInfo{};
        thread = foreground->thread;
    }
    if (!HasMessageQueue(thread)) return std::nullopt;
    const InputState& input = InputOfLocked(thread);
    const Window* holder = FindLocked(System().capture);
    const HWND capture = holder && SharesInputLocked(thread, holder->thread) ? holder->handle : 0;
    return GuiThreadInfo{input.active, input.focus, capture, 0};
}

bool AttachThreadInput(ThreadId thread, ThreadId attachTo, bool attach) {
    if (thread == attachTo || !HasMessageQueue(thread) || !HasMessageQueue(attachTo)) return false;
    std::lock_guard lock(System().mutex);
    auto& inputs = System().inputs;
    const auto shared = StateOfLocked(attachTo);
    if (attach) {
        // Replaces the thread's pointer, so both threads now use one object. The active and focus
        // windows of its former state are not merged into the shared one.
        inputs[thread] = shared;
        return true;
    }
    if (StateOfLocked(thread) != shared) return false;
    // What belongs to the detaching thread goes with it.
    auto own = std::make_shared<InputState>();
    // Each field is decided by the thread that owns its window. If the active window is the
    // detaching thread's and the focus is in a window of attachTo, the first moves to the new
    // state and the second stays.
    for (HWND InputState::*field : {&InputState::active, &InputState::focus}) {
        const Window* w = FindLocked(shared.get()->*field);
        if (w && w->thread == thread) {
            own.get()->*field = shared.get()->*field;
            shared.get()->*field = 0;
        }
    }
    inputs[thread] = own;
    return true;
}

void model::NoteUserInput(HWND hwnd) {
    std::lock_guard lock(System().mutex);
    // An unknown handle leaves the last recorded process in place.
    if (const Window* w = FindLocked(hwnd)) System().lastInputProcess = w->process;
}

bool model::ActivateWindow(HWND hwnd) {
    Notices notices;
    {
        std::lock_guard lock(System().mutex);
        const Window* w = FindOrdinaryLocked(hwnd);
        if (!w || w->destroying) return false;
        // Recorded as the user's input, so the process may go on to bring up further windows of
        // its own with SetForegroundWindow.
        System().lastInputProcess = w->process;
        ActivateLocked(hwnd, /*asUser=*/true, notices);
    }
    Deliver(notices);
    return true;
}

}  // namespace vl::win
