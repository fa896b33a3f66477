// The ECI engine end to end: the speech manager, set up as the main program sets it up, speaks
// through the plug-in and the real engine library, beside the speech test engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/com/creation.h"
#include "platform/win/message_queue.h"
#include "speech/plugins/qlECIPlugin/tests/EventRecorder.h"
#include "tests/speech_test_engine/SpeechServiceTest.h"

namespace {

using namespace vl;
using speech::testing::SpeechServiceTest;
using speech::testing::WordSpec;
using Events = std::vector<std::pair<LONG, LONG>>;

// Words enough to speak for a long while.
std::vector<WordSpec> LongText() {
    std::vector<WordSpec> words;
    for (int i = 0; i < 60; ++i)
        for (const char16_t* word : {u"This ", u"sentence ", u"goes ", u"on. "})
            words.push_back({word});
    return words;
}

// The events of `session`, in the order they came.
Events Of(const Events& all, LONG session) {
    Events events;
    std::copy_if(all.begin(), all.end(), std::back_inserter(events),
                 [&](const auto& e) { return e.second == session; });
    return events;
}

class EciSpeechService : public SpeechServiceTest {
protected:
    void SetUp() override {
        SpeechServiceTest::SetUp();
        ASSERT_EQ(com::RegisterServer(QL_ECI_PLUGIN_MODULE), S_OK);
        // Two of the engine's presets, one without word events.
        WriteDataFile(u"safevoices.ini",
                      {"Test Alice, 1, 1, 10, 90, 5", "Adult Male, 4, 1, 50, 80, 50",
                       "Adult Female, 5, 0, 50, 80, 50"});
    }
    // Installs the engine library as its registration does.
    static void InstallEngine() { ASSERT_EQ(com::RegisterServer(VL_ECI_LIBRARY), S_OK); }

    void Start() {
        StartSpeechManager();
        recorder.Connect(manager.get());
    }

    test::EventRecorder<_IqlSpeechManagerEvents> recorder;
};

TEST_F(EciSpeechService, ThreeWordsReportTheStartEachWordAndTheEnd) {
    InstallEngine();
    Start();
    // In the order the engines' registry entries were written: the test engines' first.
    EXPECT_EQ(VoiceNames(),
              (std::vector<std::u16string>{u"Alice", u"Adult Male", u"Adult Female"}));
    ASSERT_EQ(SelectVoice(u"Adult Male"), S_OK);
    ASSERT_EQ(Speak({{u"One "}, {u"two "}, {u"three."}}, 5), S_OK);
    ASSERT_TRUE(recorder.WaitFor({-1, 5}));
    ASSERT_TRUE(dispatchSink->log.WaitForEnd(5));
    EXPECT_EQ(recorder.Vtable(), EventsOf(5, 3));
    EXPECT_EQ(recorder.Dispatch(), EventsOf(5, 3));
    EXPECT_EQ(vtableSink->log.Events(), EventsOf(5, 3));
    // Events come on the engine's own thread.
    for (const auto thread : vtableSink->log.Threads())
        EXPECT_NE(thread, win::CurrentThreadId());
}

TEST_F(EciSpeechService, WithoutBookmarksOnlyTheStartAndTheEndAreReported) {
    InstallEngine();
    Start();
    ASSERT_EQ(SelectVoice(u"Adult Female"), S_OK);
    ASSERT_EQ(Speak({{u"One "}, {u"two "}, {u"three."}}, 6), S_OK);
    ASSERT_TRUE(recorder.WaitFor({-1, 6}));
    EXPECT_EQ(recorder.Vtable(), (Events{{-2, 6}, {-1, 6}}));
}

TEST_F(EciSpeechService, ASecondRequestEndsTheFirstSessionWithItsEndEventFirst) {
    InstallEngine();
    Start();
    ASSERT_EQ(SelectVoice(u"Adult Male"), S_OK);
    // The first request is held once it has started, so it is still speaking when the next
    // request comes.
    recorder.OnEvent([&](test::WordEvent e) {
        if (e == test::WordEvent{-2, 1}) speech->Pause();
    });
    ASSERT_EQ(Speak(LongText(), 1), S_OK);
    ASSERT_TRUE(recorder.WaitFor({-2, 1}));
    ASSERT_EQ(Speak({{u"Next "}, {u"one."}}, 2), S_OK);
    ASSERT_TRUE(recorder.WaitFor({-1, 2}));

    const Events all = recorder.Vtable();
    const auto end = std::find(all.begin(), all.end(), test::WordEvent{-1, 1});
    const auto start = std::find(all.begin(), all.end(), test::WordEvent{-2, 2});
    ASSERT_NE(end, all.end());
    EXPECT_LT(end, start);
    EXPECT_EQ(Of(all, 1).back(), (test::WordEvent{-1, 1}));
    EXPECT_EQ(std::count(all.begin(), all.end(), test::WordEvent{-1, 1}), 1);
    EXPECT_EQ(Of(all, 2), EventsOf(2, 2));
}

TEST_F(EciSpeechService, StopEndsTheSessionAtOnceAndNothingOfItFollows) {
    InstallEngine();
    Start();
    ASSERT_EQ(SelectVoice(u"Adult Male"), S_OK);
    recorder.OnEvent([&](test::WordEvent e) {
        if (e == test::WordEvent{1, 3}) speech->Pause();
    });
    ASSERT_EQ(Speak(LongText(), 3), S_OK);
    ASSERT_TRUE(recorder.WaitFor({1, 3}));
    ASSERT_EQ(speech->Stop(), S_OK);
    const Events stopped = recorder.Vtable();
    EXPECT_EQ(stopped.back(), (test::WordEvent{-1, 3}));

    // A later request is heard in full and nothing of the stopped one comes in between: its
    // engine instance is gone, and the next one starts afresh, not held.
    ASSERT_EQ(Speak({{u"Done."}}, 4), S_OK);
    ASSERT_TRUE(recorder.WaitFor({-1, 4}));
    const Events all = recorder.Vtable();
    EXPECT_EQ(Of(all, 3), stopped);
    EXPECT_EQ(Of(all, 4), EventsOf(4, 1));
}

// Canadian French has no voice of its own: the engine speaks it with the French voice.
TEST_F(EciSpeechService, ACanadianFrenchLocaleIsSpoken) {
    InstallEngine();
    WriteDataFile(u"lang.ini", {"[locale]", "locale=fr-ca"});
    Start();
    ASSERT_EQ(SelectVoice(u"Adult Male"), S_OK);
    ASSERT_EQ(Speak({{u"Bonjour "}, {u"Montreal."}}, 8), S_OK);
    ASSERT_TRUE(recorder.WaitFor({-1, 8}));
    EXPECT_EQ(recorder.Vtable(), EventsOf(8, 2));
}

TEST_F(EciSpeechService, WithoutTheEngineLibraryThePluginIsLeftOutAndTheOtherEnginesWork) {
    Start();
    EXPECT_EQ(VoiceNames(), (std::vector<std::u16string>{u"Alice"}));
    EXPECT_EQ(SelectVoice(u"Adult Male"), E_INVALIDARG);
    ASSERT_EQ(SelectVoice(u"Alice"), S_OK);
    ASSERT_EQ(Speak({{u"still "}, {u"here"}}, 9), S_OK);
    ASSERT_TRUE(recorder.WaitFor({-1, 9}));
    EXPECT_EQ(recorder.Vtable(), EventsOf(9, 2));
}

}  // namespace
