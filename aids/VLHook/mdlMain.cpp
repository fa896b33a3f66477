/*
 * Routes what the two system callbacks receive to the objects of this library. MouseHookProc asks
 * for the active message hook and SubclassProc looks its window up in the registry; each holds a
 * counted reference while the handlers run, so the object outlives a handler that unhooks it. One
 * mutex guards the shared state; it is not recursive and is not held while an event is raised.
 */
#include "aids/VLHook/mdlMain.h"

#include <limits>
#include <map>
#include <mutex>
#include <type_traits>

#include "aids/VLHook/clsMessageHook.h"
#include "aids/VLHook/clsWindowHook.h"
#include "platform/win/hooks.h"

namespace vl::vlhook {
namespace {

struct ModuleState {
    std::mutex mutex;
    com::ComPtr<clsMessageHook> activeMessageHook;
    bool wheelFlag = false;
    std::map<std::u16string, com::ComPtr<clsWindowHook>> windows;
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

// A parameter after the handler had it as a Long: unchanged, the value as it came (all of it);
// changed, the new value.
template <typename Param>
Param Changed(Param original, LONG before, LONG after) {
    if (after == before) return original;
    // A handler that sets wParam to -1 gives 0xFFFFFFFF, without sign extension, while an lParam
    // set to -1 stays -1 at full width.
    if constexpr (std::is_unsigned_v<Param>)
        return static_cast<Param>(static_cast<std::uint32_t>(after));  // as a 32-bit WPARAM
    else
        return static_cast<Param>(after);
}

}  // namespace

LONG AsLong(std::intptr_t value) {
    // 0xFFFFFFFF is within the bounds and becomes -1; 0x123456789A is above the upper one and
    // becomes 0.
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::intptr_t(std::numeric_limits<std::uint32_t>::max()))
        return 0;
    return static_cast<LONG>(static_cast<std::uint32_t>(value));
}

void SetActiveMessageHook(clsMessageHook* hook) {
    // Declared before the lock, so it is destroyed after it: dropping the last reference runs
    // ~clsMessageHook, which may call ActiveMessageHook and would block on a mutex this thread
    // already holds.
    com::ComPtr<clsMessageHook> previous;  // released outside the lock
    std::lock_guard lock(State().mutex);
    previous = std::exchange(State().activeMessageHook, com::ComPtr<clsMessageHook>(hook));
}

com::ComPtr<clsMessageHook> ActiveMessageHook() {
    std::lock_guard lock(State().mutex);
    return State().activeMessageHook;
}

void SetWheelFlag(bool on) {
    std::lock_guard lock(State().mutex);
    State().wheelFlag = on;
}

bool WheelFlag() {
    std::lock_guard lock(State().mutex);
    return State().wheelFlag;
}

std::u16string RegistryKey(win::HWND hwnd) {
    const std::string digits = std::to_string(hwnd);
    return u"H" + std::u16string(digits.begin(), digits.end());
}

void Register(win::HWND hwnd, clsWindowHook* hook) {
    std::lock_guard lock(State().mutex);
    // StartHooking takes any earlier entry out first, so that no object has to be released here
    // under the lock.
    State().windows[RegistryKey(hwnd)] = com::ComPtr<clsWindowHook>(hook);
}

com::ComPtr<clsWindowHook> Registered(win::HWND hwnd) {
    std::lock_guard lock(State().mutex);
    const auto it = State().windows.find(RegistryKey(hwnd));
    return it == State().windows.end() ? nullptr : it->second;
}

bool Unregister(win::HWND hwnd) {
    // As in SetActiveMessageHook, the order of the two locals matters: ~clsWindowHook looks its
    // window up through Registered, which takes the same mutex.
    com::ComPtr<clsWindowHook> removed;  // released outside the lock
    std::lock_guard lock(State().mutex);
    const auto it = State().windows.find(RegistryKey(hwnd));
    if (it == State().windows.end()) return false;
    removed = std::move(it->second);
    State().windows.erase(it);
    return true;
}

win::LRESULT MouseHookProc(int code, win::WPARAM wParam, win::LPARAM lParam) {
    const auto active = ActiveMessageHook();
    // Nobody to report to: the event goes on down the chain untouched.
    if (!active) return win::CallNextHookEx(0, code, wParam, lParam);
    const bool cancelled = active->RaiseMessage(code, wParam, lParam);
    // Message is raised before the flag is looked at, so handlers hear a wheel turn that is then
    // swallowed. Returning 1 discards the event and skips the rest of the chain.
    if (cancelled || (wParam == win::WM_MOUSEWHEEL && WheelFlag())) return 1;
    return win::CallNextHookEx(active->hookId(), code, wParam, lParam);
}

win::LRESULT SubclassProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                          const win::WndProc& next) {
    const auto hook = Registered(hwnd);
    // A window no object is registered for any more still gets its own procedure.
    if (!hook) return win::CallWindowProc(next, hwnd, message, wParam, lParam);

    const LONG wBefore = AsLong(static_cast<std::intptr_t>(wParam)), lBefore = AsLong(lParam);
    LONG uMsg = static_cast<LONG>(message), w = wBefore, l = lBefore, retValue = 0;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    hook->RaiseEventBeforeMessage(&uMsg, &w, &l, &retValue, &cancel);

    win::LRESULT result = retValue;
    if (cancel == VARIANT_FALSE) {
        result = win::CallWindowProc(next, hwnd, static_cast<win::UINT>(uMsg),
                                     Changed(wParam, wBefore, w), Changed(lParam, lBefore, l));
    }
    const LONG resultBefore = AsLong(result);
    LONG after = resultBefore;
    // AfterMessage gets the message and parameters as BeforeMessage left them, and is raised for a
    // cancelled message too, with the handler's retValue as the result.
    hook->RaiseEventAfterMessage(uMsg, w, l, &after);
    return Changed(result, resultBefore, after);
}

}  // namespace vl::vlhook
