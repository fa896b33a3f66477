// The speech-server engine end to end: the speech manager, set up as the main program sets it
// up, lists the server's voices and speaks through the plug-in against the test speech server.
#include <gtest/gtest.h>

#include <functional>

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

// A listener that goes on reading from inside an event, as a reader does with its next
// sentence: the next request is made before the handler returns.
class ReadingOnSink final : public com::Object<IqlVTBLSpeechEvents> {
public:
    std::function<void(LONG word, LONG session)> onSpeech;
    HRESULT OnSpeech(LONG lWord, LONG lSession) override {
        if (onSpeech) onSpeech(lWord, lSession);
        return S_OK;
    }
};

TEST_F(SpeechServerService, TheNextSentenceSpokenFromInsideAnEventIsHeardInFull) {
    VL_START_SPEECH_SERVER(server);
    Configure(server->server());
    StartSpeechManager();
    ASSERT_EQ(SelectVoice(u"Streaming Kate"), S_OK);
    const auto reader = com::Make<ReadingOnSink>();
    com::ComPtr<IConnectionPoint> point;
    ASSERT_EQ(manager.As<IConnectionPointContainer>()->FindConnectionPoint(IID_IqlVTBLSpeechEvents,
                                                                           point.put()),
              S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(reader->Identity(), &cookie), S_OK);

    const std::vector<speech::testing::WordSpec> sentence = {
        {u"One "}, {u"two "}, {u"three "}, {u"four."}};
    struct Case {
        const char* why;
        LONG from;  // the event of the first sentence whose handler speaks the next one
        std::vector<LONG> firstWords;
    };
    const Case cases[] = {
        {"the end of the sentence", -1, {0, 1, 2, 3}},
        {"a word, which ends the sentence there", 1, {0, 1}},
    };
    LONG first = 40;
    for (const Case& c : cases) {
        const LONG next = first + 1;
        std::vector<HRESULT> spoken;
        reader->onSpeech = [&](LONG word, LONG session) {
            if (session == first && word == c.from && spoken.empty())
                spoken.push_back(Speak(sentence, next));
        };
        ASSERT_EQ(Speak(sentence, first), S_OK) << c.why;
        ASSERT_TRUE(PumpUntilEnd(next)) << c.why;
        ASSERT_TRUE(PumpUntilEnd(first)) << c.why;
        win::PumpMessagesFor(win::Millis(20));
        EXPECT_EQ(spoken, std::vector<HRESULT>{S_OK}) << c.why;

        // Each session on its own: -2 first, its words in order, -1 last and once.
        const auto of = [&](LONG session) {
            std::vector<std::pair<LONG, LONG>> events;
            for (const auto& event : vtableSink->log.Events())
                if (event.second == session) events.push_back(event);
            return events;
        };
        std::vector<std::pair<LONG, LONG>> firstEvents{{-2, first}};
        for (const LONG word : c.firstWords)
            firstEvents.emplace_back(word, first);
        firstEvents.emplace_back(-1, first);
        EXPECT_EQ(of(first), firstEvents) << c.why;
        EXPECT_EQ(of(next), EventsOf(next, 4)) << c.why;
        first += 2;
    }
    reader->onSpeech = nullptr;
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
}

TEST_F(SpeechServerService, WithoutAServerTheEngineIsLeftOutAndTheOtherVoicesStay) {
    auto closed = vl::testing::HttpServer::Start("127.0.0.1", 0, nullptr);
    Configure(closed->authority());
    closed.reset();
    StartSpeechManager();
    EXPECT_EQ(VoiceNames(), (std::vector<std::u16string>{u"Alice"}));
}

}  // namespace
