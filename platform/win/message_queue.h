// Threads and their message queues. Every thread that asks for its queue gets one (creating a
// window asks too); posted messages, timers and work sent from other threads all arrive through
// it, and a handler may pump again while it waits (nested pumping is normal in this system).
//
// What arrives, and in which order:
//   - Sent work (a message sent to one of the thread's windows from another thread, and work
//     given to InvokeOnThread or SendToThread) runs on the thread in the order it arrived, inside
//     whatever pumping call the thread is in, before that call returns any posted message.
//     InvokeOnThread and SendMessage wait for it; SendToThread does not.
//   - Posted messages (PostMessage, PostThreadMessage, PostClosure, PostQuitMessage) wait in the
//     order they were posted until GetMessage or PeekMessage takes them; DispatchMessage hands a
//     message with a window to that window's procedure.
//   - When the thread looks for a posted message and none is there, a round is gathered: the
//     descriptors that are ready (WatchDescriptor), the WM_TIMER of a due timer (each timer has
//     at most one waiting, see SetTimer) and the first waiting turn (PostTurn) join the queue
//     together, so that none of them, however busy, holds the others off.
//
// "The thread pumps" means: the thread is inside GetMessage, PeekMessage or WaitMessage (or a
// helper built on them: DoEvents, PumpUntil, PumpMessagesFor), or it waits for a call it made to
// another thread (SendMessage, SendMessageTimeout, InvokeOnThread). Sent work runs only then. A
// thread that waits for its own call serves work sent to it meanwhile (so two threads that call
// each other do not deadlock, and re-entrant delivery happens), but it takes no posted message and
// no timer until its call returns. Sleep and every other wait of the layer do not pump.
//
// A thread that is not pumping now and has not pumped for kHungAfter on the layer's clock is hung
// (IsThreadHung); SendMessageTimeout with "abort if hung" gives up on it at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/base/result.h"
#include "platform/win/clock.h"
#include "platform/win/message_types.h"
#include "platform/win/window_types.h"

namespace vl::win {

using TimerProc = std::function<void(HWND, UINT_PTR id, std::uint32_t tick)>;

struct MSG {
    HWND hwnd = 0;
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::uint32_t time = 0;  // tick count when posted
    // Where the pointer was, in screen coordinates, for the mouse's messages of the model desktop
    // (the window may have moved since: lParam has the point in its client area as it was then).
    POINT pt{};
    // A posted closure (PostClosure) or a timer's callback; run by DispatchMessage.
    std::shared_ptr<std::function<void()>> task;
};

ThreadId CurrentThreadId();
// The process the calling thread belongs to: this process, or the modelled process whose thread
// it plays (model::PlayProcess).
ProcessId CurrentProcessId();

namespace model {
// Makes the calling thread a thread of a modelled process (another program on the model
// desktop): the windows and window classes it creates belong to that process. For
// platform/desktop, which plays other programs on threads of its own.
void PlayProcess(ProcessId process);
// For the test main, between tests: what waits in the calling thread's queue (posted messages and
// closures, turns) is dropped unrun, since it may refer to a finished test's objects. Work other
// threads sent and wait on, timers, windows and watched descriptors stay.
void DropQueuedWork();
}  // namespace model

// Posting, from any thread. False when the thread has no queue (it never asked for one or ended).
bool PostThreadMessage(ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam);
bool PostToThread(ThreadId thread, const MSG& msg);
bool PostClosure(ThreadId thread, std::function<void()> work);
// Posts work that waits its turn: it runs after the messages posted before it, one such work per
// round of the thread's pumping, beside the round's ready descriptors and due timer (see
// WatchDescriptor and SetTimer). A chain of turns (each posting the next) so lets the thread's
// timers, sockets and input run between its links, where a chain of PostClosure would hold them
// all off. False when the thread has no queue.
bool PostTurn(ThreadId thread, std::function<void()> work);

// Runs `work` on `thread` the next time it pumps, and waits until it ran; the caller pumps sent
// work meanwhile (see above). Runs at once when `thread` is the caller. False when the thread has
// no queue, or ended before running it; an exception thrown by `work` is thrown here again. No
// time-out.
bool InvokeOnThread(ThreadId thread, std::function<void()> work);

enum class InvokeStatus { Ran, TimedOut, NoThread };
// The same with a deadline on the layer's clock. Work that has not started when the deadline
// passes is withdrawn and never runs. Work that has started runs to its end while the caller
// returns TimedOut; so `work` must own what it uses (no references to the caller's locals) when a
// deadline is given. Exceptions thrown by `work` are swallowed.
InvokeStatus InvokeOnThreadUntil(ThreadId thread, std::function<void()> work, Deadline deadline);

// Waits until done() or the deadline as a thread waiting for its own call does: work sent to the
// calling thread meanwhile runs, posted messages and timers wait. done() is looked at when the
// wait begins and after each sent work, so a thread that makes it true wakes the waiter by
// sending it work that does nothing (SendToThread(waiter, [] {})). done() runs under the queue's
// lock: it may take the caller's own locks, never call the layer. Answers done().
bool ServeSentWorkUntil(const std::function<bool()>& done, Deadline deadline);

// Whether `thread` waits for work that the calling thread runs now (InvokeOnThread, SendMessage,
// InvokeOnThreadUntil until its deadline), directly or through a thread that waits on it: such a
// thread goes on only after the calling thread has returned from that work.
bool WaitsOnCurrentThread(ThreadId thread);

// Runs `work` on `thread` the next time it pumps, without waiting for it. False when the thread
// has no queue.
bool SendToThread(ThreadId thread, std::function<void()> work);

// Whether a thread has a message queue (has called any of the calls below).
bool HasMessageQueue(ThreadId thread);
// Gives the calling thread its queue now, so others can post to it before it first pumps.
void EnsureMessageQueue();

// How long a thread may go without pumping before it counts as hung.
constexpr Millis kHungAfter{5000};
// Whether `thread` has a queue, is not pumping, and last pumped kHungAfter or longer ago.
bool IsThreadHung(ThreadId thread);

// The calling thread's own queue.
bool GetMessage(MSG& msg);  // blocks; false when the message is WM_QUIT
bool PeekMessage(MSG& msg, bool remove);
// Runs a posted closure or a timer's callback; hands a message with a window to the window's
// procedure (when the window belongs to the calling thread); a thread message is left to the loop
// that took it. Answers the procedure's result, else 0.
LRESULT DispatchMessage(const MSG& msg);
// How many DispatchMessage calls of the calling thread are under way: 1 inside a message taken
// by the thread's outermost loop, more inside one that a handler's own pumping took (that handler
// has steps still to come), 0 outside any.
int DispatchDepth();
void PostQuitMessage(int exitCode);
// Waits until a posted message, a due timer or sent work is there, or the deadline passes;
// sent work that arrives meanwhile runs. True when a message can be taken.
bool WaitMessage(Deadline deadline);
// How many times the calling thread has gone to sleep waiting for its messages (GetMessage,
// WaitMessage and the helpers on them) because nothing was there to take. A wait sleeps until
// what it waits for arrives, its deadline passes or its thread's next timer falls due, never on a
// shorter poll: a thread whose one timer ticks every 500 ms sleeps twice a second however long it
// waits. For the tests of a program's idle cost, which count these on the virtual clock.
std::uint64_t MessageWaitSleeps();

// Descriptors the calling thread's own message waits watch (epoll, one-shot), so that a socket
// that becomes ready wakes its owner directly rather than through another thread. When one is
// ready, `ready(registration, events)` is posted to the thread as PostClosure would post it; the
// thread finds it while it pumps: in every wait for a message, and whenever it looks for a posted
// message and none waits (in each round). Once reported, a descriptor is
// watched again only when armed again. The three calls are made on the watching thread; Forget
// comes before the descriptor is closed, and a message already posted then does nothing.
using DescriptorProc = std::function<void(std::uint64_t registration, std::uint32_t events)>;
// Answers the registration (never 0), or the errno of the failure when the descriptor cannot be
// watched (at the descriptor limit, say); ArmDescriptor answers 0 or the errno of its failure.
Result<std::uint64_t, int> WatchDescriptor(int fd, std::uint32_t events, DescriptorProc ready);
int ArmDescriptor(std::uint64_t registration, int fd, std::uint32_t events);
void ForgetDescriptor(std::uint64_t registration, int fd);

// Timers of the calling thread, on the layer's clock.
//   - A thread timer (hwnd 0) runs `proc` when its WM_TIMER is dispatched. `id` 0, or an id that
//     is not one of the thread's timers, makes a new timer and answers its new id; the id of an
//     existing thread timer replaces that timer. A window timer (hwnd of a window of the calling
//     thread) goes to `proc` or, without one, to the window procedure as WM_TIMER with wParam
//     `id`; it replaces the window's timer of that id. 0 when hwnd is not a window of the thread.
//   - The interval is `elapseMs` held between USER_TIMER_MINIMUM and USER_TIMER_MAXIMUM (below),
//     counted from when the timer was set and then from each generated tick. Setting a timer
//     again, also from inside its own tick, starts it afresh with the new interval and drops its
//     WM_TIMER if one is waiting.
//   - WM_TIMER is generated only when no posted message waits, at most one per timer at a time:
//     a timer whose intervals pass while the thread does not pump ticks once, and a handler that
//     pumps may let other timers tick (once each) but never floods the queue.
// KillTimer stops the timer and drops its waiting WM_TIMER; false when there is no such timer.
// Destroying a window kills its timers.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, std::uint32_t elapseMs, TimerProc proc = nullptr);
// The bounds of an interval, as the platform holds them: a timer asked for less ticks every 10 ms
// (one designed at 1 ms, a keyboard poll, would otherwise wake its thread a thousand times a
// second while nothing happens), one asked for more at the maximum (about 24.8 days).
constexpr std::uint32_t USER_TIMER_MINIMUM = 0x0000000A;
constexpr std::uint32_t USER_TIMER_MAXIMUM = 0x7FFFFFFF;
bool KillTimer(HWND hwnd, UINT_PTR id);

// Pumping helpers (the thread runs every message it takes through DispatchMessage; a WM_QUIT
// taken is posted again for the outer loop and ends the helper). PumpUntil ends at its deadline
// also while messages keep coming.
void DoEvents();                        // what is posted now and one round (below), then return
void PumpMessagesFor(Millis duration);  // for that long
bool PumpUntil(const std::function<bool()>& done, Deadline deadline);  // done() or deadline

}  // namespace vl::win
