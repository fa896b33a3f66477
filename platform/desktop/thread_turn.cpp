#include "platform/desktop/thread_turn.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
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

TurnTaken TakeRoundsOn(win::ThreadId thread, int rounds, win::Millis within) {
    const auto deadline = win::Now() + within;
    if (const auto taken = TakeTurnOn(thread, {}, within); taken != TurnTaken::Taken) return taken;
    struct Rounds {
        std::mutex mutex;
        std::condition_variable ran;
        int left = 0;
        bool abandoned = false;
    };
    const auto chain = std::make_shared<Rounds>();
    chain->left = rounds;
    // Each link, on the thread, counts its round and posts the next: a chain of turns, which
    // lets the thread's timers in between its links.
    auto link = std::make_shared<std::function<void()>>();
    *link = [chain, thread, weak = std::weak_ptr(link)] {
        std::lock_guard lock(chain->mutex);
        if (chain->abandoned) return;
        if (--chain->left <= 0) {
            chain->ran.notify_all();
            return;
        }
        if (const auto next = weak.lock()) win::PostTurn(thread, *next);
    };
    if (rounds <= 0) return TurnTaken::Taken;
    if (!win::PostTurn(thread, *link)) return TurnTaken::NoThread;
    std::unique_lock lock(chain->mutex);
    if (win::WaitUntil(chain->ran, lock, deadline, [&] { return chain->left <= 0; }))
        return TurnTaken::Taken;
    chain->abandoned = true;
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
