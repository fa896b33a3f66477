// The foreground window, activation and the keyboard focus.
#include "platform/win/window_input.h"

#include "platform/win/window_table.h"

namespace vl::win {

using namespace detail;

namespace {

std::shared_ptr<InputState> StateOfLocked(ThreadId thread) {
    InputOfLocked(thread);
    return System().inputs[thread];
}

bool SharesInputLocked(ThreadId a, ThreadId b) {
    return a == b || StateOfLocked(a) == StateOfLocked(b);
}

// The rule for taking the foreground from a program (window_input.h).
bool CallerMayTakeForegroundLocked() {
    const Window* foreground = FindLocked(System().foreground);
    if (!foreground) return true;
    return foreground->process == CurrentProcessId() ||
           System().lastInputProcess == CurrentProcessId() ||
           SharesInputLocked(CurrentThreadId(), foreground->thread);
}

void Deactivate(HWND hwnd, HWND gaining, Notices& notices) {
    if (hwnd) notices.push_back({hwnd, WM_ACTIVATE, WA_INACTIVE, LPARAM(gaining)});
}

}  // namespace

void detail::FocusLocked(InputState& input, HWND focus, Notices& notices) {
    const HWND old = input.focus;
    if (old == focus) return;
    input.focus = focus;
    if (old) notices.push_back({old, WM_KILLFOCUS, WPARAM(focus), 0});
    if (focus) notices.push_back({focus, WM_SETFOCUS, WPARAM(old), 0});
}

bool detail::ActivateLocked(HWND hwnd, bool asUser, Notices& notices) {
    auto& system = System();
    const HWND root = RootLocked(hwnd);
    Window* r = FindLocked(root);
    if (!r) return false;
    InputState& input = InputOfLocked(r->thread);
    const bool takeForeground = asUser || CallerMayTakeForegroundLocked();
    const HWND oldForeground = system.foreground;
    const HWND oldActive = input.active;
    if (takeForeground) {
        UnlinkLocked(*r);
        LinkAtTopLocked(*r);
        system.foreground = root;
    }
    const bool foregroundChanged = takeForeground && oldForeground != root;
    if (foregroundChanged || oldActive != root) {
        input.active = root;
        if (foregroundChanged) Deactivate(oldForeground, root, notices);
        if (oldActive != root && oldActive != oldForeground) Deactivate(oldActive, root, notices);
        notices.push_back(
            {root, WM_ACTIVATE, WA_ACTIVE, LPARAM(foregroundChanged ? oldForeground : oldActive)});
    }
    if (!input.focus || !IsDescendantLocked(root, input.focus)) FocusLocked(input, root, notices);
    return takeForeground;
}

void detail::LeaveLocked(HWND hwnd, Notices& notices) {
    auto& system = System();
    for (auto& [thread, input] : system.inputs) {
        if (input->focus && IsDescendantLocked(hwnd, input->focus)) FocusLocked(*input, 0, notices);
        if (input->active && IsDescendantLocked(hwnd, input->active)) {
            Deactivate(input->active, 0, notices);
            input->active = 0;
        }
    }
    if (!system.foreground || !IsDescendantLocked(hwnd, system.foreground)) return;
    const Window* left = FindLocked(system.foreground);
    system.foreground = 0;
    // The foreground passes to the owner, when the user can see it.
    const Window* owner = left ? FindLocked(left->owner) : nullptr;
    if (owner && !owner->destroying && IsVisibleLocked(*owner) &&
        !IsDescendantLocked(hwnd, owner->handle))
        ActivateLocked(owner->handle, /*asUser=*/true, notices);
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
        if (!w || w->destroying || !CallerMayTakeForegroundLocked()) return false;
        took = ActivateLocked(hwnd, /*asUser=*/false, notices);
    }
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
        old = mine->focus;
        if (hwnd == 0) {
            FocusLocked(*mine, 0, notices);
        } else {
            const Window* w = FindOrdinaryLocked(hwnd);
            if (!w || w->destroying || StateOfLocked(w->thread) != mine || !IsVisibleLocked(*w))
                return 0;
            for (const Window* at = w; at && !at->isTopLevel(); at = FindLocked(at->parent))
                if (!at->enabled()) return 0;
            const HWND root = RootLocked(hwnd);
            if (mine->active != root) {
                const Window* foreground = FindLocked(System().foreground);
                if (foreground && StateOfLocked(foreground->thread) == mine)
                    ActivateLocked(root, /*asUser=*/false, notices);
                else {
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

std::optional<GuiThreadInfo> GetGUIThreadInfo(ThreadId thread) {
    std::lock_guard lock(System().mutex);
    if (thread == 0) {
        const Window* foreground = FindLocked(System().foreground);
        if (!foreground) return GuiThreadInfo{};
        thread = foreground->thread;
    }
    if (!HasMessageQueue(thread)) return std::nullopt;
    const InputState& input = InputOfLocked(thread);
    return GuiThreadInfo{input.active, input.focus, 0, 0};
}

bool AttachThreadInput(ThreadId thread, ThreadId attachTo, bool attach) {
    if (thread == attachTo || !HasMessageQueue(thread) || !HasMessageQueue(attachTo)) return false;
    std::lock_guard lock(System().mutex);
    auto& inputs = System().inputs;
    const auto shared = StateOfLocked(attachTo);
    if (attach) {
        inputs[thread] = shared;
        return true;
    }
    if (StateOfLocked(thread) != shared) return false;
    // What belongs to the detaching thread goes with it.
    auto own = std::make_shared<InputState>();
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
    if (const Window* w = FindLocked(hwnd)) System().lastInputProcess = w->process;
}

bool model::ActivateWindow(HWND hwnd) {
    Notices notices;
    {
        std::lock_guard lock(System().mutex);
        const Window* w = FindOrdinaryLocked(hwnd);
        if (!w || w->destroying) return false;
        System().lastInputProcess = w->process;
        ActivateLocked(hwnd, /*asUser=*/true, notices);
    }
    Deliver(notices);
    return true;
}

}  // namespace vl::win
