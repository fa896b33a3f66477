/*
 * Opens a WAV writer, gives it to a sink paced as written, and passes each block the sink outputs
 * on to that writer.
 */
#include "platform/audio/wav_sink.h"

namespace vl::audio {

Result<std::unique_ptr<WavSink>, std::string> WavSink::Create(const std::filesystem::path& path,
                                                              int sampleRate) {
    std::string error;
    auto writer = WavWriter::Create(path, sampleRate, &error);
    if (!writer) return Failure(std::move(error));
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<WavSink>(new WavSink(std::move(writer), path, sampleRate));
}

WavSink::WavSink(std::unique_ptr<WavWriter> writer, std::filesystem::path path, int sampleRate)
    : VirtualSink(sampleRate, Pace::AsWritten),
      writer_(std::move(writer)),
      path_(std::move(path)) {}

void WavSink::Output(std::span<const std::int16_t> samples) {
    // Nothing here sets the flag back, so one refused block marks the whole recording.
    if (!writer_->Append(samples)) healthy_ = false;
}

}  // namespace vl::audio
