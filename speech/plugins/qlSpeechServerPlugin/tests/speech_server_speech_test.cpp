// The speech-server engine end to end: the speech manager, set up as the main program sets it
// up, lists the server's voices and speaks through the plug-in against the test speech server.
#include <gtest/gtest.h>

#include "platform/win/message_queue.h"
#include "speech/plugins/qlSpeechServerPlugin/tests/ServerTestSupport.h"
#include "tests/speech_test_engine/SpeechServiceTest.h"

namespace {

using namespace vl;
using speech::testing::SpeechServiceTest;

class SpeechServerService : public SpeechServiceTest {
protected:
    void SetUp() override {
        SpeechServiceTest::SetUp();
        ASSERT_EQ(com::RegisterServer(QL_SPEECH_SERVER_PLUGIN_MODULE), S_OK);
    }
    void Configure(const std::string& server) {
        WriteDataFile(u"config.ini",
                      {"[config]", "pronchars=abcdefghijklmnopqrstuvwxyz",
                       "speechserver1=" + server, "voicetimeout=2", "speechtimeout=6"});
        WriteDataFile(u"safevoices.ini",
                      {"Test Alice, 1, 1, 10, 90, 5", "Streaming Kate, 7, 1, 50, 100, 50"});
    }
    // The speech-server engine's events reach this thread while it pumps.
    bool PumpUntilEnd(LONG session) {
        return win::PumpUntil(
            [&] {
                for (const auto& [word, s] : vtableSink->log.Events())
                    if (word == -1 && s == session) return true;
                return false;
            },
            win::DeadlineAfter(win::Millis(20'000)));
    }
};

TEST_F(SpeechServerService, TheServersVoicesAreListedAndATextIsSpokenWordByWord) {
    VL_START_SPEECH_SERVER(server);
    Configure(server->server());
    StartSpeechManager();
    // In the order the engines' registry entries were written: the test engines' first.
    EXPECT_EQ(VoiceNames(), (std::vector<std::u16string>{u"Alice", u"Streaming Kate"}));
    ASSERT_EQ(SelectVoice(u"Streaming Kate"), S_OK);
    ASSERT_EQ(Speak({{u"Reading "}, {u"from "}, {u"the "}, {u"server."}}, 21), S_OK);
    ASSERT_TRUE(PumpUntilEnd(21));
    EXPECT_EQ(vtableSink->log.Events(), EventsOf(21, 4));
    EXPECT_EQ(dispatchSink->log.Events(), EventsOf(21, 4));
    // Every event came on this thread, the plug-in's apartment.
    for (const auto thread : vtableSink->log.Threads())
        EXPECT_EQ(thread, win::CurrentThreadId());
    const auto speeches = server->Speeches();
    ASSERT_EQ(speeches.size(), 1u);
    EXPECT_EQ(speeches[0].voice, "Kate");
    EXPECT_EQ(speeches[0].speed, "50");
}

TEST_F(SpeechServerService, WithoutAServerTheEngineIsLeftOutAndTheOtherVoicesStay) {
    auto closed = vl::testing::HttpServer::Start("127.0.0.1", 0, nullptr);
    Configure(closed->authority());
    closed.reset();
    StartSpeechManager();
    EXPECT_EQ(VoiceNames(), (std::vector<std::u16string>{u"Alice"}));
}

}  // namespace
