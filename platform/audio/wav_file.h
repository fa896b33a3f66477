// 16-bit mono PCM WAV files: a writer that keeps the header's sizes true after every write (so a
// file being written is always a valid WAV), and a reader for tests and tools.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vl::audio {

class WavWriter {
public:
    // A new file in the place of `path` (win/new_file.h: whatever stood there is replaced, never
    // written through), holding the header; nullptr with `error` filled when it cannot be made.
    static std::unique_ptr<WavWriter> Create(const std::filesystem::path& path, int sampleRate,
                                             std::string* error = nullptr);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Appends samples; false when the file refuses them (disk full, file gone).
    bool Append(std::span<const std::int16_t> samples);
    std::uint64_t SampleCount() const { return samples_; }

private:
    WavWriter(std::FILE* file, int sampleRate) : file_(file), sampleRate_(sampleRate) {}
    bool WriteHeader();

    std::FILE* file_;
    int sampleRate_;
    std::uint64_t samples_ = 0;
};

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::vector<std::int16_t> samples;  // 16-bit PCM only; channels interleaved
};

// Reads a PCM WAV file; nullopt when it is missing, not RIFF/WAVE, not 16-bit PCM or truncated.
std::optional<WavData> ReadWav(const std::filesystem::path& path);

}  // namespace vl::audio
