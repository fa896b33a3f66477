#include "platform/synth/speech_service.h"

#include <espeak-ng/speak_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "platform/audio/null_sink.h"
#include "platform/audio/virtual_sink.h"
#include "platform/audio/wav_file.h"
#include "platform/base/text.h"
#include "platform/win/machine.h"

namespace {

using namespace vl::synth;
using namespace std::chrono_literals;
using vl::audio::SampleCount;
using vl::audio::VirtualSink;

// A segment with a start mark (-2), a mark before every word (0, 1, 2 ...) and an end mark (-1),
// as the engines place them.
Segment Words(std::string_view utf8, Prosody prosody = {}) {
    Segment s{vl::text::FromUtf8(utf8), {}, prosody};
    s.marks.push_back({0, -2});
    std::int64_t word = 0;
    for (std::size_t i = 0; i < s.text.size(); ++i)
        if (s.text[i] != u' ' && (i == 0 || s.text[i - 1] == u' ')) s.marks.push_back({i, word++});
    s.marks.push_back({s.text.size(), -1});
    return s;
}

std::vector<std::int64_t> Tags(const Segment& s) {
    std::vector<std::int64_t> tags;
    for (const auto& m : s.marks)
        tags.push_back(m.tag);
    return tags;
}

// Records what a channel reports, and the played clock at the moment each mark arrives.
class Recorder {
public:
    explicit Recorder(Channel& channel) : channel_(channel) {}
    Listener Listen() {
        return {[this](const MarkEvent& e) {
                    std::lock_guard lock(mutex_);
                    marks.push_back(e);
                    playedAt.push_back(channel_.Sink().Played());
                    cv_.notify_all();
                },
                [this](RequestId id) {
                    std::lock_guard lock(mutex_);
                    done.push_back(id);
                    cv_.notify_all();
                }};
    }
    bool WaitForMarks(std::size_t n) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, 30s, [&] { return marks.size() >= n; });
    }
    std::vector<std::int64_t> TagsOf(RequestId id) {
        std::lock_guard lock(mutex_);
        std::vector<std::int64_t> tags;
        for (const auto& m : marks)
            if (m.request == id) tags.push_back(m.tag);
        return tags;
    }
    std::size_t MarkCount() {
        std::lock_guard lock(mutex_);
        return marks.size();
    }

    std::vector<MarkEvent> marks;
    std::vector<SampleCount> playedAt;
    std::vector<RequestId> done;

private:
    Channel& channel_;
    std::mutex mutex_;
    std::condition_variable cv_;
};

// Where libespeak-ng itself says each word begins, asked directly (the service must be idle):
// (1-based code point in the text, sample from the start of the text's audio), in its order.
std::vector<std::pair<int, std::uint64_t>> EngineWordStarts(const std::string& voiceIdentifier,
                                                            const std::string& utf8) {
    static std::vector<std::pair<int, std::uint64_t>>* starts = nullptr;
    std::vector<std::pair<int, std::uint64_t>> found;
    starts = &found;
    espeak_SetVoiceByName(voiceIdentifier.c_str());
    const Prosody defaults;  // what the service sets for a segment without prosody of its own
    espeak_SetParameter(espeakRATE, defaults.rate, 0);
    espeak_SetParameter(espeakPITCH, defaults.pitch, 0);
    espeak_SetParameter(espeakVOLUME, defaults.volume, 0);
    espeak_SetSynthCallback([](short*, int, espeak_EVENT* events) {
        for (auto* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e)
            if (e->type == espeakEVENT_WORD)
                starts->emplace_back(e->text_position, std::uint64_t(std::max(e->sample, 0)));
        return 0;
    });
    espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 nullptr);
    starts = nullptr;
    return found;
}

class SpeechServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.Available()) << service.Error();
        rate = service.SampleRate();
    }
    std::unique_ptr<Channel> ManualChannel() {
        manual = std::make_shared<VirtualSink>(rate, VirtualSink::Pace::Manual);
        return service.OpenChannel(manual);
    }
    // Plays the manual sink 20 ms at a time until the channel is idle.
    void PlayOut(Channel& channel) {
        while (channel.Speaking()) {
            ASSERT_TRUE(channel.WaitForAudio(std::nullopt));
            manual->Advance(static_cast<SampleCount>(rate) / 50);
        }
        ASSERT_TRUE(channel.WaitUntilIdle(vl::win::Now() + 30s));
    }

    SpeechService& service = SpeechService::Instance();
    int rate = 0;
    std::shared_ptr<VirtualSink> manual;
};

TEST_F(SpeechServiceTest, OffersStableEnglishVoicesAndRefusesUnknownOnes) {
    for (const char* name : {"English (America)", "English (Great Britain)", "English (Scotland)"})
        EXPECT_NE(FindVoice(service.Voices(), name), nullptr) << name;
    ASSERT_NE(FindVoice(service.Voices(), "en-us"), nullptr);
    EXPECT_EQ(FindVoice(service.Voices(), "en-us")->name, "English (America)");
    EXPECT_NE(FindVariant(service.Variants(), "f3"), nullptr);
    EXPECT_EQ(service.SampleRate(), 22050);

    auto channel = service.OpenChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->Sink().DeviceName(), "virtual");
    EXPECT_EQ(channel->Speak({"No such voice", "", {Words("Hello")}}, {}), 0u);
    EXPECT_EQ(channel->Speak({"en-us", "nosuch", {Words("Hello")}}, {}), 0u);
    EXPECT_FALSE(channel->Speaking());
    // A sink at another rate cannot serve the service.
    EXPECT_EQ(service.OpenChannel(std::make_shared<VirtualSink>(8000)), nullptr);
}

TEST_F(SpeechServiceTest, MarksArriveInOrderEachNoEarlierThanItsAudio) {
    auto channel = ManualChannel();
    Recorder rec(*channel);
    const Segment words = Words("The quick brown fox jumps over the lazy dog.");
    const RequestId id = channel->Speak({"en-us", "", {words}}, rec.Listen());
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(channel->Speaking());
    ASSERT_TRUE(channel->WaitForAudio(std::nullopt));
    ASSERT_TRUE(channel->WaitUntilIdle(vl::win::Now() + 50ms) == false);  // nothing played yet
    PlayOut(*channel);

    EXPECT_EQ(rec.TagsOf(id), Tags(words));
    EXPECT_EQ(rec.done, std::vector<RequestId>{id});
    EXPECT_FALSE(channel->Speaking());
    for (std::size_t i = 0; i < rec.marks.size(); ++i) {
        EXPECT_GE(rec.playedAt[i], rec.marks[i].position) << "mark " << i;
        if (i > 0) {
            EXPECT_GE(rec.marks[i].position, rec.marks[i - 1].position);
        }
    }
    // Words are heard one after another, and the end mark comes with the end of the audio.
    for (std::size_t i = 2; i + 1 < rec.marks.size(); ++i)
        EXPECT_GT(rec.marks[i].position, rec.marks[i - 1].position) << "word " << i - 1;
    EXPECT_EQ(rec.marks.back().position, manual->End());
}

TEST_F(SpeechServiceTest, EachWordsEventComesNoEarlierThanTheEngineSaysTheWordBegins) {
    // Accented letters, an emoji (two UTF-16 units, one code point) and a number that speaks as
    // several words: UTF-16 offsets, code points and the synthesiser's words all differ.
    const std::string text = "The na\u00efve caf\u00e9 \U0001F600 serves pie 3.5 km away.";
    const Segment words = Words(text);
    auto channel = ManualChannel();
    Recorder rec(*channel);
    const RequestId id = channel->Speak({"en-us", "", {words}}, rec.Listen());
    ASSERT_NE(id, 0u);
    PlayOut(*channel);
    ASSERT_EQ(rec.TagsOf(id), Tags(words));

    // The same text, voice and prosody straight through libespeak-ng, now that the service is
    // idle: where the engine itself says each written word begins.
    const auto starts = EngineWordStarts(FindVoice(service.Voices(), "en-us")->identifier, text);
    ASSERT_FALSE(starts.empty());
    const std::u16string utf16 = vl::text::FromUtf8(text);
    const auto codePointOf = [&](std::size_t offset) {  // 1-based, as the engine counts
        int position = 1;
        for (std::size_t i = 0; i < offset; ++i)
            if ((utf16[i] & 0xFC00) != 0xDC00) ++position;
        return position;
    };
    // The synthesiser's word starts move by a few samples from one run to the next.
    const SampleCount jitter = SampleCount(rate) / 500;
    std::vector<SampleCount> wordPositions;  // of the word marks (tags 0, 1, 2 ...), in order
    std::vector<std::size_t> wordOffsets;
    for (std::size_t i = 0; i < rec.marks.size(); ++i) {
        if (rec.marks[i].tag < 0) continue;
        wordPositions.push_back(rec.marks[i].position);
        wordOffsets.push_back(words.marks[rec.marks[i].index].offset);
    }
    for (std::size_t w = 0; w < wordPositions.size(); ++w) {
        const int first = codePointOf(wordOffsets[w]);
        const int end = w + 1 < wordOffsets.size() ? codePointOf(wordOffsets[w + 1])
                                                   : std::numeric_limits<int>::max();
        const auto start = std::find_if(starts.begin(), starts.end(), [&](const auto& s) {
            return s.first >= first && s.first < end;
        });
        const std::string word = vl::text::ToUtf8(utf16.substr(
            wordOffsets[w],
            (w + 1 < wordOffsets.size() ? wordOffsets[w + 1] : utf16.size()) - wordOffsets[w]));
        ASSERT_NE(start, starts.end()) << "the engine reports no word for \"" << word << "\"";
        EXPECT_GE(wordPositions[w] + jitter, start->second) << "\"" << word << "\"";
        if (w > 0) {
            EXPECT_GT(wordPositions[w], wordPositions[w - 1]) << "\"" << word << "\"";
        }
    }
}

TEST_F(SpeechServiceTest, TextThatSpeaksAsMoreOrFewerWordsStillGivesEveryMarkOnce) {
    auto channel = service.OpenChannel();  // plays as fast as written
    Recorder rec(*channel);
    const Segment words = Words(
        "I paid 1234 dollars to Dr. Smith, a well-known co-worker. It rained! Then, 3.5 km "
        "later, e.g. at the U.S.A. border - mid-day; he said \"ok\" ... 2nd of 10,000.");
    const RequestId id = channel->Speak({"en", "", {words}}, rec.Listen());
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(channel->WaitUntilIdle(vl::win::Now() + 30s));
    EXPECT_EQ(rec.TagsOf(id), Tags(words));
    for (std::size_t i = 1; i < rec.marks.size(); ++i)
        EXPECT_GE(rec.marks[i].position, rec.marks[i - 1].position);
}

TEST_F(SpeechServiceTest, SegmentsKeepTheirOwnProsodyAndMarksFollowAcrossThem) {
    auto channel = ManualChannel();
    Recorder rec(*channel);
    const RequestId id = channel->Speak(
        {"en-us",
         "",
         {Words("One two three.", {80, 50, 100}), Words("One two three.", {450, 50, 100})}},
        rec.Listen());
    PlayOut(*channel);
    const auto tags = rec.TagsOf(id);
    ASSERT_EQ(tags.size(), 10u);
    EXPECT_EQ(rec.marks[5].segment, 1u);
    EXPECT_EQ(rec.marks[5].index, 0u);
    const SampleCount slow = rec.marks[4].position - rec.marks[0].position;
    const SampleCount fast = rec.marks[9].position - rec.marks[5].position;
    EXPECT_GT(slow, 2 * fast);
}

TEST_F(SpeechServiceTest, StopInTheMiddleDeliversNothingMoreOfThatRequest) {
    auto channel = ManualChannel();
    Recorder rec(*channel);
    const Segment words = Words("Alpha bravo charlie delta echo foxtrot golf hotel india juliet.");
    const RequestId first = channel->Speak({"en-us", "", {words}}, rec.Listen());
    ASSERT_TRUE(channel->WaitForAudio(std::nullopt));
    manual->Advance((manual->End() - manual->Played()) / 2);
    ASSERT_TRUE(rec.WaitForMarks(4));
    channel->Stop();
    EXPECT_FALSE(channel->Speaking());
    EXPECT_EQ(manual->End(), manual->Played());  // the rest of the audio is gone
    const std::size_t heard = rec.MarkCount();
    EXPECT_LT(heard, words.marks.size());

    // Events of a channel arrive in order, so once a later request has been heard in full, any
    // stale event of the stopped one would have arrived before it.
    const Segment next = Words("Done now.");
    const RequestId second = channel->Speak({"en-us", "", {next}}, rec.Listen());
    PlayOut(*channel);
    EXPECT_EQ(rec.TagsOf(first).size(), heard);
    EXPECT_EQ(rec.TagsOf(second), Tags(next));
    EXPECT_EQ(rec.done, std::vector<RequestId>{second});
}

TEST_F(SpeechServiceTest, StopWhileSynthesisingLeavesNoStaleAudio) {
    auto channel = ManualChannel();
    Recorder rec(*channel);
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "This sentence is one of many in a long text. ";
    channel->Speak({"en-us", "", {Words(longText)}}, rec.Listen());
    channel->Stop();
    const RequestId next = channel->Speak({"en-us", "", {Words("Hi.")}}, rec.Listen());
    ASSERT_TRUE(channel->WaitForAudio(std::nullopt));
    // Only the short request's audio is queued: well under two seconds, not the long text's minute.
    EXPECT_LT(manual->End() - manual->Played(), 2u * rate);
    PlayOut(*channel);
    EXPECT_EQ(rec.TagsOf(next), (std::vector<std::int64_t>{-2, 0, -1}));
}

TEST_F(SpeechServiceTest, PauseHoldsThePlayedClockAndTheMarks) {
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    auto sink = std::make_shared<vl::audio::NullSink>(rate);
    auto channel = service.OpenChannel(sink);
    Recorder rec(*channel);
    const Segment words = Words("Pause holds the played clock and with it every mark.");
    channel->Pause();
    const RequestId id = channel->Speak({"en-us", "", {words}}, rec.Listen());
    ASSERT_TRUE(channel->WaitForAudio(std::nullopt));
    EXPECT_TRUE(channel->IsPaused());
    vl::win::Sleep(10s);  // virtual time passes; nothing plays
    EXPECT_EQ(sink->Played(), 0u);
    EXPECT_EQ(rec.MarkCount(), 0u);
    EXPECT_TRUE(channel->Speaking());
    channel->Resume();
    ASSERT_TRUE(channel->WaitUntilIdle(std::nullopt));
    EXPECT_EQ(rec.TagsOf(id), Tags(words));
}

TEST_F(SpeechServiceTest, StopEndsAPauseSoTheNextRequestIsHeard) {
    auto channel = service.OpenChannel();
    Recorder rec(*channel);
    channel->Pause();
    channel->Speak({"en-us", "", {Words("Held back.")}}, rec.Listen());
    channel->Stop();
    EXPECT_FALSE(channel->IsPaused());
    const RequestId id = channel->Speak({"en-us", "", {Words("Heard.")}}, rec.Listen());
    ASSERT_TRUE(channel->WaitUntilIdle(vl::win::Now() + 30s));
    EXPECT_EQ(rec.TagsOf(id), (std::vector<std::int64_t>{-2, 0, -1}));
}

TEST_F(SpeechServiceTest, ListenersMaySpeakAndStopFromTheirEvents) {
    auto channel = service.OpenChannel();
    std::vector<std::int64_t> tags;
    RequestId chained = 0;
    Listener second{[&](const MarkEvent& e) { tags.push_back(100 + e.tag); }, {}};
    Listener first{[&](const MarkEvent& e) {
                       tags.push_back(e.tag);
                       if (e.tag != 1) return;
                       channel->Stop();  // from its own event: nothing more of this request
                       chained = channel->Speak({"en-us", "", {Words("Next one.")}}, second);
                   },
                   {}};
    channel->Speak({"en-us", "", {Words("Zero one two three four.")}}, first);
    ASSERT_TRUE(channel->WaitUntilIdle(vl::win::Now() + 30s));
    EXPECT_NE(chained, 0u);
    EXPECT_EQ(tags, (std::vector<std::int64_t>{-2, 0, 1, 98, 100, 101, 99}));
}

TEST_F(SpeechServiceTest, WavDeviceHoldsRealSpeechOfPlausibleLength) {
    const auto path = vl::win::Machine::Root() / "speech.wav";
    std::string error;
    auto channel = service.OpenChannel("wav:" + path.string(), &error);
    ASSERT_NE(channel, nullptr) << error;
    // Ten words at 175 words a minute: about three and a half seconds.
    channel->Speak({"en-us", "", {Words("This is a short test of the speech service today.")}}, {});
    ASSERT_TRUE(channel->WaitUntilIdle(vl::win::Now() + 30s));
    const auto wav = vl::audio::ReadWav(path);
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->sampleRate, rate);
    const double seconds = static_cast<double>(wav->samples.size()) / rate;
    EXPECT_GT(seconds, 2.0);
    EXPECT_LT(seconds, 6.0);
    double energy = 0;
    for (auto s : wav->samples)
        energy += double(s) * s;
    EXPECT_GT(std::sqrt(energy / wav->samples.size()), 500.0);  // speech, not silence
}

}  // namespace
