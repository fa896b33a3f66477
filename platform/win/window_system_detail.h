// What the message queue and the windows ask of each other inside platform/win; not for callers.
#pragma once

#include "platform/win/message_queue.h"

namespace vl::win::detail {

// Windows side.
ThreadId ThreadOfWindow(HWND hwnd);  // 0 when hwnd is not a window
// Calls the procedure of a window of the calling thread; 0 for any other window.
LRESULT DispatchWindowMessage(const MSG& msg);
// A thread ends: its windows go away without messages (their attachments are told).
void DestroyWindowsOfThread(ThreadId thread);
// The system's move loop of a caption drag, on the window's own thread: the window follows the
// pointer from where it was at the press until the left button comes up (move_loop.cpp).
void MoveWithPointer(HWND hwnd);

// Queue side: where the pointer was at the last mouse message the calling thread took (MSG::pt),
// as the platform's GetMessagePos answers it for input.
POINT LastMousePoint();

// Queue side: a window of the calling thread is being destroyed. Its timers go, and so do the
// messages posted to it that wait in the queue: a later window may get its handle (a fresh
// machine root starts the handles again), and must not receive them.
void ForgetWindowInQueue(HWND hwnd);

// Hooks side (hooks.cpp, win_events.cpp). The WH_CALLWNDPROC hooks of the calling thread for a
// message sent to one of its windows, just before its procedure runs.
void RunCallWndProcHooks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Marks, while it lives, that the calling thread runs a message another thread sent.
class SentFromOtherThread {
public:
    SentFromOtherThread();
    ~SentFromOtherThread();
    SentFromOtherThread(const SentFromOtherThread&) = delete;
    SentFromOtherThread& operator=(const SentFromOtherThread&) = delete;

private:
    bool previous_;
};
// The window system moved the keyboard focus to `hwnd` (the EVENT_OBJECT_FOCUS WinEvent).
void FocusMoved(HWND hwnd);

}  // namespace vl::win::detail
