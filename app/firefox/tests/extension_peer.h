// The test extension (tests/peers/ff_extension) as the peer of a bridge in the test's process:
// started on the bridge's port, scripted line by line, its connections opened on demand and the
// commands each one read collected in order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/text.h"
#include "platform/testing/program_process.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

namespace vl::app::firefox::testing {

inline std::string U8(std::u16string_view s) {
    return vl::text::ToUtf8(s);
}

// Calls `late` on a thread of its own once `limit` of real time has passed, unless the object
// has gone by then.
class RealTimeLimit {
public:
    RealTimeLimit(std::chrono::seconds limit, std::function<void()> late)
        : thread_([limit, late = std::move(late)](std::stop_token stop) {
              std::mutex mutex;
              std::condition_variable_any wake;
              std::unique_lock lock(mutex);
              wake.wait_for(lock, stop, limit, [] { return false; });
              if (!stop.stop_requested()) late();
          }) {}

private:
    std::jthread thread_;
};

// Runs this thread's messages (the bridge's socket events among them) until `done`. The peer
// answers in real time whatever clock the test runs on (virtual time may not move at all), so the
// wait is given up after ten real seconds.
inline bool PumpUntil(const std::function<bool()>& done) {
    std::atomic<bool> late = false;
    const RealTimeLimit limit(std::chrono::seconds(10),
                              [&late, thread = vl::win::CurrentThreadId()] {
                                  late = true;
                                  vl::win::PostClosure(thread, [] {});  // wakes the wait below
                              });
    while (!done() && !late) {
        vl::win::WaitMessage(std::nullopt);
        vl::win::DoEvents();
    }
    return done();
}

class ExtensionPeer {
public:
    // Starts the peer, not yet connected.
    void Start(int port, std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.end(), {"--no-connect", "--port", std::to_string(port)});
        process_ = std::make_unique<vl::testing::ProgramProcess>(FF_EXTENSION_PROGRAM, arguments);
    }
    void Stop() { process_.reset(); }
    vl::testing::ProgramProcess& process() { return *process_; }

    // One script line, once the peer has carried it out (its own "ok", not an earlier line's).
    void Script(const std::string& line) {
        const std::string ok = "ok " + line.substr(0, line.find(' '));
        const int before = process_->Count(ok);
        process_->Send(line);
        ASSERT_TRUE(process_->ReadUntil([&](const std::vector<std::string>& lines) {
            return std::count(lines.begin(), lines.end(), ok) > before;
        })) << line;
    }
    // Opens the peer's connection `n` (numbered from 1 in order of opening).
    void Open(int n) {
        Script("connect");
        ASSERT_TRUE(process_->WaitForLine("connected " + std::to_string(n)));
    }
    // The commands connection `n` has read so far, in order.
    std::vector<std::string> Commands(int n = 1) const {
        std::vector<std::string> commands;
        const std::string prefix = "cmd " + std::to_string(n) + " ";
        for (const std::string& line : process_->lines())
            if (line.rfind(prefix, 0) == 0)
                commands.push_back(line.substr(line.find(' ', prefix.size()) + 1));
        return commands;
    }
    // Waits until connection `n` has read `count` commands.
    bool WaitForCommands(std::size_t count, int n = 1) {
        return process_->ReadUntil(
            [&](const std::vector<std::string>&) { return Commands(n).size() >= count; });
    }

private:
    std::unique_ptr<vl::testing::ProgramProcess> process_;
};

}  // namespace vl::app::firefox::testing
