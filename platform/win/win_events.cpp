/*
 * Keeps a process-wide table of event hooks and delivers each event to those whose filters match.
 * NotifyWinEvent picks the hooks under the table's mutex, releases it, and then sends each
 * callback to the thread that set the hook. Shared ownership keeps a picked hook alive if it is
 * removed meanwhile, and its removed flag stops a call not yet begun.
 */
#include "platform/win/win_events.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win/last_error.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_system_detail.h"

namespace vl::win {
namespace {

struct EventHook {
    HWINEVENTHOOK handle = 0;
    std::uint32_t eventMin = 0, eventMax = 0;
    std::shared_ptr<const WinEventProc> proc;
    // The plain fields filter the event's source, with 0 accepting all; the own fields record who
    // set the hook, for the skip flags and for delivery.
    ProcessId process = 0, ownProcess = 0;
    ThreadId thread = 0, ownThread = 0;
    std::uint32_t flags = 0;
    std::atomic<bool> removed{false};

    bool Wants(std::uint32_t event, ProcessId fromProcess, ThreadId fromThread) const {
        // Both ends of the range are included, so equal bounds select a single event.
        if (event < eventMin || event > eventMax) return false;
        if (process && process != fromProcess) return false;
        if (thread && thread != fromThread) return false;
        if ((flags & WINEVENT_SKIPOWNTHREAD) && fromThread == ownThread) return false;
        if ((flags & WINEVENT_SKIPOWNPROCESS) && fromProcess == ownProcess) return false;
        return true;
    }
};

struct EventHookTable {
    std::mutex mutex;
    std::vector<std::shared_ptr<EventHook>> hooks;
    HWINEVENTHOOK next = 0x00070001;
};

EventHookTable& EventHooks() {
    static EventHookTable* table = new EventHookTable;  // threads may outlive static destruction
    return *table;
}

}  // namespace

HWINEVENTHOOK SetWinEventHook(std::uint32_t eventMin, std::uint32_t eventMax, WinEventProc proc,
                              ProcessId process, ThreadId thread, std::uint32_t flags) {
    LSTATUS error = ERROR_SUCCESS;
    if (flags & WINEVENT_INCONTEXT)
        error = ERROR_INVALID_FLAGS;
    else if (!proc)
        error = ERROR_INVALID_FILTER_PROC;
    else if (eventMin > eventMax)
        error = ERROR_INVALID_PARAMETER;
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return 0;
    }
    // Callbacks are sent to the calling thread, so its queue must exist before the hook can be
    // found in the table.
    EnsureMessageQueue();
    auto hook = std::make_shared<EventHook>();
    hook->eventMin = eventMin;
    hook->eventMax = eventMax;
    hook->proc = std::make_shared<const WinEventProc>(std::move(proc));
    hook->process = process;
    hook->ownProcess = CurrentProcessId();
    hook->thread = thread;
    hook->ownThread = CurrentThreadId();
    hook->flags = flags;
    auto& table = EventHooks();
    std::lock_guard lock(table.mutex);
    hook->handle = table.next;
    // Advanced under the mutex and never turned back, so a removed hook's handle is not given to
    // the next one.
    table.next += 2;
    table.hooks.push_back(hook);
    return hook->handle;
}

bool UnhookWinEvent(HWINEVENTHOOK handle) {
    auto& table = EventHooks();
    std::lock_guard lock(table.mutex);
    const auto it = std::find_if(table.hooks.begin(), table.hooks.end(),
                                 [&](const auto& h) { return h->handle == handle; });
    if (it == table.hooks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    (*it)->removed = true;
    table.hooks.erase(it);
    return true;
}

void NotifyWinEvent(std::uint32_t event, HWND hwnd, std::int32_t idObject, std::int32_t idChild) {
    ThreadProcess source = GetWindowThreadProcessId(hwnd);
    // Without a window to name a source, the event counts as coming from the calling thread, and
    // the filters and skip flags judge it by that.
    if (!source.thread) source = {CurrentThreadId(), CurrentProcessId()};
    // Sending happens after the lock is released, so a callback may set or remove hooks without
    // waiting on a mutex its sender holds.
    std::vector<std::shared_ptr<EventHook>> wanting;
    {
        auto& table = EventHooks();
        std::lock_guard lock(table.mutex);
        for (const auto& hook : table.hooks)
            if (hook->Wants(event, source.process, source.thread)) wanting.push_back(hook);
    }
    const std::uint32_t time = TickCount();
    for (const auto& hook : wanting)
        SendToThread(hook->ownThread, [=] {
            // Checked on the hook's own thread just before the call, since the hook may have been
            // removed after it was picked.
            if (!hook->removed)
                (*hook->proc)(hook->handle, event, hwnd, idObject, idChild, source.thread, time);
        });
}

void detail::FocusMoved(HWND hwnd) {
    NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace vl::win
