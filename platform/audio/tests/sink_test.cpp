/*
 * Checks how a sink's queue, played clock and notifications move together. The sinks run at 1000
 * samples a second, so one sample is one millisecond. A virtual sink plays either when the test
 * advances it or inside Write, which makes each step exact; the null sink follows the layer clock,
 * so its tests put a virtual clock in force first and check bounds on time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "platform/audio/null_sink.h"
#include "platform/audio/virtual_sink.h"

namespace {

using namespace vl::audio;
using namespace std::chrono_literals;

std::vector<std::int16_t> Tone(std::size_t n) {
    return std::vector<std::int16_t>(n, 1000);
}

// Records the order in which notifications fire and the played clock at that moment.
struct Log {
    std::mutex mutex;
    std::vector<std::pair<int, SampleCount>> fired;
    void Add(int id, SampleCount played) {
        std::lock_guard lock(mutex);
        fired.emplace_back(id, played);
    }
};

TEST(Sink, ManualClockMovesOnlyWhenAdvancedAndOnlyOverQueuedAudio) {
    VirtualSink sink(1000, VirtualSink::Pace::Manual);
    EXPECT_EQ(sink.Write(Tone(300)), 0u);
    // Write answers the position where its audio will start, here right behind the 300 samples
    // already queued.
    EXPECT_EQ(sink.Write(Tone(200)), 300u);
    EXPECT_EQ(sink.Played(), 0u);
    EXPECT_EQ(sink.Advance(120), 120u);
    EXPECT_EQ(sink.Played(), 120u);
    EXPECT_EQ(sink.End(), 500u);
    // An underrun: only what was queued plays.
    EXPECT_EQ(sink.Advance(1000), 380u);
    EXPECT_EQ(sink.Played(), 500u);
    // The clock stopped at 500 and did not run on to 1120, so new audio starts there.
    EXPECT_EQ(sink.Write(Tone(10)), 500u);
}

TEST(Sink, NotificationsFireWhenReachedInPositionThenRegistrationOrder) {
    VirtualSink sink(1000, VirtualSink::Pace::Manual);
    Log log;
    sink.Write(Tone(1000));
    // The ids give the order expected, not the order of registration.
    sink.NotifyAt(500, [&] { log.Add(3, sink.Played()); });
    sink.NotifyAt(100, [&] { log.Add(1, sink.Played()); });
    sink.NotifyAt(500, [&] { log.Add(4, sink.Played()); });
    sink.NotifyAt(250, [&] { log.Add(2, sink.Played()); });
    sink.Advance(99);
    EXPECT_TRUE(log.fired.empty());
    // Reaches 100 exactly: a notification fires at its position, not one sample later.
    sink.Advance(1);
    // One step from 100 to 700 passes three positions. The clock has moved in full before any
    // callback runs, so all three see 700.
    sink.Advance(600);
    const std::vector<std::pair<int, SampleCount>> expected = {
        {1, 100}, {2, 700}, {3, 700}, {4, 700}};
    EXPECT_EQ(log.fired, expected);
    // Already reached: fires at once.
    sink.NotifyAt(10, [&] { log.Add(5, sink.Played()); });
    EXPECT_EQ(log.fired.back().first, 5);
}

TEST(Sink, PauseHoldsTheClockAndResumeLetsQueuedAudioPlay) {
    for (const auto pace : {VirtualSink::Pace::AsWritten, VirtualSink::Pace::Manual}) {
        VirtualSink sink(1000, pace);
        bool started = false;
        sink.Pause();
        sink.NotifyAt(0, [&] { started = true; });  // reached, but a paused sink tells nothing
        sink.Write(Tone(400));
        EXPECT_EQ(sink.Advance(400), 0u);
        EXPECT_EQ(sink.Played(), 0u);
        EXPECT_TRUE(sink.IsPaused());
        EXPECT_FALSE(started);
        sink.Resume();
        EXPECT_TRUE(started);
        // At the as-written pace Resume has already played the 400 held samples; at the manual
        // pace they still wait for an advance.
        if (pace == VirtualSink::Pace::Manual) sink.AdvanceAll();
        EXPECT_EQ(sink.Played(), 400u);
    }
}

TEST(Sink, StopDropsQueuedAudioAndPendingNotificationsButKeepsTheClock) {
    VirtualSink sink(1000, VirtualSink::Pace::Manual);
    Log log;
    sink.Write(Tone(1000));
    sink.NotifyAt(800, [&] { log.Add(1, sink.Played()); });
    sink.Advance(300);
    // Drops the 700 samples not yet played, so the end falls back from 1000 to 300.
    sink.Stop();
    EXPECT_EQ(sink.Played(), 300u);
    EXPECT_EQ(sink.End(), 300u);
    EXPECT_EQ(sink.Write(Tone(1000)), 300u);
    // The clock now passes 800, and the old notification must stay silent: it was dropped, not put
    // off.
    sink.AdvanceAll();
    EXPECT_EQ(sink.Played(), 1300u);
    EXPECT_TRUE(log.fired.empty());
}

TEST(Sink, CallbacksMayCallTheSinkAgain) {
    VirtualSink sink(1000);  // as written: the clock moves inside Write
    Log log;
    sink.NotifyAt(100, [&] {
        log.Add(1, sink.Played());
        sink.NotifyAt(250, [&] { log.Add(3, sink.Played()); });
        sink.Write(std::vector<std::int16_t>(100));  // plays at once, re-entering the clock
    });
    sink.NotifyAt(120, [&] { log.Add(2, sink.Played()); });
    // The clock goes to 200, which makes 100 and 120 due. The first callback adds 250 and writes
    // on to 300, so 250 is due as well, yet 120 must still be told before it.
    sink.Write(Tone(200));
    const std::vector<int> order = {1, 2, 3};
    std::vector<int> fired;
    for (auto& [id, played] : log.fired)
        fired.push_back(id);
    EXPECT_EQ(fired, order);
    EXPECT_EQ(sink.Played(), 300u);
}

TEST(Sink, StopInsideACallbackDropsWhatIsDueWithoutWaitingForItself) {
    VirtualSink sink(1000);
    Log log;
    sink.NotifyAt(100, [&] {
        log.Add(1, sink.Played());
        sink.Stop();
    });
    sink.NotifyAt(120, [&] { log.Add(2, sink.Played()); });  // due in the same write
    // Both positions are passed before the first callback runs, so the second is already due when
    // Stop drops it.
    sink.Write(Tone(200));
    ASSERT_EQ(log.fired.size(), 1u);
    EXPECT_EQ(log.fired[0].first, 1);
}

TEST(Sink, NullDevicePlaysInRealTimeOnTheLayerClock) {
    // Declared before the sink, so the sink is destroyed first and never outlives the clock it
    // runs on.
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    const auto start = vl::win::Now();
    NullSink sink(1000);
    std::vector<vl::win::TimePoint> firedAt(3);
    sink.NotifyAt(250, [&] { firedAt[0] = vl::win::Now(); });
    sink.NotifyAt(600, [&] { firedAt[1] = vl::win::Now(); });
    sink.NotifyAt(1000, [&] { firedAt[2] = vl::win::Now(); });
    sink.Write(Tone(1000));
    ASSERT_TRUE(sink.WaitPlayed(1000, std::nullopt));
    EXPECT_GE(vl::win::Now() - start, 1000ms);
    EXPECT_GE(firedAt[0] - start, 250ms);
    EXPECT_GE(firedAt[1] - start, 600ms);
    EXPECT_GE(firedAt[2] - start, 1000ms);
    // The first must fire on its way, not together with the others once all has played.
    EXPECT_LT(firedAt[0] - start, 600ms);
}

TEST(Sink, NullDevicePauseHoldsTheClockWhileTimePasses) {
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    NullSink sink(1000);
    sink.Write(Tone(1000));
    ASSERT_TRUE(sink.WaitPlayed(400, std::nullopt));
    sink.Pause();
    // Read after the pause and not taken to be 400, since the clock may have moved a little
    // further by then.
    const SampleCount held = sink.Played();
    // Longer than the 600 ms of audio left at most, so a clock that counted the pause would finish
    // at once after the resume.
    vl::win::Sleep(2000ms);
    EXPECT_EQ(sink.Played(), held);
    const auto resumedAt = vl::win::Now();
    sink.Resume();
    ASSERT_TRUE(sink.WaitPlayed(1000, std::nullopt));
    // The rest plays in its own time after the resume, not caught up from the pause.
    EXPECT_GE(vl::win::Now() - resumedAt, std::chrono::milliseconds(1000 - held - 20));
}

TEST(Sink, WaitPlayedTimesOutWhenNothingPlays) {
    VirtualSink sink(1000, VirtualSink::Pace::Manual);
    sink.Write(Tone(100));
    // The audio is queued but nobody advances the clock, so only the deadline can end this wait.
    EXPECT_FALSE(sink.WaitPlayed(50, vl::win::Now() + 1ms));
    sink.Advance(50);
    EXPECT_TRUE(sink.WaitPlayed(50, vl::win::Now() + 1ms));
}

}  // namespace
