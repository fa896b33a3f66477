// Messages to windows: sending, posting, the default procedure and subclassing.
#include "platform/win/window_messages.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/text.h"
#include "platform/win/remote_windows.h"
#include "platform/win/window.h"
#include "platform/win/window_system_detail.h"
#include "platform/win/window_table.h"

namespace vl::win {

using namespace detail;

namespace {

// A WM_COPYDATA record sent to another thread: its bytes are copied, so that the receiver reads
// them however long it takes and whenever the sender stops waiting.
struct CopiedRecord {
    // Its lpData points into bytes below, so a plain copy of this struct would still point at the
    // buffer of the first one. It is therefore handed around by shared pointer.
    COPYDATASTRUCT record;
    std::vector<std::byte> bytes;
};

// Null for any other message or a null lParam; SentCall then passes the original lParam on
// unchanged.
std::shared_ptr<CopiedRecord> CopyRecord(UINT message, LPARAM lParam) {
    if (message != WM_COPYDATA || lParam == 0) return nullptr;
    const auto& source = *reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    auto copy = std::make_shared<CopiedRecord>();
    // Either a null pointer or a zero size gives an empty record: a null lpData with cbData 5
    // arrives as null and 0.
    if (source.lpData && source.cbData) {
        const auto* bytes = static_cast<const std::byte*>(source.lpData);
        copy->bytes.assign(bytes, bytes + source.cbData);
    }
    // Filled in after the bytes are assigned, because the assignment is what allocates the buffer
    // that lpData points to.
    copy->record = {source.dwData, std::uint32_t(copy->bytes.size()),
                    copy->bytes.empty() ? nullptr : copy->bytes.data()};
    return copy;
}

// The call a sent message makes on the window's thread, owning what it needs.
struct SentCall {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<CopiedRecord> record;
    // Stays 0 when the call never runs, which is what SendMessage then answers.
    LRESULT result = 0;
    void Run() {
        SentFromOtherThread sent;
        result = CallProcedure(hwnd, message, wParam,
                               record ? reinterpret_cast<LPARAM>(&record->record) : lParam);
    }
};

}  // namespace

namespace {

LRESULT CallCurrentProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WndProc proc;
    {
        std::lock_guard lock(System().mutex);
        const Window* w = FindOrdinaryLocked(hwnd);
        if (!w) return 0;
        // Copied under the lock and called without it. The copy shares ownership, so the procedure
        // outlives the call even if it destroys its window or has itself replaced meanwhile.
        proc = w->proc;
    }
    VL_CHECK(proc, "a window without a procedure");
    return (*proc)(hwnd, message, wParam, lParam);
}

}  // namespace

// Every sent message passes here, so the WH_CALLWNDPROC hooks see it; posted ones do not.
LRESULT detail::CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The hooks run before the procedure is looked up, so one that replaces the procedure or
    // destroys the window affects this very message.
    RunCallWndProcHooks(hwnd, message, wParam, lParam);
    return CallCurrentProcedure(hwnd, message, wParam, lParam);
}

LRESULT detail::DispatchWindowMessage(const MSG& msg) {
    // Also covers a window destroyed after the message was queued: its thread is then 0, and the
    // message is dropped.
    if (ThreadOfWindow(msg.hwnd) != CurrentThreadId()) return 0;
    return CallCurrentProcedure(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

// Call it without the window system's lock, since procedures of this thread run right here.
// Notices go out in the order they were queued, and FocusMoved follows the WM_SETFOCUS it belongs
// to.
void detail::Deliver(const Notices& notices) {
    for (const auto& n : notices) {
        SendNotifyMessage(n.hwnd, n.message, n.wParam, n.lParam);
        if (n.message == WM_SETFOCUS) FocusMoved(n.hwnd);
    }
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const ThreadId thread = ThreadOfWindow(hwnd);
    if (thread == CurrentThreadId()) return CallProcedure(hwnd, message, wParam, lParam);
    // Thread 0 means that the handle is no window of this process. The desktop window is answered
    // before the search among windows published by other processes.
    if (thread == 0) {
        if (hwnd == kDesktopWindow) return 0;
        const auto target = remote::FindPublished(hwnd);
        return target ? remote::Send(*target, message, wParam, lParam, SMTO_NORMAL, std::nullopt)
                            .result
                      : 0;
    }
    // The call can live on this stack and be captured by reference because InvokeOnThread returns
    // only when it has run or will never run.
    SentCall call{hwnd, message, wParam, lParam, CopyRecord(message, lParam)};
    InvokeOnThread(thread, [&call] { call.Run(); });
    return call.result;
}

SendResult SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                              std::uint32_t timeoutMs) {
    const ThreadId thread = ThreadOfWindow(hwnd);
    if (thread == CurrentThreadId())
        return {SendStatus::Delivered, CallProcedure(hwnd, message, wParam, lParam)};
    if (thread == 0) {
        if (hwnd == kDesktopWindow) return {SendStatus::Delivered, 0};
        const auto target = remote::FindPublished(hwnd);
        if (!target) return {SendStatus::NoWindow, 0};
        return remote::Send(
            *target, message, wParam, lParam, flags,
            timeoutMs == INFINITE ? std::nullopt : std::optional<std::uint32_t>(timeoutMs));
    }
    // Tested before anything is queued, so a hung thread does not later run a message already
    // reported as failed.
    if ((flags & SMTO_ABORTIFHUNG) && IsThreadHung(thread)) return {SendStatus::Hung, 0};
    // Shared, unlike in SendMessage: after a time-out this function returns while the procedure
    // may still be running, and the lambda's copy keeps the call and its copied bytes alive until
    // it ends.
    auto call = std::make_shared<SentCall>(
        SentCall{hwnd, message, wParam, lParam, CopyRecord(message, lParam)});
    switch (InvokeOnThreadUntil(
        thread, [call] { call->Run(); }, DeadlineAfterMs(timeoutMs))) {
        case InvokeStatus::Ran:
            return {SendStatus::Delivered, call->result};
        case InvokeStatus::TimedOut:
            // The result is not read here, because the other thread may still be writing it.
            return {SendStatus::TimedOut, 0};
        // The thread ended after its window was looked up, which is reported just like a missing
        // window.
        case InvokeStatus::NoThread:
            break;
    }
    return {SendStatus::NoWindow, 0};
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The record and its bytes belong to the sender and need not exist any more when a posted
    // message is taken.
    if (message == WM_COPYDATA) return false;
    if (hwnd == 0) {
        // A thread that has not used messages yet needs a queue before it can post to itself.
        EnsureMessageQueue();
        return PostThreadMessage(CurrentThreadId(), message, wParam, lParam);
    }
    if (const ThreadId thread = ThreadOfWindow(hwnd)) {
        MSG msg;
        msg.hwnd = hwnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        return PostToThread(thread, msg);
    }
    const auto target = remote::FindPublished(hwnd);
    return target && remote::Post(*target, message, wParam, lParam);
}

bool SendNotifyMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) return false;
    const ThreadId thread = ThreadOfWindow(hwnd);
    if (thread == 0) return false;
    if (thread == CurrentThreadId()) {
        CallProcedure(hwnd, message, wParam, lParam);
        return true;
    }
    // Captures by value because the sender does not wait. Nothing that lParam points to is copied,
    // so such memory has to outlast the call.
    return SendToThread(thread, [=] {
        SentFromOtherThread sent;
        CallProcedure(hwnd, message, wParam, lParam);
    });
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            return 1;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SETTEXT:
            return SetWindowText(hwnd, lParam ? reinterpret_cast<const char16_t*>(lParam) : u"")
                       ? 1
                       : 0;
        case WM_GETTEXT: {
            // A zero size is refused before 1 is subtracted from it below, which would wrap to a
            // huge count.
            if (wParam == 0 || lParam == 0) return 0;
            const auto title = GetWindowText(hwnd);
            // wParam counts the terminating NUL: for the title Hello and wParam 4, three
            // characters and the NUL are written and 3 is answered.
            const std::size_t count = std::min<std::size_t>(title.size(), wParam - 1);
            auto* buffer = reinterpret_cast<char16_t*>(lParam);
            std::copy_n(title.begin(), count, buffer);
            buffer[count] = u'\0';
            return LRESULT(count);
        }
        case WM_GETTEXTLENGTH:
            return GetWindowTextLength(hwnd);
        case WM_NCLBUTTONDOWN:
            if (wParam == HTCAPTION) SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of wParam carry the hit-test code, so they are masked off first:
            // SC_MOVE | HTCAPTION is 0xF012, and 0xF012 & 0xFFF0 gives 0xF010, SC_MOVE. The move
            // loop runs only on the window's own thread.
            if ((wParam & 0xFFF0) == SC_MOVE && ThreadOfWindow(hwnd) == CurrentThreadId())
                MoveWithPointer(hwnd);
            return 0;
        default:
            return 0;
    }
}

LRESULT CallWindowProc(const WndProc& proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? (*proc)(hwnd, message, wParam, lParam)
                : DefWindowProc(hwnd, message, wParam, lParam);
}

WndProc GetWindowProc(HWND hwnd) {
    std::lock_guard lock(System().mutex);
    const Window* w = FindOrdinaryLocked(hwnd);
    return w ? w->proc : nullptr;
}

WndProc SetWindowProc(HWND hwnd, WndProc proc) {
    if (!proc) proc = MakeWndProc(DefWindowProc);
    std::lock_guard lock(System().mutex);
    Window* w = FindOrdinaryLocked(hwnd);
    // Changes only the front procedure and leaves the subclasses list alone. A Subclass that is no
    // longer reachable from there stays in whatever chain the new procedure calls.
    return w ? std::exchange(w->proc, std::move(proc)) : nullptr;
}

// One subclass in a window's chain. The procedure installed in the window (or in the subclass in
// front of it) holds the link; the link knows that procedure only by its address.
struct Subclass::Link {
    HWND hwnd = 0;
    std::shared_ptr<const SubclassProc> proc;
    WndProc next;  // guarded by the window system's lock
    // A plain address, because the procedure's closure owns this link: an owning pointer back
    // would form a cycle and neither would ever be freed.
    const WindowProc* self = nullptr;
    bool removed = false;  // guarded by the window system's lock: only passes on
};

Subclass::Subclass(HWND hwnd, SubclassProc proc) {
    auto link = std::make_shared<Link>();
    link->hwnd = hwnd;
    link->proc = std::make_shared<const SubclassProc>(std::move(proc));
    // Both pointers are copied under the lock and called outside it. A call already under way
    // therefore finishes with the procedure it started with, even if Remove runs meanwhile.
    const WndProc self = MakeWndProc([link](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        WndProc next;
        std::shared_ptr<const SubclassProc> proc;
        {
            std::lock_guard lock(System().mutex);
            next = link->next;
            if (!link->removed) proc = link->proc;
        }
        return proc ? (*proc)(h, m, w, l, next) : CallWindowProc(next, h, m, w, l);
    });
    link->self = self.get();
    std::lock_guard lock(System().mutex);
    Window* w = FindOrdinaryLocked(hwnd);
    // link_ is still empty here, so installed() answers false and the unused procedure is freed on
    // return.
    if (!w) return;
    // The swap and the setting of next happen under one lock, so no message can reach the new
    // procedure before it knows what follows it.
    link->next = std::exchange(w->proc, self);
    w->subclasses.push_back(link);
    link_ = std::move(link);
}

Subclass& Subclass::operator=(Subclass&& other) noexcept {
    if (this != &other) {
        // Taken out of its chain first; merely overwriting link_ would leave the old procedure
        // installed with nothing left to remove it.
        Remove();
        link_ = std::move(other.link_);
    }
    return *this;
}

void Subclass::Remove() {
    if (!link_) return;
    // Emptied at once, so a second Remove, or the destructor after one, does nothing.
    const auto link = std::exchange(link_, nullptr);
    std::lock_guard lock(System().mutex);
    // Set before any relinking, so the procedure falls silent even when the window is gone or the
    // chain cannot be mended.
    link->removed = true;
    Window* w = FindOrdinaryLocked(link->hwnd);
    if (!w) return;
    std::erase_if(w->subclasses, [&](const std::weak_ptr<Link>& l) {
        const auto other = l.lock();
        return !other || other == link;
    });
    // With A installed over the procedure P and then B over A, the chain is B, A, P. Removing B
    // makes A the window's procedure. Removing A finds B in the loop below, whose next is A, and
    // sets that to P.
    if (w->proc.get() == link->self) {
        w->proc = link->next;
        return;
    }
    for (const auto& weak : w->subclasses)
        if (const auto front = weak.lock(); front && front->next.get() == link->self) {
            front->next = link->next;
            return;
        }
    // The chain was changed by hand around it: it stays, passing every message on.
}

UINT RegisterWindowMessage(std::u16string_view name) {
    static std::mutex mutex;
    // Never destroyed: threads may outlive static destruction.
    static auto& numbers = *new std::map<std::u16string, UINT>;
    if (name.empty()) return 0;
    std::lock_guard lock(mutex);
    const auto key = text::Lower(name);
    if (const auto it = numbers.find(key); it != numbers.end()) return it->second;
    // Entries are never erased, so the map's size is the next free offset: the first name gets
    // kFirstRegisteredMessage, the second that plus 1. Past 0xFFFF new names get 0 and are not
    // stored, while known names keep their numbers.
    const UINT number = kFirstRegisteredMessage + UINT(numbers.size());
    if (number > 0xFFFF) return 0;
    numbers.emplace(key, number);
    return number;
}

}  // namespace vl::win
