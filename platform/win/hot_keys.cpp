/*
 * Keeps one process-wide table of key combinations and turns a press of one into a posted
 * WM_HOTKEY. Registering adds an entry; unregistering, the destruction of the owning window, or a
 * failed post to the owning thread removes entries. An entry belongs to a window or, with hwnd 0,
 * to the thread that registered it. Each access to the table takes its mutex, and messages are
 * posted only after the mutex is released.
 */
#include "platform/win/hot_keys.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/win/last_error.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_attachment.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"

namespace vl::win {
namespace {

constexpr UINT kModifierBits = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
constexpr std::string_view kHotKeyWatchKey = "win.hotkeys";

struct HotKeyRegistration {
    HWND hwnd = 0;
    ThreadId thread = 0;  // for a thread's own hot key (hwnd 0)
    int id = 0;
    UINT modifiers = 0;  // without MOD_NOREPEAT
    UINT vk = 0;
};

struct HotKeyTable {
    std::mutex mutex;
    std::vector<HotKeyRegistration> registrations;
};

HotKeyTable& HotKeyRegistrations() {
    static HotKeyTable* table = new HotKeyTable;  // threads may outlive static destruction
    return *table;
}

// For a window the thread is ignored, although window entries record one too; for hwnd 0 both must
// match, so a thread's own call never touches its windows' hot keys.
bool SameOwner(const HotKeyRegistration& r, HWND hwnd, ThreadId thread) {
    return hwnd ? r.hwnd == hwnd : (r.hwnd == 0 && r.thread == thread);
}

// Releases a window's hot keys when it goes.
class HotKeyWatch : public WindowAttachment {
public:
    void WindowDestroyed(HWND hwnd) override {
        auto& table = HotKeyRegistrations();
        std::lock_guard lock(table.mutex);
        // An entry left behind would keep its combination refused to everyone, as RegisterHotKey
        // searches the whole table.
        std::erase_if(table.registrations,
                      [&](const HotKeyRegistration& r) { return r.hwnd == hwnd; });
    }
};

bool FailHotKey(LSTATUS error) {
    SetLastError(error);
    return false;
}

}  // namespace

bool RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk) {
    const ThreadId self = CurrentThreadId();
    if (hwnd) {
        if (!IsWindow(hwnd)) return FailHotKey(ERROR_INVALID_WINDOW_HANDLE);
        if (GetWindowThreadProcessId(hwnd).thread != self)
            return FailHotKey(ERROR_WINDOW_OF_OTHER_THREAD);
    }
    if (modifiers & ~(kModifierBits | MOD_NOREPEAT)) return FailHotKey(ERROR_INVALID_FLAGS);
    if (vk > 0xFF) return FailHotKey(ERROR_INVALID_PARAMETER);
    // MOD_NOREPEAT is dropped before comparing: 0x4002 is stored as 0x0002 and collides with plain
    // MOD_CONTROL on the same key.
    const UINT held = modifiers & kModifierBits;
    {
        auto& table = HotKeyRegistrations();
        // One lock spans search and insertion, or two threads could both find the combination
        // free.
        std::lock_guard lock(table.mutex);
        for (const auto& r : table.registrations)
            if (r.modifiers == held && r.vk == vk)
                return FailHotKey(ERROR_HOTKEY_ALREADY_REGISTERED);
        table.registrations.push_back({hwnd, self, id, held, vk});
    }
    // One watch serves all hot keys of the window, so a second registration attaches nothing.
    if (hwnd && !WindowAttachmentOf(hwnd, kHotKeyWatchKey))
        AttachToWindow(hwnd, kHotKeyWatchKey, std::make_shared<HotKeyWatch>());
    return true;
}

bool UnregisterHotKey(HWND hwnd, int id) {
    const ThreadId self = CurrentThreadId();
    auto& table = HotKeyRegistrations();
    std::lock_guard lock(table.mutex);
    const auto removed = std::erase_if(table.registrations, [&](const HotKeyRegistration& r) {
        return r.id == id && SameOwner(r, hwnd, self);
    });
    return removed > 0 || FailHotKey(ERROR_HOTKEY_NOT_REGISTERED);
}

bool model::PressHotKey(UINT modifiers, UINT vk) {
    modifiers &= kModifierBits;
    HotKeyRegistration found;
    {
        auto& table = HotKeyRegistrations();
        std::lock_guard lock(table.mutex);
        const auto it = std::find_if(
            table.registrations.begin(), table.registrations.end(),
            [&](const HotKeyRegistration& r) { return r.modifiers == modifiers && r.vk == vk; });
        if (it == table.registrations.end()) return false;
        // Copied, because the entry may move or vanish once the lock is released.
        found = *it;
    }
    // Example: modifiers 0x0006 with key 0x4B give 0x004B0006.
    const LPARAM lParam = MakeLParam(int(modifiers), int(vk));
    if (found.hwnd) {
        NoteUserInput(found.hwnd);  // the key was the user's input to the holder
        return PostMessage(found.hwnd, WM_HOTKEY, WPARAM(found.id), lParam);
    }
    if (PostThreadMessage(found.thread, WM_HOTKEY, WPARAM(found.id), lParam)) return true;
    // The thread has ended: its hot key goes with it.
    auto& table = HotKeyRegistrations();
    std::lock_guard lock(table.mutex);
    std::erase_if(table.registrations, [&](const HotKeyRegistration& r) {
        return r.hwnd == 0 && r.thread == found.thread;
    });
    return false;
}

}  // namespace vl::win
