/*
 * Keeps the table of installed hooks and runs them when a message or mouse event occurs. Each
 * event takes a snapshot of its chain under the table's lock and then calls the procedures without
 * the lock, so a procedure may install or remove hooks itself. Only the first live hook is called
 * directly; the others run when a procedure calls CallNextHookEx, which finds its place in the
 * chain through the thread's stack of frames. Low-level mouse hooks run on the thread that
 * installed them, with a time limit.
 */
#include "platform/win/hooks.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win/last_error.h"
#include "platform/win/message_queue.h"
#include "platform/win/window_system_detail.h"

namespace vl::win {
namespace {

// Shared by the table and by the snapshots in use, so an unhooked entry lives until the last
// running chain lets go of it. `removed` is atomic because chains read it without the table's
// lock.
struct Hook {
    HHOOK handle = 0;
    int kind = 0;
    ThreadId thread = 0;     // the hooked thread; 0 for every thread
    ThreadId installer = 0;  // where a low-level hook runs
    std::shared_ptr<const HookProc> proc;
    std::atomic<bool> removed{false};
};
using HookPtr = std::shared_ptr<Hook>;
using HookChain = std::vector<HookPtr>;

struct HookTable {
    std::mutex mutex;
    std::vector<HookPtr> hooks;  // in order of installation
    HHOOK next = 0x00060001;
};

HookTable& Hooks() {
    static HookTable* table = new HookTable;  // threads may outlive static destruction
    return *table;
}

// Counts the installed WH_CALLWNDPROC hooks, so that a message costs no lock and no snapshot while
// there are none.
std::atomic<int> gCallWndProcHooks{0};

// The chain of `kind` for an event on `thread`: its own hooks, then the global ones, the latest
// installed first in each.
HookChain ChainFor(int kind, ThreadId thread) {
    auto& table = Hooks();
    std::lock_guard lock(table.mutex);
    HookChain own, global;
    for (auto it = table.hooks.rbegin(); it != table.hooks.rend(); ++it) {
        if ((*it)->kind != kind) continue;
        if ((*it)->thread == 0)
            global.push_back(*it);
        else if ((*it)->thread == thread)
            own.push_back(*it);
    }
    own.insert(own.end(), global.begin(), global.end());
    return own;
}

// Where a hook procedure runs from: CallNextHookEx continues the innermost chain of the thread.
struct HookFrame {
    std::shared_ptr<const HookChain> chain;
    std::size_t index;
};
thread_local std::vector<HookFrame> tHookFrames;

LRESULT CallHooksFrom(const std::shared_ptr<const HookChain>& chain, std::size_t index, int code,
                      WPARAM wParam, LPARAM lParam);

LRESULT RunHookHere(const std::shared_ptr<const HookChain>& chain, std::size_t index, int code,
                    WPARAM wParam, LPARAM lParam) {
    tHookFrames.push_back({chain, index});
    // Takes the frame off even when the procedure throws; a frame left behind would send a later
    // CallNextHookEx into the wrong chain.
    struct Pop {
        ~Pop() { tHookFrames.pop_back(); }
    } pop;
    return (*(*chain)[index]->proc)(code, wParam, lParam);
}

// A low-level hook runs on its installer's thread, through its queue, with a copy of the event.
std::optional<LRESULT> RunOnInstaller(const std::shared_ptr<const HookChain>& chain,
                                      std::size_t index, int code, WPARAM wParam, LPARAM lParam) {
    struct Call {
        MSLLHOOKSTRUCT info;
        LRESULT result = 0;
    };
    // The record is shared with the queued call, so it stays valid even when this thread stops
    // waiting at the deadline.
    auto call = std::make_shared<Call>();
    call->info = *reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
    const auto status = InvokeOnThreadUntil(
        (*chain)[index]->installer,
        [call, chain, index, code, wParam] {
            call->result = RunHookHere(chain, index, code, wParam, LPARAM(&call->info));
        },
        Now() + kLowLevelHookTimeout);
    // No answer in time is not a result of 0: the caller goes on to the next hook of the chain.
    if (status != InvokeStatus::Ran) return std::nullopt;
    return call->result;
}

LRESULT CallHooksFrom(const std::shared_ptr<const HookChain>& chain, std::size_t index, int code,
                      WPARAM wParam, LPARAM lParam) {
    for (; index < chain->size(); ++index) {
        const Hook& hook = *(*chain)[index];
        // Removed after the snapshot was taken, so it must not be called any more.
        if (hook.removed) continue;
        if (hook.kind != WH_MOUSE_LL || hook.installer == CurrentThreadId())
            return RunHookHere(chain, index, code, wParam, lParam);
        if (const auto result = RunOnInstaller(chain, index, code, wParam, lParam)) return *result;
    }
    return 0;
}

LRESULT RunHookChain(int kind, ThreadId thread, int code, WPARAM wParam, LPARAM lParam) {
    auto chain = std::make_shared<const HookChain>(ChainFor(kind, thread));
    return CallHooksFrom(chain, 0, code, wParam, lParam);
}

// True while a window procedure runs for a message another thread sent.
thread_local bool tSentByOtherThread = false;

}  // namespace

HHOOK SetWindowsHookEx(int idHook, HookProc proc, ThreadId thread) {
    if (idHook != WH_CALLWNDPROC && idHook != WH_MOUSE && idHook != WH_MOUSE_LL) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return 0;
    }
    if (!proc) {
        SetLastError(ERROR_INVALID_FILTER_PROC);
        return 0;
    }
    if (idHook == WH_MOUSE_LL && thread != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The installer needs a queue because its low-level hooks are run through it. Doing this
    // before the next check also lets a thread without a queue hook itself.
    EnsureMessageQueue();
    if (thread != 0 && !HasMessageQueue(thread)) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return 0;
    }
    auto hook = std::make_shared<Hook>();
    hook->kind = idHook;
    hook->thread = thread;
    hook->installer = CurrentThreadId();
    hook->proc = std::make_shared<const HookProc>(std::move(proc));
    auto& table = Hooks();
    std::lock_guard lock(table.mutex);
    hook->handle = table.next;
    // The first hook gets 0x00060001 and the next 0x00060003, so the handle of a removed hook does
    // not reach a newer one.
    table.next += 2;
    table.hooks.push_back(hook);
    if (idHook == WH_CALLWNDPROC) ++gCallWndProcHooks;
    return hook->handle;
}

bool UnhookWindowsHookEx(HHOOK handle) {
    auto& table = Hooks();
    std::lock_guard lock(table.mutex);
    const auto it = std::find_if(table.hooks.begin(), table.hooks.end(),
                                 [&](const HookPtr& h) { return h->handle == handle; });
    if (it == table.hooks.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return false;
    }
    (*it)->removed = true;
    if ((*it)->kind == WH_CALLWNDPROC) --gCallWndProcHooks;
    table.hooks.erase(it);
    return true;
}

// The handle is ignored, since the frame tells which hook is running. Outside a hook procedure
// there is no frame and the answer is 0.
LRESULT CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam) {
    if (tHookFrames.empty()) return 0;
    // Copied, because the next hook pushes a frame of its own and may move the vector's elements.
    const HookFrame frame = tHookFrames.back();
    return CallHooksFrom(frame.chain, frame.index + 1, code, wParam, lParam);
}

// True when the chain answers nonzero. The procedures get a copy, so their changes do not reach
// the caller's record.
bool model::RunLowLevelMouseHooks(UINT message, const MSLLHOOKSTRUCT& info) {
    MSLLHOOKSTRUCT copy = info;
    return RunHookChain(WH_MOUSE_LL, 0, HC_ACTION, message, LPARAM(&copy)) != 0;
}

// Moves the whole chain to `thread` in one call, unlike low-level hooks, which change threads one
// by one. If the thread does not run it in time, the answer is false, as if no hook had objected.
bool model::RunMouseHooks(ThreadId thread, UINT message, const MOUSEHOOKSTRUCT& info) {
    auto chain = std::make_shared<const HookChain>(ChainFor(WH_MOUSE, thread));
    if (chain->empty()) return false;
    struct Call {
        MOUSEHOOKSTRUCT info;
        LRESULT result = 0;
    };
    auto call = std::make_shared<Call>(Call{info});
    auto run = [call, chain, message] {
        call->result = CallHooksFrom(chain, 0, HC_ACTION, message, LPARAM(&call->info));
    };
    if (thread == CurrentThreadId())
        run();
    else if (InvokeOnThreadUntil(thread, run, Now() + kLowLevelHookTimeout) != InvokeStatus::Ran)
        return false;
    return call->result != 0;
}

void detail::RunCallWndProcHooks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (gCallWndProcHooks.load(std::memory_order_relaxed) == 0) return;
    CWPSTRUCT record{lParam, wParam, message, hwnd};
    // The current thread selects the chain, and wParam is 1 only when this thread sent the message
    // itself. The chain's result is dropped, so these hooks can watch a message but not stop it.
    RunHookChain(WH_CALLWNDPROC, CurrentThreadId(), HC_ACTION, tSentByOtherThread ? 0 : 1,
                 LPARAM(&record));
}

// Saves the earlier value instead of assuming false, so that nested scopes on one thread restore
// the right state when they end.
detail::SentFromOtherThread::SentFromOtherThread() : previous_(tSentByOtherThread) {
    tSentByOtherThread = true;
}

detail::SentFromOtherThread::~SentFromOtherThread() {
    tSentByOtherThread = previous_;
}

}  // namespace vl::win
