// How a watcher turns what happened on the bus into deliveries: announced broadcasts count one
// each; sets made by writers that know only the events count once per burst.
#include "ipc/qlCommunicationControl/BroadcastScanner.h"

#include <gtest/gtest.h>

#include "ipc/qlCommunicationControl/qlCommunicationCells.h"

namespace {

using namespace vl::ipc;
using namespace std::chrono_literals;
using vl::win::TimePoint;

TEST(OutsideBursts, EachBurstOfClientCountSetsIsOneBroadcast) {
    const TimePoint t0{};
    struct Step {
        std::uint32_t sets;
        std::int32_t clients;
        vl::win::Millis at;
        std::uint32_t broadcasts;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a whole burst at once", {{3, 3, 0ms, 1}}},
        {"a burst seen in parts", {{1, 3, 0ms, 1}, {2, 3, 1ms, 0}}},
        {"two bursts seen at once", {{6, 3, 0ms, 2}}},
        {"a burst and a half", {{4, 3, 0ms, 2}, {2, 3, 1ms, 0}}},
        {"one set per broadcast with one client", {{1, 1, 0ms, 1}, {1, 1, 1ms, 1}}},
        {"a counter of 0 or less counts every set", {{2, 0, 0ms, 2}, {1, -4, 1ms, 1}}},
        {"the rest of a burst that comes too late is a new broadcast",
         {{1, 3, 0ms, 1}, {2, 3, 100ms, 1}}},
        {"a burst after a complete one", {{3, 3, 0ms, 1}, {3, 3, 1ms, 1}}},
        {"more sets than a 32-bit count of bursts can take, counted at once",
         {{0x7FFFFFFFu, 1, 0ms, 0x7FFFFFFFu}}},
        {"the rest of a huge burst is still absorbed",
         {{0x7FFFFFFFu, 0x40000000, 0ms, 2}, {1, 0x40000000, 1ms, 0}}},
    };
    for (const Case& c : cases) {
        OutsideBursts bursts;
        for (const Step& step : c.steps)
            EXPECT_EQ(bursts.Count(step.sets, step.clients, t0 + step.at), step.broadcasts)
                << c.what;
    }
}

class Scanner : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cells_.OpenCells()); }
    const BusSignals& signals() const { return cells_.signals(); }
    // A writer that knows only the events: one set per counted callback.
    void OutsideBroadcast(int event) {
        for (int i = 0; i < cells_.ClientCount(); ++i)
            signals().Event(event).Set();
    }
    qlCommunicationCells cells_;
};

TEST_F(Scanner, AnnouncedBroadcastsAreDeliveredOnceEachInEventOrder) {
    BroadcastScanner scanner(signals());
    cells_.CountCallback(+2);
    cells_.WriteLong(kSpeedEvent, 1);
    cells_.SendCommand(kStopSpeechEvent);
    cells_.WriteLong(kSpeedEvent, 2);
    EXPECT_EQ(scanner.Scan(cells_.ClientCount(), vl::win::Now()),
              (std::vector<int>{kSpeedEvent, kSpeedEvent, kStopSpeechEvent}));
    EXPECT_TRUE(scanner.Scan(cells_.ClientCount(), vl::win::Now()).empty());
}

TEST_F(Scanner, BroadcastsMadeBeforeItStartedAreNotDelivered) {
    cells_.CountCallback(+1);
    cells_.WriteLong(kSpeedEvent, 1);
    signals().Event(kVoiceEvent).Set();
    BroadcastScanner scanner(signals());
    EXPECT_TRUE(scanner.Scan(cells_.ClientCount(), vl::win::Now()).empty());
}

TEST_F(Scanner, OutsideWritersAreHeardOncePerBroadcastWhateverTheCounter) {
    BroadcastScanner scanner(signals());
    cells_.CountCallback(+3);
    OutsideBroadcast(kSpeedEvent);
    OutsideBroadcast(kVoiceEvent);
    EXPECT_EQ(scanner.Scan(cells_.ClientCount(), vl::win::Now()),
              (std::vector<int>{kVoiceEvent, kSpeedEvent}));
    // Taking a set (as a receiver outside does) takes nothing from the watcher.
    EXPECT_EQ(signals().Event(kSpeedEvent).Wait(vl::win::DeadlineAfterMs(0)),
              vl::win::WaitStatus::Signalled);
    OutsideBroadcast(kSpeedEvent);
    EXPECT_EQ(scanner.Scan(cells_.ClientCount(), vl::win::Now()), (std::vector<int>{kSpeedEvent}));
}

TEST_F(Scanner, OwnSetsForOutsideReceiversAreNotTakenForOutsideBroadcasts) {
    BroadcastScanner scanner(signals());
    cells_.CountCallback(+1);
    // Two callbacks counted that do not watch the record: the writer sets the event twice.
    const auto counter = vl::win::FileMapping::Open(u"qlcomevtnumofclients").value();
    std::atomic_ref(*reinterpret_cast<std::int32_t*>(counter.Data())).fetch_add(2);
    cells_.WriteBoolean(kSpeakingEvent, VARIANT_TRUE);
    EXPECT_EQ(signals().Event(kSpeakingEvent).SetCount(), 2u);
    EXPECT_EQ(scanner.Scan(cells_.ClientCount(), vl::win::Now()),
              (std::vector<int>{kSpeakingEvent}));
}

TEST_F(Scanner, ACountThatGoesBackwardsIsTakenAsItStands) {
    const auto record = vl::win::FileMapping::Open(kBroadcastRecordName).value();
    // The broadcast count of an event, as a writer that misbehaves may change it.
    const auto count = [&](int event) {
        return std::atomic_ref(reinterpret_cast<std::uint32_t*>(record.Data())[2 + event]);
    };
    struct Case {
        const char* what;
        std::uint32_t step;  // added to the count (wrapping)
    } cases[] = {
        {"a step back of 5", std::uint32_t(-5)},
        {"a jump of 2^31", 0x80000000u},
        {"a jump just past 2^31", 0x80000001u},
    };
    for (const Case& c : cases) {
        BroadcastScanner scanner(signals());
        cells_.CountCallback(+1);
        for (int i = 0; i < 10; ++i)
            cells_.WriteLong(kSpeedEvent, i);
        EXPECT_EQ(scanner.Scan(cells_.ClientCount(), vl::win::Now()).size(), 10u) << c.what;
        count(kSpeedEvent).fetch_add(c.step);
        EXPECT_TRUE(scanner.Scan(cells_.ClientCount(), vl::win::Now()).empty()) << c.what;
        for (int i = 0; i < 8; ++i)
            cells_.WriteLong(kSpeedEvent, i);
        EXPECT_EQ(scanner.Scan(cells_.ClientCount(), vl::win::Now()),
                  std::vector<int>(8, kSpeedEvent))
            << c.what;
        cells_.CountCallback(-1);
    }
}

TEST_F(Scanner, ACountFarAheadIsOneDeliveryWithTheCellsValue) {
    const auto record = vl::win::FileMapping::Open(kBroadcastRecordName).value();
    // A word of the record (8 + 4n: broadcasts of event n; 100 + 4n: its own sets), as a peer
    // that misbehaves may write it.
    const auto word = [&](std::size_t index) {
        return std::atomic_ref(reinterpret_cast<std::uint32_t*>(record.Data())[index]);
    };
    const auto broadcasts = [&](int event) { return word(2 + std::size_t(event)); };
    const auto ownSets = [&](int event) { return word(25 + std::size_t(event)); };
    struct Case {
        const char* what;
        bool announced;      // the broadcast count moves, else the count of outside sets
        std::uint32_t jump;  // how far ahead
        std::size_t deliveries;
    } cases[] = {
        {"as many broadcasts as a look delivers one by one", true, kMostBroadcastsPerLook,
         kMostBroadcastsPerLook},
        {"one more than that", true, kMostBroadcastsPerLook + 1, 1},
        {"a million", true, 1'000'000, 1},
        {"2^31 - 1", true, 0x7FFFFFFFu, 1},
        // The record's own sets stepped back look like sets made by writers outside.
        {"a million sets from outside", false, 1'000'000, 1},
        {"2^31 - 1 sets from outside", false, 0x7FFFFFFFu, 1},
    };
    for (const Case& c : cases) {
        BroadcastScanner scanner(signals());
        cells_.CountCallback(+1);
        if (c.announced)
            broadcasts(kSpeedEvent).fetch_add(c.jump);
        else
            ownSets(kSpeedEvent).fetch_sub(c.jump);
        EXPECT_EQ(scanner.Scan(cells_.ClientCount(), vl::win::Now()),
                  std::vector<int>(c.deliveries, kSpeedEvent))
            << c.what;
        // Broadcasts after it are heard one by one.
        cells_.WriteLong(kSpeedEvent, 1);
        cells_.WriteLong(kSpeedEvent, 2);
        EXPECT_EQ(scanner.Scan(cells_.ClientCount(), vl::win::Now()),
                  std::vector<int>(2, kSpeedEvent))
            << c.what;
        cells_.CountCallback(-1);
    }
}

TEST_F(Scanner, TheExitEventIsLeftToReceiversOutside) {
    BroadcastScanner scanner(signals());
    signals().Event(kExitEvent).Set();
    EXPECT_TRUE(scanner.Scan(cells_.ClientCount(), vl::win::Now()).empty());
}

}  // namespace
