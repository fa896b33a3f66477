// Where the run scenario's speech plays, and where in that audio each event comes. While an
// object lives, every channel the speech layer opens on the default device plays on a sink made
// here; the position of an event is all the audio these sinks have played so far (one speaks at a
// time, so that is the position in what was heard, or in the WAV file).
//
//   "wav:PATH"  the audio goes into a WAV file, played by a thread of this object as fast as the
//               events it brings are heard: each event's position is the one its word has in the
//               file, however fast the file is written
//   "null", "alsa", ...  a device that plays in real time (platform/audio/devices.h)
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/sink.h"
#include "platform/audio/wav_file.h"

namespace vl::run {

class RunAudio {
public:
    // nullptr with `error` filled when the device or the file cannot be opened.
    static std::unique_ptr<RunAudio> Open(const std::string& device, std::string* error);
    // Channels opened from now on play on the default device again.
    ~RunAudio();
    RunAudio(const RunAudio&) = delete;
    RunAudio& operator=(const RunAudio&) = delete;

    // Seconds of audio played so far.
    double PlayedSeconds() const;
    // Tells the WAV file's player that an event has been handled, so that it moves on.
    void EventHeard();

private:
    class SteppedSink;
    RunAudio() = default;
    std::shared_ptr<audio::Sink> MakeSink(int sampleRate);
    std::vector<std::shared_ptr<audio::Sink>> Sinks() const;
    void PlayWav();
    // After the clock reached a notification: waits until the events it brought have been heard.
    void WaitForEvents(std::unique_lock<std::mutex>& lock, std::uint64_t heardBefore);

    std::string device_;
    std::shared_ptr<audio::WavWriter> wav_;  // null for a real-time device
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<audio::Sink>> sinks_;
    std::uint64_t eventsHeard_ = 0;
    bool quit_ = false;
    std::thread player_;
};

}  // namespace vl::run
