/*
 * Plays MP3 bytes from a buffer that may still be filling, as a download would, and checks
 * position, notifications and stops. Bytes go from GrowingBuffer through BufferFile and Mp3Source
 * into StreamingSound, which reads them while the test goes on. A read with no bytes waits, so
 * each test decides how far the sound can get by how much it appends, and must finish or cancel
 * the buffer to let it end. Callbacks come from outside the test's own flow, so results are passed
 * back under a mutex or through a promise.
 */
#include "platform/audio/streaming_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>

#include "platform/audio/growing_buffer.h"
#include "platform/audio/mp3_encoder.h"

namespace {

using namespace vl::audio;

constexpr int kRate = 22050;

// A file over a growing buffer, as a download feeds one.
class BufferFile final : public StreamFile {
public:
    explicit BufferFile(std::shared_ptr<GrowingBuffer> buffer) : buffer_(std::move(buffer)) {}
    std::size_t Read(std::span<char> out) override {
        // With no deadline this waits until there are bytes, an end or a cancel. It may give fewer
        // than asked, so the position moves by what came.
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

std::string SecondOfTone() {
    std::vector<std::int16_t> samples(kRate);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 330.0 * double(i) / kRate));
    return EncodeMp3(samples, kRate)->bytes;
}

// Opening the source reads from the buffer, so enough bytes must be appended, or the buffer
// finished, before this call; otherwise it waits. Answers null when the bytes do not open as MP3.
std::unique_ptr<StreamingSound> SoundOver(std::shared_ptr<GrowingBuffer> buffer,
                                          std::string_view device = "virtual") {
    auto source = std::make_unique<Mp3Source>(std::make_shared<BufferFile>(buffer));
    if (!source->Open()) return nullptr;
    return StreamingSound::Open(device, std::move(source));
}

// Counts the stop callbacks and lets a test wait for one.
struct Stops {
    std::mutex mutex;
    std::condition_variable cv;
    int count = 0;
    void Add() {
        std::lock_guard lock(mutex);
        ++count;
        cv.notify_all();
    }
    // Counts every stop since the start, so a second one is awaited with 2. The limit turns a
    // callback that never comes into a failure instead of a hang.
    bool WaitFor(int n) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return count >= n; });
    }
};

TEST(StreamingSound, PlaysTheWholeStreamAtItsRateAndNotifiesAtEachPosition) {
    const std::string mp3 = SecondOfTone();
    auto buffer = std::make_shared<GrowingBuffer>();
    buffer->Append(mp3);
    buffer->Finish();
    auto sound = SoundOver(buffer);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->SampleRate(), kRate);
    Stops stops;
    sound->SetStopCallback([&] { stops.Add(); });
    std::mutex mutex;
    std::vector<std::pair<SampleCount, SampleCount>> heard;  // asked, heard at
    // The position is captured by value, because the loop variable is gone by the time the
    // callback runs.
    for (const SampleCount at : {SampleCount(0), SampleCount(4410), SampleCount(11025)})
        sound->NotifyAt(at, [&, at](SampleCount position) {
            std::lock_guard lock(mutex);
            heard.emplace_back(at, position);
        });
    sound->Play();
    ASSERT_TRUE(stops.WaitFor(1));
    EXPECT_FALSE(sound->IsPlaying());
    // At least a second and not exactly one, as encoding adds samples to the tone.
    EXPECT_GE(sound->Length(), SampleCount(kRate));
    EXPECT_EQ(sound->Position(), sound->Length());
    std::lock_guard lock(mutex);
    ASSERT_EQ(heard.size(), 3u);
    // Each within one piece (about 4 ms) of its position.
    for (const auto& [asked, at] : heard) {
        EXPECT_GE(at, asked);
        // 22050 / 250 allows 88 samples.
        EXPECT_LE(at - asked, SampleCount(kRate / 250));
    }
}

TEST(StreamingSound, AnUnderrunHoldsTheClockUntilTheBytesCome) {
    const std::string mp3 = SecondOfTone();
    auto buffer = std::make_shared<GrowingBuffer>();
    // A quarter of the bytes holds about a quarter of a second, so the notification at three
    // quarters, sample 16537, cannot be reached before the rest is appended.
    buffer->Append(std::string_view(mp3).substr(0, mp3.size() / 4));
    auto sound = SoundOver(buffer);
    ASSERT_TRUE(sound);
    Stops stops;
    sound->SetStopCallback([&] { stops.Add(); });
    std::promise<SampleCount> late;
    sound->NotifyAt(SampleCount(kRate * 3 / 4), [&](SampleCount at) { late.set_value(at); });
    sound->Play();
    // Waits in the read of the missing bytes: still playing, the clock held short of the end.
    auto reached = late.get_future();
    EXPECT_EQ(reached.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_TRUE(sound->IsPlaying());
    // Half a second leaves room above the quarter sent, without tying the test to exact frame
    // sizes.
    EXPECT_LT(sound->Position(), SampleCount(kRate / 2));
    buffer->Append(std::string_view(mp3).substr(mp3.size() / 4));
    buffer->Finish();
    EXPECT_GE(reached.get(), SampleCount(kRate * 3 / 4));
    ASSERT_TRUE(stops.WaitFor(1));
}

TEST(StreamingSound, StopHoldsThePositionAndPlayGoesOnFromThere) {
    const std::string mp3 = SecondOfTone();
    auto buffer = std::make_shared<GrowingBuffer>();
    // Only half, so the sound cannot run to its end before the test stops it at a quarter.
    buffer->Append(std::string_view(mp3).substr(0, mp3.size() / 2));
    auto sound = SoundOver(buffer);
    ASSERT_TRUE(sound);
    Stops stops;
    sound->SetStopCallback([&] { stops.Add(); });
    std::promise<void> quarter;
    sound->NotifyAt(SampleCount(kRate / 4), [&](SampleCount) { quarter.set_value(); });
    sound->Play();
    quarter.get_future().wait();
    sound->Stop();
    // Stop reports through the same callback as a natural end, so this is the first of the two
    // stops counted here.
    ASSERT_TRUE(stops.WaitFor(1));
    const SampleCount held = sound->Position();
    EXPECT_GE(held, SampleCount(kRate / 4));
    EXPECT_FALSE(sound->IsPlaying());
    // A notification before Play waits for it; one already passed fires at once.
    std::promise<SampleCount> later;
    // Sample 19845 lies in the half not yet appended, so hearing it shows that playing went on
    // from the held position into the new bytes.
    sound->NotifyAt(SampleCount(kRate * 9 / 10), [&](SampleCount at) { later.set_value(at); });
    sound->Play();
    buffer->Append(std::string_view(mp3).substr(mp3.size() / 2));
    buffer->Finish();
    EXPECT_GE(later.get_future().get(), SampleCount(kRate * 9 / 10));
    ASSERT_TRUE(stops.WaitFor(2));
    sound->Reset();
    EXPECT_EQ(sound->Position(), 0u);
}

TEST(StreamingSound, ACancelledBufferEndsTheSoundAndBytesThatAreNoMp3NeverOpen) {
    auto buffer = std::make_shared<GrowingBuffer>();
    buffer->Append(std::string(300, 'x'));
    // Lets the open fail: without an end it would wait for more bytes that might be MP3.
    buffer->Finish();
    EXPECT_EQ(SoundOver(buffer), nullptr);

    const std::string mp3 = SecondOfTone();
    auto stalled = std::make_shared<GrowingBuffer>();
    stalled->Append(std::string_view(mp3).substr(0, 2000));
    auto sound = SoundOver(stalled);
    ASSERT_TRUE(sound);
    Stops stops;
    sound->SetStopCallback([&] { stops.Add(); });
    sound->Play();
    // Wakes the read that waits for more; it gets nothing, as at an end, and the sound stops short
    // of its full second.
    stalled->Cancel();
    ASSERT_TRUE(stops.WaitFor(1));
    EXPECT_LT(sound->Length(), SampleCount(kRate));
}

TEST(GrowingBuffer, ReadsWaitForBytesTheEndOrACancel) {
    GrowingBuffer buffer;
    char out[8];
    // The async policy starts the read on a thread of its own right away; a deferred one would not
    // run until get.
    auto waiting =
        std::async(std::launch::async, [&] { return buffer.ReadAt(0, out, std::nullopt); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    buffer.Append("abc");
    // Eight bytes were asked for: a read answers with what is there and does not wait to fill its
    // span.
    EXPECT_EQ(waiting.get(), 3u);
    EXPECT_EQ(buffer.ReadAt(1, out, std::nullopt), 2u);
    // A deadline on the layer clock ends a wait for bytes that do not come.
    EXPECT_EQ(buffer.ReadAt(3, out, vl::win::Now()), 0u);
    buffer.Finish();
    // The same position without a deadline returns at once now, because the end is known.
    EXPECT_EQ(buffer.ReadAt(3, out, std::nullopt), 0u);
    buffer.Append("late");  // nothing comes after the end
    EXPECT_EQ(buffer.Size(), 3u);
    buffer.Cancel();
    // After a cancel even the three bytes still held are no longer given out.
    EXPECT_EQ(buffer.ReadAt(0, out, std::nullopt), 0u);
}

}  // namespace
