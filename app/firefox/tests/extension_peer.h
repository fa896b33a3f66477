// The test extension (tests/peers/ff_extension) as the peer of a bridge in the test's process:
// started on the bridge's port, scripted line by line, its connections opened on demand and the
// commands each one read collected in order.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/text.h"
#include "platform/testing/program_process.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

namespace vl::app::firefox::testing {

inline std::string U8(std::u16string_view s) {
    return vl::text::ToUtf8(s);
}

// Runs this thread's messages (the bridge's socket events among them) until `done`.
inline bool PumpUntil(const std::function<bool()>& done) {
    using namespace std::chrono_literals;
    return vl::win::PumpUntil(done, vl::win::CurrentClock().Now() + 10s);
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

    // One script line, once the peer has taken it.
    void Script(const std::string& line) {
        process_->Send(line);
        ASSERT_TRUE(process_->WaitForLine("ok " + line.substr(0, line.find(' ')))) << line;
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
