// libs: vl_audio vl_win
// Streamed MP3 playback as the speech-server engine uses it: how much of the MP3 must have
// arrived before the first sample is played, in MP3 frames of data (the limit is one frame) and
// in time from the bytes arriving to the first sample heard on the virtual device; and the lag
// of word notifications against their positions (the bookmark times) on the played clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/growing_buffer.h"
#include "platform/audio/mp3_decoder.h"
#include "platform/audio/mp3_encoder.h"
#include "platform/audio/streaming_sound.h"

namespace {

using namespace vl::audio;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 22050;
// An MPEG-2 layer III frame holds 576 samples.
constexpr std::size_t kSamplesPerFrame = 576;

const EncodedMp3& Speechlike() {
    static const EncodedMp3 mp3 = [] {
        std::vector<std::int16_t> samples(kRate * 3);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(
                6000 * std::sin(2 * M_PI * (180.0 + double(i % 4000) / 40) * double(i) / kRate));
        return *EncodeMp3(samples, kRate);
    }();
    return mp3;
}

double BytesPerFrame() {
    const auto decoded = DecodeMp3(Speechlike().bytes);
    const double frames = double(decoded->samples.size()) / kSamplesPerFrame;
    return double(Speechlike().bytes.size()) / frames;
}

// The bytes the decoder must have before it gives its first sample.
std::size_t BytesBeforeFirstSample() {
    Mp3Decoder decoder;
    std::vector<std::int16_t> out;
    const std::string& bytes = Speechlike().bytes;
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        decoder.Feed(std::string_view(bytes).substr(n, 1));
        decoder.Decode(out);
        if (!out.empty()) return n + 1;
    }
    return bytes.size();
}

class BufferFile final : public StreamFile {
public:
    explicit BufferFile(std::shared_ptr<GrowingBuffer> buffer) : buffer_(std::move(buffer)) {}
    std::size_t Read(std::span<char> out) override {
        const std::size_t n = buffer_->ReadAt(std::size_t(position_), out, std::nullopt);
        position_ += std::int64_t(n);
        return n;
    }
    bool Seek(std::int64_t offset, SeekFrom) override {
        position_ = offset;
        return true;
    }
    std::int64_t Tell() const override { return position_; }

private:
    std::shared_ptr<GrowingBuffer> buffer_;
    std::int64_t position_ = 0;
};

// From the arrival of the bytes the decoder needs to the first sample played.
void BM_FirstSampleAfterFirstBytes(benchmark::State& state) {
    const std::size_t needed = BytesBeforeFirstSample();
    const std::string& bytes = Speechlike().bytes;
    for (auto _ : state) {
        auto buffer = std::make_shared<GrowingBuffer>();
        std::promise<Clock::time_point> heard;
        std::unique_ptr<StreamingSound> sound;
        std::thread player([&] {
            auto source = std::make_unique<Mp3Source>(std::make_shared<BufferFile>(buffer));
            if (!source->Open()) return;
            sound = StreamingSound::Open("virtual", std::move(source));
            sound->NotifyAt(1, [&](SampleCount) { heard.set_value(Clock::now()); });
            sound->Play();
        });
        const auto arrived = Clock::now();
        buffer->Append(std::string_view(bytes).substr(0, needed));
        const auto first = heard.get_future().get();
        state.SetIterationTime(std::chrono::duration<double>(first - arrived).count());
        buffer->Cancel();
        player.join();
        sound.reset();
    }
    state.counters["frames_of_data_before_first_sample"] = double(needed) / BytesPerFrame();
    state.counters["limit_frames"] = 1;
}
BENCHMARK(BM_FirstSampleAfterFirstBytes)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Word notifications at positions spread over the MP3, on the virtual device: how far past its
// position the played clock was when each fired.
void BM_WordEventLag(benchmark::State& state) {
    const std::string& bytes = Speechlike().bytes;
    double worstMs = 0, totalMs = 0;
    std::size_t count = 0;
    for (auto _ : state) {
        auto buffer = std::make_shared<GrowingBuffer>();
        buffer->Append(bytes);
        buffer->Finish();
        auto source = std::make_unique<Mp3Source>(std::make_shared<BufferFile>(buffer));
        source->Open();
        auto sound = StreamingSound::Open("virtual", std::move(source));
        std::mutex mutex;
        std::vector<double> lags;
        std::promise<void> ended;
        sound->SetStopCallback([&] { ended.set_value(); });
        for (int word = 0; word < 20; ++word) {
            const SampleCount at = SampleCount(word) * kRate / 8 + 37;
            sound->NotifyAt(at, [&, at](SampleCount position) {
                std::lock_guard lock(mutex);
                lags.push_back(double(position - at) * 1000.0 / kRate);
            });
        }
        sound->Play();
        ended.get_future().wait();
        sound->SetStopCallback(nullptr);
        for (const double lag : lags) {
            worstMs = std::max(worstMs, lag);
            totalMs += lag;
            ++count;
        }
    }
    state.counters["word_lag_max_ms"] = worstMs;
    state.counters["word_lag_mean_ms"] = count ? totalMs / double(count) : 0;
}
BENCHMARK(BM_WordEventLag)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
