// Messages to windows and the procedures that receive them.
//
// Delivery.
//   - SendMessage to a window of the calling thread calls its procedure directly. To a window of
//     another thread it becomes sent work of that thread (message_queue.h): it runs when that
//     thread pumps, and the caller waits; while it waits it pumps sent work itself, so a
//     procedure that sends back to the waiting thread is served at once (re-entrant delivery),
//     but the caller's posted messages and timers wait until the call returns. Messages sent from
//     one thread to another run in the order they were sent.
//   - PostMessage queues the message for the window's thread; it is dispatched when that thread
//     takes it (and is dropped if the window is gone by then).
//   - SendNotifyMessage is SendMessage without waiting when the window is another thread's.
//   - To a window published by another process (window.h) only WM_COPYDATA and messages from
//     WM_USER up can be sent or posted; their parameters travel as numbers, the WM_COPYDATA
//     record's bytes travel with it. Such a call does not pump while it waits for the other
//     process. See docs/window-messages.md.
//   - WM_COPYDATA is always sent, never posted. Sent to another thread or process, its bytes are
//     copied and the receiving procedure reads the copy, which lives until the procedure
//     returns; other parameters that point into the sender's memory must stay valid until the
//     call returns, which SendMessageTimeout does not wait for (see there).
//
// Procedures. A window's procedure is its class's procedure at creation. GetWindowProc and
// SetWindowProc read and replace it (GWL_WNDPROC): the usual subclassing keeps the previous
// procedure and passes what it does not handle on with CallWindowProc. Subclass does the same
// as an object that can be removed in any order: removing one in the middle of a chain keeps the
// others.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win/window_types.h"

namespace vl::win {

// The procedure's result; 0 when hwnd is not a window or its thread ended before running it.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Flags of SendMessageTimeout.
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;  // a hung thread's window fails at once
enum class SendStatus : std::uint32_t {
    Delivered = 0,  // the procedure ran and answered `result`
    NoWindow = 1,   // not a window, or its thread ended
    Hung = 2,       // SMTO_ABORTIFHUNG and the window's thread is hung (message_queue.h)
    TimedOut = 3,   // the time-out passed first
    Refused = 4,    // another process's window, and a message that may not cross (see above)
};
struct SendResult {
    SendStatus status = SendStatus::NoWindow;
    LRESULT result = 0;
    explicit operator bool() const { return status == SendStatus::Delivered; }
};
// SendMessage with a time-out on the layer's clock (virtual in tests), for windows of other
// threads; to a window of the calling thread the procedure is called directly and the time-out
// does not apply. A message whose time-out passes before the procedure has started is withdrawn
// and never runs; one that is running when it passes runs to its end, but the caller returns
// TimedOut at once and the result is lost.
SendResult SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                              std::uint32_t timeoutMs);

// False when hwnd is not a window (0 posts a thread message to the calling thread), or for
// WM_COPYDATA.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// False when hwnd is not a window of this process, or for WM_COPYDATA.
bool SendNotifyMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// What a window does with a message it does not handle: WM_NCCREATE answers TRUE; WM_CLOSE
// destroys the window; WM_SETTEXT stores the title (TRUE); WM_GETTEXT copies as much of the title
// as fits, with its terminating NUL, and answers the characters copied; WM_GETTEXTLENGTH answers
// the title's length; WM_NCLBUTTONDOWN on the caption (HTCAPTION) sends WM_SYSCOMMAND with
// SC_MOVE, whose default, on the window's own thread, is the system's move loop: the window
// holds the mouse capture and follows the pointer by the distance it goes from where it was at
// the last mouse message the thread took (the press; lParam is not read, as programs send 0)
// until the left button comes up (WM_ENTERSIZEMOVE before, WM_EXITSIZEMOVE after); every other
// message answers 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Calls `proc` (null: DefWindowProc) on the calling thread.
LRESULT CallWindowProc(const WndProc& proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The window's procedure; null when hwnd is not a window of this process.
WndProc GetWindowProc(HWND hwnd);
// Makes `proc` (null: DefWindowProc) the window's procedure and answers the previous one; null,
// and nothing changes, when hwnd is not a window of this process.
WndProc SetWindowProc(HWND hwnd, WndProc proc);

// A procedure put in front of a window's procedure. It sees each message first; `next` is what
// follows it in the chain (call it through CallWindowProc to pass the message on).
using SubclassProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, const WndProc& next)>;
class Subclass {
public:
    Subclass() = default;
    // Installs `proc` as the window's procedure, in front of the current one. installed() is
    // false when hwnd is not a window of this process.
    Subclass(HWND hwnd, SubclassProc proc);
    ~Subclass() { Remove(); }
    Subclass(Subclass&&) noexcept = default;
    Subclass& operator=(Subclass&& other) noexcept;
    Subclass(const Subclass&) = delete;
    Subclass& operator=(const Subclass&) = delete;

    bool installed() const { return link_ != nullptr; }
    // Takes the procedure out of the chain: the window's procedure becomes what followed it when
    // it is first in the chain, and a subclass in front of it now passes on to what followed it.
    // When the chain was changed by hand (SetWindowProc) so that it cannot be relinked, the
    // procedure stays in place but only passes messages on.
    void Remove();

    struct Link;

private:
    std::shared_ptr<Link> link_;
};

// The number of a message named `name` (without regard to letter case): the same number for the
// same name throughout the process, from kFirstRegisteredMessage up; 0 for an empty name.
UINT RegisterWindowMessage(std::u16string_view name);

}  // namespace vl::win
