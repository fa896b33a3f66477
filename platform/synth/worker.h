// Inside the speech service: the one thread that drives libespeak-ng, serving every channel's
// requests in the order they were made.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/synth/channel_state.h"

namespace vl::synth {

struct Job {
    std::shared_ptr<ChannelState> channel;
    std::uint64_t epoch;
    RequestId id;
    std::string voice;  // as the synthesiser takes it: "gmw/en-US+f3"
    std::vector<Segment> segments;
};

class Worker {
public:
    Worker();
    ~Worker();
    void Submit(Job job);

private:
    void Run();
    void Serve(const Job& job);

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    bool quit_ = false;
    std::string currentVoice_;
    std::thread thread_;
};

}  // namespace vl::synth
