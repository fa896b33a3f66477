// Plays in real time into nothing: the played clock follows the layer clock (platform/win/clock.h)
// at the sample rate, so under a test's virtual clock it moves only as the test advances time.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/audio/sink.h"

namespace vl::audio {

class NullSink : public Sink {
public:
    explicit NullSink(int sampleRate);
    ~NullSink() override;
    std::string DeviceName() const override { return "null"; }

protected:
    void Changed() override;

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable cv_;
    std::uint64_t changes_ = 0;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace vl::audio
