// Callback objects for tests: each call is written to a shared log as "<name>:<member> <value>",
// with the thread it ran on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ipc/qlCommunicationControl/tests/text_callback.h"
#include "platform/win/message_queue.h"

namespace bus_test {

struct CallLog {
    std::vector<std::string> calls;
    std::vector<vl::win::ThreadId> threads;
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls)
            n += c == call;
        return n;
    }
};

template <typename Base>
class Recorder final : public Base {
public:
    Recorder(std::string name, CallLog& log) : name_(std::move(name)), log_(log) {}
    // Runs inside every call, after it is logged.
    std::function<void(const std::string& member)> onCall;
    // What every member answers.
    HRESULT answer = S_OK;

protected:
    HRESULT Note(const std::string& member, const std::string& value) override {
        log_.calls.push_back(name_ + ":" + member + (value.empty() ? "" : " " + value));
        log_.threads.push_back(vl::win::CurrentThreadId());
        if (onCall) onCall(member);
        return answer;
    }

private:
    std::string name_;
    CallLog& log_;
};

using FirstOnlyCallback = Recorder<FirstTextCallback>;
using FullCallback = Recorder<FullTextCallback>;

}  // namespace bus_test
