#include "platform/sapi/voice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "platform/audio/virtual_sink.h"
#include "platform/win/registry.h"

namespace {

using namespace vl::sapi;
using namespace std::chrono_literals;
using vl::audio::SampleCount;
using vl::audio::VirtualSink;

// A device the test advances by hand that keeps what it plays.
class RecordingSink : public VirtualSink {
public:
    RecordingSink(int rate, Pace pace) : VirtualSink(rate, pace) {}
    std::vector<std::int16_t> played;

protected:
    void Output(std::span<const std::int16_t> samples) override {
        played.insert(played.end(), samples.begin(), samples.end());
    }
};

struct Heard {
    Event event;
    SampleCount playedAt;  // the played clock when the event arrived
};

class VoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(InstallEspeakVoiceTokens(&error)) << error;
        rate = vl::synth::SpeechService::Instance().SampleRate();
    }

    std::unique_ptr<Voice> Open(VirtualSink::Pace pace = VirtualSink::Pace::Manual) {
        sink = std::make_shared<RecordingSink>(rate, pace);
        std::string error;
        auto voice = Voice::Create(sink, &error);
        EXPECT_NE(voice, nullptr) << error;
        return voice;
    }

    // Fetches events one at a time from the notification callback, as a plug-in does.
    void Listen(Voice& voice) {
        voice.SetNotifyCallback([this, &voice] {
            for (;;) {
                auto events = voice.GetEvents(1);
                if (events.empty()) break;
                heard.push_back({events[0], sink->Played()});
            }
        });
    }

    // Plays the manual device 20 ms at a time until everything is spoken and reported.
    void PlayOut(Voice& voice) {
        ASSERT_TRUE(voice.WaitForAudio(std::nullopt));
        while (sink->Queued() > 0)
            sink->Advance(static_cast<SampleCount>(rate) / 50);
        ASSERT_TRUE(voice.WaitUntilDone(vl::win::Now() + 30s));
    }

    std::vector<std::pair<EventId, std::u16string>> HeardIds() const {
        std::vector<std::pair<EventId, std::u16string>> out;
        for (const auto& h : heard)
            out.emplace_back(h.event.id, h.event.bookmark);
        return out;
    }

    VoiceToken Token(std::u16string_view description) {
        for (auto& t : EnumerateTokens())
            if (t.description == description) return t;
        ADD_FAILURE() << "no such token";
        return {};
    }

    int rate = 0;
    std::shared_ptr<RecordingSink> sink;
    std::vector<Heard> heard;
};

TEST_F(VoiceTest, BookmarksArriveInOrderAndNoEarlierThanTheirAudio) {
    auto voice = Open();
    ASSERT_EQ(voice->SetInterest(SPFEI_ALL_TTS_EVENTS, SPFEI_ALL_TTS_EVENTS), S_OK);
    Listen(*voice);
    std::uint64_t stream = 0;
    ASSERT_EQ(voice->Speak(u"<bookmark mark=\"b0\"/>One<bookmark mark=\"b1\"/>two"
                           u"<bookmark mark=\"b2\"/>three.<bookmark mark=\"end\"/>",
                           SPF_ASYNC, &stream),
              S_OK);
    EXPECT_EQ(stream, 1u);
    ASSERT_TRUE(voice->WaitForAudio(std::nullopt));
    for (const auto& h : heard)  // nothing played: only what stands at the very start is heard
        EXPECT_EQ(h.event.position, 0u);
    PlayOut(*voice);

    const std::vector<std::pair<EventId, std::u16string>> expected = {
        {SPEI_START_INPUT_STREAM, u""}, {SPEI_TTS_BOOKMARK, u"b0"},  {SPEI_TTS_BOOKMARK, u"b1"},
        {SPEI_TTS_BOOKMARK, u"b2"},     {SPEI_TTS_BOOKMARK, u"end"}, {SPEI_END_INPUT_STREAM, u""}};
    EXPECT_EQ(HeardIds(), expected);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].event.streamNumber, stream);
        EXPECT_GE(heard[i].playedAt, heard[i].event.position) << i;
    }
    // Each word is heard after the one before it.
    EXPECT_LT(heard[1].event.position, heard[2].event.position);
    EXPECT_LT(heard[2].event.position, heard[3].event.position);
    EXPECT_EQ(heard[4].event.position, sink->End());
}

TEST_F(VoiceTest, InterestChoosesWhatNotifiesAndWhatIsQueued) {
    auto voice = Open(VirtualSink::Pace::AsWritten);
    int notified = 0;
    voice->SetNotifyCallback([&] { ++notified; });
    // By default only the end of each stream.
    voice->Speak(u"<bookmark mark=\"a\"/>Hi", SPF_ASYNC);
    ASSERT_TRUE(voice->WaitUntilDone(vl::win::Now() + 30s));
    auto events = voice->GetEvents(10);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, SPEI_END_INPUT_STREAM);
    EXPECT_EQ(notified, 1);

    // Bookmarks notify but are not queued.
    const auto bookmark = SPFEI(SPEI_TTS_BOOKMARK);
    ASSERT_EQ(voice->SetInterest(bookmark | SPFEI_FLAGCHECK, SPFEI_FLAGCHECK), S_OK);
    voice->Speak(u"<bookmark mark=\"a\"/>Hi<bookmark mark=\"b\"/>", SPF_ASYNC);
    ASSERT_TRUE(voice->WaitUntilDone(vl::win::Now() + 30s));
    EXPECT_EQ(notified, 3);
    EXPECT_TRUE(voice->GetEvents(10).empty());
    EXPECT_EQ(voice->SetInterest(bookmark, bookmark | SPFEI(SPEI_END_INPUT_STREAM)), E_INVALIDARG);
}

TEST_F(VoiceTest, PurgeDropsTheOldSpeechAndItsUnfetchedEvents) {
    auto voice = Open();
    voice->SetInterest(SPFEI_ALL_TTS_EVENTS, SPFEI_ALL_TTS_EVENTS);
    std::u16string longText;
    for (int i = 0; i < 8; ++i)
        longText += u"<bookmark mark=\"old\"/>word";
    voice->Speak(longText, SPF_ASYNC);
    ASSERT_TRUE(voice->WaitForAudio(std::nullopt));
    sink->Advance(sink->Queued() / 2);  // some events of the old stream now wait to be fetched
    ASSERT_TRUE(voice->WaitUntilDone(vl::win::Now()) == false);

    std::uint64_t stream = 0;
    ASSERT_EQ(
        voice->Speak(u"<bookmark mark=\"new\"/>Next.", SPF_ASYNC | SPF_PURGEBEFORESPEAK, &stream),
        S_OK);
    EXPECT_EQ(stream, 2u);
    PlayOut(*voice);
    for (const auto& e : voice->GetEvents(100)) {
        EXPECT_EQ(e.streamNumber, 2u);
        EXPECT_NE(e.bookmark, u"old");
    }

    // A purge alone stops: nothing is left to play.
    voice->Speak(longText, SPF_ASYNC);
    ASSERT_TRUE(voice->WaitForAudio(std::nullopt));
    EXPECT_GT(sink->Queued(), 0u);
    ASSERT_EQ(voice->Speak(std::nullopt, SPF_PURGEBEFORESPEAK), S_OK);
    EXPECT_EQ(sink->Queued(), 0u);
    EXPECT_TRUE(voice->GetEvents(100).empty());
    EXPECT_EQ(voice->Speak(std::nullopt, SPF_ASYNC), E_INVALIDARG);
    EXPECT_EQ(voice->Speak(u"x", SPF_IS_XML | SPF_IS_NOT_XML), E_INVALIDARG);
}

TEST_F(VoiceTest, PausesAreCountedAndOutlastAPurge) {
    auto voice = Open(VirtualSink::Pace::AsWritten);
    voice->Pause();
    voice->Pause();
    voice->Speak(u"Held.", SPF_ASYNC);
    ASSERT_TRUE(voice->WaitForAudio(std::nullopt));
    EXPECT_EQ(sink->Played(), 0u);
    voice->Resume();
    EXPECT_TRUE(sink->IsPaused());
    voice->Resume();
    EXPECT_FALSE(sink->IsPaused());
    ASSERT_TRUE(voice->WaitUntilDone(vl::win::Now() + 30s));

    voice->Pause();
    voice->Speak(std::nullopt, SPF_PURGEBEFORESPEAK);
    voice->Speak(u"Still held.", SPF_ASYNC);
    ASSERT_TRUE(voice->WaitForAudio(std::nullopt));
    EXPECT_TRUE(sink->IsPaused());
    EXPECT_GT(sink->Queued(), 0u);
    voice->Resume();
    ASSERT_TRUE(voice->WaitUntilDone(vl::win::Now() + 30s));
    voice->Resume();  // more Resume calls than Pause calls do nothing
    EXPECT_FALSE(sink->IsPaused());
}

TEST_F(VoiceTest, SpeaksWithTheChosenTokenAndFailsWithoutAVoice) {
    auto voice = Open(VirtualSink::Pace::AsWritten);
    EXPECT_EQ(voice->GetVoice().id, EnumerateTokens().front().id);  // the first token by default

    const auto soundOf = [&](const VoiceToken& token) {
        voice->SetVoice(token);
        sink->played.clear();
        EXPECT_EQ(voice->Speak(u"Hello there, how are you?", 0), S_OK);  // returns when spoken
        return sink->played;
    };
    const auto america = soundOf(Token(u"eSpeak English (America)"));
    EXPECT_EQ(voice->GetVoice().description, u"eSpeak English (America)");
    EXPECT_FALSE(america.empty());
    // The synthesiser keeps a little state between texts (some hundredths of a second, whatever
    // this process said before), so the same voice gives nearly, not exactly, the same audio;
    // another voice speaks at a clearly different pace.
    const auto near = [](std::size_t a, std::size_t b, double within) {
        return std::abs(double(a) - double(b)) <= within * double(b);
    };
    EXPECT_FALSE(near(soundOf(Token(u"English (Scotland)")).size(), america.size(), 0.05));
    EXPECT_TRUE(near(soundOf(Token(u"eSpeak English (America)")).size(), america.size(), 0.03));

    // A token of some other engine cannot speak here.
    voice->SetVoice({u"HKEY_LOCAL_MACHINE\\Other", u"Other voice", ""});
    EXPECT_EQ(voice->Speak(u"Hello", SPF_ASYNC | SPF_PURGEBEFORESPEAK), E_FAIL);
    vl::win::registry::DeleteTree(vl::win::registry::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft");
    EXPECT_EQ(Open()->Speak(u"Hello", SPF_ASYNC), E_FAIL);  // no token installed
}

TEST_F(VoiceTest, MarkupChangesRateAndVolume) {
    auto voice = Open(VirtualSink::Pace::AsWritten);
    const auto sound = [&](std::u16string_view text) {
        sink->played.clear();
        voice->Speak(text, SPF_DEFAULT);
        return sink->played;
    };
    const auto rms = [](const std::vector<std::int16_t>& s) {
        double energy = 0;
        for (auto x : s)
            energy += double(x) * x;
        return s.empty() ? 0.0 : std::sqrt(energy / s.size());
    };
    const std::u16string words = u"one two three four five six";
    const auto fast = sound(u"<rate absspeed=\"8\"/>" + words);
    const auto slow = sound(u"<rate absspeed=\"-8\"/>" + words);
    EXPECT_GT(slow.size(), 2 * fast.size());
    const auto normal = sound(words);
    const auto quiet = sound(u"<volume level=\"20\">" + words + u"</volume>");
    EXPECT_GT(rms(normal), 500.0);
    EXPECT_LT(rms(quiet), rms(normal) / 2);
    // Not markup: read as it is written, which takes longer than the words alone.
    sink->played.clear();
    voice->Speak(u"<rate absspeed=\"8\"/>" + words, SPF_IS_NOT_XML);
    EXPECT_GT(sink->played.size(), fast.size());
}

}  // namespace
