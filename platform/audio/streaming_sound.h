// The audio library's streaming sound: an MP3 sample source played on an audio device (a sink of
// devices.h opened at the source's own rate), decoded as it plays, with play, stop, position and
// length counted in samples of the stream. The position follows the sink's played clock: it is
// what the listener has heard.
//
// A feeder thread decodes and writes small pieces (a few milliseconds) ahead of the clock, so a
// notification fires within one piece of its position even on a device that plays as fast as it
// is written. When the source has no bytes yet (a download still arriving) the feeder waits in
// the source's read and the clock holds, as a listener hears a pause.
//
// Threads: any thread may call the members. Notifications and the stop callback run on the
// thread that moves the clock or stops the sound, and may call Position() but not Stop().
// Destroying the sound waits for a read of its source in progress: a program that feeds the
// source from a download cancels that first.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/mp3_source.h"
#include "platform/audio/sink.h"

namespace vl::audio {

class StreamingSound {
public:
    // Opens `device` (empty: the default) at the source's rate; the source must be open.
    // nullptr with `error` filled when the device cannot be opened.
    static std::unique_ptr<StreamingSound> Open(std::string_view device,
                                                std::unique_ptr<Mp3Source> source,
                                                std::string* error = nullptr);
    ~StreamingSound();
    StreamingSound(const StreamingSound&) = delete;
    StreamingSound& operator=(const StreamingSound&) = delete;

    // Plays on from the position.
    void Play();
    // Stops playing; the position stays where the listener was.
    void Stop();
    bool IsPlaying() const;
    // Stops and goes back to the start.
    void Reset();
    void SetPosition(SampleCount position);
    SampleCount Position() const;
    // The samples decoded so far; once the stream has been decoded to its end, its length.
    SampleCount Length() const;
    int SampleRate() const { return sampleRate_; }
    Sink& sink() { return *sink_; }

    // Calls `reached(position)` once the played position reaches `position` while the sound
    // plays (at once if it already has); dropped when the sound stops. Registered before Play,
    // it waits for the next Play.
    void NotifyAt(SampleCount position, std::function<void(SampleCount)> reached);
    // Called each time the sound stops playing: its end was heard, or Stop, Reset, SetPosition.
    void SetStopCallback(std::function<void()> stopped);

private:
    StreamingSound(std::unique_ptr<Sink> sink, std::unique_ptr<Mp3Source> source);
    void Feed();
    bool WriteNext(std::unique_lock<std::mutex>& lock);
    void StopRun(bool atEnd);
    void Register(std::uint64_t run, SampleCount position,
                  std::function<void(SampleCount)> reached);
    SampleCount PositionLocked() const;

    const std::unique_ptr<Sink> sink_;
    const std::unique_ptr<Mp3Source> source_;
    const int sampleRate_;

    // Held while audio goes into the sink and while a run starts or stops there, so that no
    // piece of a stopped run reaches the sink after it stopped.
    std::mutex writeMutex_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::int16_t> pcm_;  // every sample decoded so far
    bool sourceEnded_ = false;
    bool playing_ = false;
    bool quit_ = false;
    std::uint64_t run_ = 0;   // counts starts and stops of playing
    SampleCount start_ = 0;   // the stream position the run started at
    SampleCount base_ = 0;    // the sink's clock when it did
    SampleCount cursor_ = 0;  // the next stream sample to write
    bool drained_ = false;    // the sink has caught up with the feeder (this run)
    bool endHeard_ = false;   // the last sample of the stream was heard (this run)
    std::multimap<SampleCount, std::function<void(SampleCount)>> waiting_;  // for the next Play
    std::function<void()> stopped_;
    std::thread feeder_;
};

}  // namespace vl::audio
