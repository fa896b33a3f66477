// Where the run scenario's speech plays, and where in that audio each event comes. While a
// RunAudio lives, the default audio device of every engine is a sink of its own (through
// audio::SetDefaultDeviceMaker), which a thread of the RunAudio plays:
//
//   into a WAV file  as fast as the events it brings are heard: the clock stops at each
//                    notification until its events have arrived, so each event's place is the
//                    one its word has in the file, however fast the file is written;
//   in real time     at the pace of speech, on the layer clock, passing the audio on to the
//                    sound card where there is one.
//
// An event's place is all the audio these sinks have played so far (one speaks at a time).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace vl::run {

struct AudioOutput {
    // Into a WAV file, at the rate of the first engine that plays (one engine speaks in a run).
    static AudioOutput WavFile(std::filesystem::path path) { return {std::move(path)}; }
    // At the pace of speech, through the sound card where there is one.
    static AudioOutput RealTime() { return {}; }

    std::filesystem::path wav;  // empty: real time
};

class RunAudio {
public:
    // nullptr with `error` filled when the WAV file cannot be created.
    static std::unique_ptr<RunAudio> Open(const AudioOutput& output, std::string* error);
    // Engines' default device is the platform's again; the player stops.
    ~RunAudio();
    RunAudio(const RunAudio&) = delete;
    RunAudio& operator=(const RunAudio&) = delete;

    // Seconds of audio played so far.
    double PlayedSeconds() const;
    // Tells the player that an event has been handled, so that it moves on.
    void EventHeard();

    struct Shared;

private:
    explicit RunAudio(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
};

}  // namespace vl::run
