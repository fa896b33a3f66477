// Threads and their message queues. Every thread that asks for its queue gets one; posted
// messages, thread timers and closures sent from other threads all arrive through it, and a
// handler may pump again while it waits (nested pumping is normal in this system).
//
// Two kinds of arrivals, as on the platform:
//   - posted messages (PostMessage, timers, quit) wait in order until Get/Peek takes them;
//   - sent work (SendToThread, InvokeOnThread) runs inside whatever Get, Peek or wait the owner is
//     in, before any posted message, and the sender waits for it.
// Windows plug in later through SetWindowDispatcher: DispatchMessage hands them every message
// that has a window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/win/clock.h"

namespace vl::win {

using ThreadId = std::uint32_t;
using HWND = std::uintptr_t;  // 0 = no window
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

using TimerProc = std::function<void(HWND, UINT_PTR id, std::uint32_t tick)>;

struct MSG {
    HWND hwnd = 0;
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::uint32_t time = 0;  // tick count when posted
    // A posted closure (PostClosure) or a timer's callback; run by DispatchMessage.
    std::shared_ptr<std::function<void()>> task;
};

ThreadId CurrentThreadId();

// Windows register here how messages with a window are dispatched (one dispatcher per process).
using WindowDispatcher = std::function<LRESULT(const MSG&)>;
void SetWindowDispatcher(WindowDispatcher dispatcher);

// Posting, from any thread. False when the thread has no queue (it never asked for one or ended).
bool PostThreadMessage(ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam);
bool PostToThread(ThreadId thread, const MSG& msg);
bool PostClosure(ThreadId thread, std::function<void()> work);

// Runs `work` on `thread` the next time it gets, peeks or waits for a message, and waits until
// it ran. While waiting, the caller's own sent work still runs (so two threads calling each
// other cannot deadlock). False when the thread has no queue; no time-out.
bool InvokeOnThread(ThreadId thread, std::function<void()> work);
// The same without waiting.
bool SendToThread(ThreadId thread, std::function<void()> work);

// Whether a thread has a message queue (has called any of the calls below).
bool HasMessageQueue(ThreadId thread);
// Gives the calling thread its queue now, so others can post to it before it first pumps.
void EnsureMessageQueue();

// The calling thread's own queue.
bool GetMessage(MSG& msg);  // blocks; false when the message is WM_QUIT
bool PeekMessage(MSG& msg, bool remove);
LRESULT DispatchMessage(const MSG& msg);
void PostQuitMessage(int exitCode);
// Waits until a posted message, a due timer or sent work is there, or the deadline passes;
// sent work that arrives meanwhile runs. True when a message can be taken.
bool WaitMessage(Deadline deadline);

// Thread timers (hwnd 0) or window timers: WM_TIMER is posted when due and no other posted
// message waits; one WM_TIMER at a time per timer. SetTimer with hwnd 0 ignores `id` and answers
// a new one; with a window, it replaces the window's timer of that id.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, std::uint32_t elapseMs, TimerProc proc = nullptr);
bool KillTimer(HWND hwnd, UINT_PTR id);

// Pumping helpers (the thread runs every message it takes through DispatchMessage).
void DoEvents();                        // what is there now, then return
void PumpMessagesFor(Millis duration);  // for that long
bool PumpUntil(const std::function<bool()>& done, Deadline deadline);  // done() or deadline

}  // namespace vl::win
