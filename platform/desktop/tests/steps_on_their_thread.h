// Plays the desktop script's steps as a hand plays them, for tests of a window's own code: the
// steps run on the script's thread while the calling thread, the window's, takes its messages (a
// move loop, a modal box), so a step that waits on the window never waits on itself.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "platform/desktop/desktop_script.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

namespace vl::desktop::testing {

// The script's error, or "" when every step ran. The pump gives up after 60 s (a step that hangs
// fails the test rather than the suite).
inline std::string RunStepsOnTheirThread(const std::string& text) {
    std::string error;
    auto steps = model::ParseScript(text, error);
    if (!steps) return error;
    auto run = std::make_shared<model::ScriptRun>(std::move(*steps));
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::async(std::launch::async, [run, finished, self = win::CurrentThreadId()] {
        std::string result = run->Wait();
        *finished = true;
        win::PostClosure(self, [] {});  // wakes the pump below
        return result;
    });
    EXPECT_TRUE(
        win::PumpUntil([&] { return finished->load(); }, win::Now() + std::chrono::seconds(60)));
    return ended.get();
}

}  // namespace vl::desktop::testing
