// Records what is played into a WAV file. It plays as fast as it is written: the file is the
// listener, so there is nothing to wait for, and events arrive as soon as their audio is in the
// file. Paused audio is held back and stopped audio never reaches the file.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>

#include "platform/audio/virtual_sink.h"
#include "platform/audio/wav_file.h"
#include "platform/base/result.h"

namespace vl::audio {

class WavSink : public VirtualSink {
public:
    // Fails with a message when the file cannot be created.
    static Result<std::unique_ptr<WavSink>, std::string> Create(const std::filesystem::path& path,
                                                                int sampleRate);
    std::string DeviceName() const override { return "wav"; }
    const std::filesystem::path& Path() const { return path_; }
    // False once a write to the file has failed.
    bool Healthy() const { return healthy_; }

protected:
    void Output(std::span<const std::int16_t> samples) override;

private:
    WavSink(std::unique_ptr<WavWriter> writer, std::filesystem::path path, int sampleRate);

    std::unique_ptr<WavWriter> writer_;
    std::filesystem::path path_;
    std::atomic<bool> healthy_{true};
};

}  // namespace vl::audio
