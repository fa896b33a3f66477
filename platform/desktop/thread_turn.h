// Waiting for a program's thread to take what was posted to it. The desktop script's user posts
// input to a program (a click, a key) and, as a person waits for a window to answer before the
// next move, goes on once the program's thread has handled it; a picture of the screen waits
// until every window has painted what it owes.
#pragma once

#include <functional>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/message_types.h"

namespace vl::desktop::model {

enum class TurnTaken { Taken, TimedOut, NoThread };

// Posts `work` (empty: nothing) to `thread` behind everything queued there and waits until it has
// run, for at most `within` on the layer's clock: the thread has then taken every message posted
// to it before. Work that has not started by then never runs; work that has started runs on while
// the caller goes on, so it must own what it uses. NoThread when the thread has no queue. Under an
// auto-advancing virtual clock a turn not taken before the caller waits times out at once, as
// every wait with a deadline does (platform/win/README.md): tests of the steps keep the real
// clock or advance theirs.
TurnTaken TakeTurnOn(win::ThreadId thread, std::function<void()> work, win::Millis within);

// The same on the thread of `window` (NoThread when it is no window).
TurnTaken TakeTurnOnWindowThread(win::HWND window, win::Millis within);

// Lets `thread` take what was posted to it, then gather `rounds` rounds of its queue one after
// another (platform/win/message_queue.h: each round runs its earliest due timer's WM_TIMER, then
// a turn), and waits for the last, at most `within` in all. A thread of fewer timers than rounds
// has then run every timer that was due when the call began: a program that polls the keyboard
// on a timer has seen the keys as they were. TimedOut and NoThread as TakeTurnOn.
TurnTaken TakeRoundsOn(win::ThreadId thread, int rounds, win::Millis within);

// Every visible top-level window's thread paints what its windows owe (their update regions),
// all of them waited for at most `within` in all; answers the windows whose threads did not
// answer in time.
std::vector<win::HWND> PaintWhatIsOwed(win::Millis within);

}  // namespace vl::desktop::model
