#include "platform/desktop/thread_turn.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/window_paint.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::desktop::model {
namespace {

// One posted turn: whether it ran, and whether its waiter gave up on it (then it does not run).
struct Turn {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    bool abandoned = false;
};

}  // namespace

TurnTaken TakeTurnOn(win::ThreadId thread, std::function<void()> work, win::Millis within) {
    const auto turn = std::make_shared<Turn>();
    const bool posted = win::PostClosure(thread, [turn, work = std::move(work)] {
        {
            std::lock_guard lock(turn->mutex);
            if (turn->abandoned) return;
        }
        if (work) work();
        std::lock_guard lock(turn->mutex);
        turn->done = true;
        turn->ran.notify_all();
    });
    if (!posted) return TurnTaken::NoThread;
    std::unique_lock lock(turn->mutex);
    if (win::WaitUntil(turn->ran, lock, win::DeadlineAfter(within), [&] { return turn->done; }))
        return TurnTaken::Taken;
    turn->abandoned = true;
    return TurnTaken::TimedOut;
}

TurnTaken TakeTurnOnWindowThread(win::HWND window, win::Millis within) {
    const win::ThreadId thread = win::GetWindowThreadProcessId(window).thread;
    if (!thread) return TurnTaken::NoThread;
    return TakeTurnOn(thread, {}, within);
}

std::vector<win::HWND> PaintWhatIsOwed(win::Millis within) {
    std::map<win::ThreadId, std::vector<win::HWND>> byThread;
    win::EnumWindows([&](win::HWND top) {
        if (win::IsWindowVisible(top))
            byThread[win::GetWindowThreadProcessId(top).thread].push_back(top);
        return true;
    });
    std::vector<win::HWND> late;
    const auto deadline = win::Now() + within;
    for (const auto& [thread, windows] : byThread) {
        // Each window and its descendants paint on their thread, as its next pump would.
        const auto paint = [windows] {
            for (const win::HWND top : windows) {
                gdi::UpdateWindow(top);
                win::EnumChildWindows(top, [](win::HWND child) {
                    if (win::IsWindowVisible(child)) gdi::UpdateWindow(child);
                    return true;
                });
            }
        };
        const auto left = std::max(win::Millis(0),
                                   std::chrono::duration_cast<win::Millis>(deadline - win::Now()));
        if (TakeTurnOn(thread, paint, left) == TurnTaken::TimedOut)
            late.insert(late.end(), windows.begin(), windows.end());
    }
    return late;
}

}  // namespace vl::desktop::model
