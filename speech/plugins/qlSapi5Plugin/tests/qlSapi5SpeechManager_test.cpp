// The SAPI 5 engine plug-in, created by its ProgID from its registered module, speaking through
// this machine's voices into a device that the test plays by hand.
#include "speech/plugins/qlSapi5Plugin/qlSapi5SpeechManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/audio/virtual_sink.h"
#include "platform/base/guid.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/safearray.h"
#include "platform/sapi/tokens.h"
#include "platform/win/message_queue.h"
#include "platform/win/registry.h"
#include "speech/common/SpeechPlugins.h"
#include "speech/common/tests/VoiceRecords.h"

namespace {

using namespace vl::com;
using namespace std::chrono_literals;
using vl::audio::SampleCount;
using vl::audio::VirtualSink;
namespace reg = vl::win::registry;

// A device the test plays by hand that keeps what it plays, and where the engine placed the
// events of its audio.
class RecordingSink : public VirtualSink {
public:
    explicit RecordingSink(int rate) : VirtualSink(rate, Pace::Manual) {}
    std::vector<std::int16_t> played;

    std::vector<SampleCount> Asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }

protected:
    void Output(std::span<const std::int16_t> samples) override {
        played.insert(played.end(), samples.begin(), samples.end());
    }
    void NotificationAsked(SampleCount position) override {
        std::lock_guard lock(mutex_);
        asked_.push_back(position);
    }

private:
    std::mutex mutex_;
    std::vector<SampleCount> asked_;
};

struct Event {
    LONG word;
    LONG session;
    SampleCount playedAt;  // the played clock when the event arrived
};

// Hears the engine's events on its IqlVTBLSpeechEvents point.
class Listener final : public Object<IqlVTBLSpeechEvents> {
public:
    explicit Listener(std::function<SampleCount()> played) : played_(std::move(played)) {}
    HRESULT OnSpeech(LONG word, LONG session) override {
        {
            std::lock_guard lock(mutex_);
            heard_.push_back({word, session, played_()});
        }
        if (during) during(word);
        return S_OK;
    }
    // Runs in each event after it has been recorded (set before speaking).
    std::function<void(LONG word)> during;
    std::vector<Event> Heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    std::vector<LONG> Words() {
        std::vector<LONG> words;
        for (const auto& h : Heard())
            words.push_back(h.word);
        return words;
    }
    bool HasEnd(LONG session) {
        std::lock_guard lock(mutex_);
        for (const auto& h : heard_)
            if (h.word == -1 && h.session == session) return true;
        return false;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        heard_.clear();
    }

private:
    std::function<SampleCount()> played_;
    std::mutex mutex_;
    std::vector<Event> heard_;
};

class Sapi5PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RegisterServer(QL_SPEECH_CONTROL_BASE_MODULE), S_OK);
        ASSERT_EQ(RegisterServer(QL_SAPI5_PLUGIN_MODULE), S_OK);
        std::string error;
        ASSERT_TRUE(vl::sapi::InstallEspeakVoiceTokens(&error)) << error;
        vl::sapi::SetSinkMaker([this](int rate) {
            sink = std::make_shared<RecordingSink>(rate);
            return sink;
        });
        ASSERT_EQ(CoCreate(u"QlSapi5Plugin.qlSapi5SpeechManager", engine), S_OK);
        listener = Make<Listener>([this] { return sink ? sink->Played() : 0; });
        ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(engine->QueryInterface(IID_IConnectionPointContainer, container.put_void()),
                  S_OK);
        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(container->FindConnectionPoint(IID_IqlVTBLSpeechEvents, point.put()), S_OK);
        DWORD cookie = 0;
        ASSERT_EQ(point->Advise(listener->Identity(), &cookie), S_OK);
        ASSERT_EQ(CoCreate(CLSID_qlSpeechSettings, settings), S_OK);
    }
    void TearDown() override {
        if (engine) engine->Uninitialise();
        engine.reset();
        vl::sapi::SetSinkMaker(nullptr);
    }

    ComPtr<IqlVoiceManagerForPlugins> Voices() {
        ComPtr<IqlVoiceManagerForPlugins> voices;
        EXPECT_EQ(engine->QueryInterface(IID_IqlVoiceManagerForPlugins, voices.put_void()), S_OK);
        return voices;
    }

    HRESULT Speak(std::vector<std::u16string> words, LONG session) {
        Variant array(SafeArray::OfStrings(words));
        return engine->Speak(array, session, settings.get());
    }

    // Plays the device 20 ms at a time until the session's end has been heard. The engine
    // writes audio while it is played, so an empty queue may only mean "not yet".
    void PlayUntilEnd(LONG session) {
        PlayUntil([&] { return listener->HasEnd(session); });
    }
    // The same until `done()`; false when it never was.
    bool PlayUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            if (sink->Advance(static_cast<SampleCount>(sink->SampleRate()) / 50) == 0)
                std::this_thread::yield();
        }
        return true;
    }

    ScopedApartment apartment;
    std::shared_ptr<RecordingSink> sink;
    ComPtr<IqlSpeech> engine;
    ComPtr<Listener> listener;
    ComPtr<IqlSpeechSettings> settings;
};

double Rms(const std::vector<std::int16_t>& samples) {
    double energy = 0;
    for (auto s : samples)
        energy += double(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(energy / samples.size());
}

TEST_F(Sapi5PluginTest, RegistersItsClassAndItsEngineEntry) {
    const std::u16string clsid = vl::guid::FormatWide(CLSID_qlSapi5SpeechManager);
    EXPECT_EQ(reg::ReadString(reg::HKEY_LOCAL_MACHINE, vl::speech::kSpeechPluginsKey, u"Sapi5"),
              clsid);
    EXPECT_EQ(reg::ReadString(reg::HKEY_CLASSES_ROOT, u"CLSID\\" + clsid + u"\\InprocServer32",
                              u"ThreadingModel"),
              u"Both");
    EXPECT_EQ(
        reg::ReadString(reg::HKEY_CLASSES_ROOT, u"QlSapi5Plugin.qlSapi5SpeechManager\\CurVer", u""),
        u"QlSapi5Plugin.qlSapi5SpeechManager.1");

    // Exactly the interfaces of the class.
    for (const IID& iid : kqlSapi5SpeechManagerInterfaces) {
        ComPtr<IUnknown> found;
        EXPECT_EQ(engine->QueryInterface(iid, found.put_void()), S_OK) << vl::guid::Format(iid);
    }
    for (const IID* iid : {&IID_IqlVoiceManager, &IID_IqlVTBLSpeechEvents, &IID_IConnectionPoint,
                           &IID_IqlVoice, &IID__IqlSapi5SpeechManagerEvents}) {
        ComPtr<IUnknown> found;
        EXPECT_EQ(engine->QueryInterface(*iid, found.put_void()), E_NOINTERFACE);
    }
    ComPtr<ISupportErrorInfo> errorInfo;
    ASSERT_EQ(engine->QueryInterface(IID_ISupportErrorInfo, errorInfo.put_void()), S_OK);
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IqlSapi5SpeechManager), S_OK);
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IqlSpeech), S_FALSE);
}

TEST_F(Sapi5PluginTest, ListsEveryVoiceTokenAsAVoiceRecord) {
    ASSERT_EQ(engine->Initialise(), S_OK);
    Variant list;
    ASSERT_EQ(Voices()->get_Voices(&list), S_OK);
    ASSERT_EQ(list.vt, VT_ARRAY | VT_DISPATCH);
    const auto records = vl::speech::testing::VoiceRecordsOf(list);
    const auto tokens = vl::sapi::EnumerateTokens();
    ASSERT_EQ(records.size(), tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(records[i].name, tokens[i].description);
        EXPECT_EQ(records[i].type, u"qlSapi5");
        EXPECT_EQ(records[i].id, -1);
        EXPECT_EQ(records[i].savesToMp3, VARIANT_FALSE);
    }
    EXPECT_EQ(Voices()->get_Voices(nullptr), E_POINTER);
}

TEST_F(Sapi5PluginTest, ThreeWordsGiveStartEachWordAndEndEachNoEarlierThanItsAudio) {
    ASSERT_EQ(engine->Initialise(), S_OK);
    ASSERT_EQ(Voices()->put_Voice(Bstr(u"eSpeak English (America)").get()), S_OK);
    ASSERT_EQ(Speak({u"One", u"two", u"three."}, 7), S_OK);
    PlayUntilEnd(7);
    const auto heard = listener->Heard();
    ASSERT_EQ(listener->Words(), (std::vector<LONG>{-2, 0, 1, 2, -1}));
    for (const auto& h : heard)
        EXPECT_EQ(h.session, 7);
    EXPECT_EQ(heard.back().playedAt, sink->End());  // the end comes with the end of the audio

    // Where this very synthesis placed each event in its audio (another synthesis of the same
    // text is no measure: the synthesiser's output varies with what it spoke before). The voice
    // asks the device for its stream's start, then for each of the plugin's bookmarks in order
    // (and then for the stream's end, which may still be on its way: the plugin's end is its last
    // bookmark).
    const auto asked = sink->Asked();
    ASSERT_GE(asked.size(), heard.size() + 1);
    for (std::size_t i = 0; i < heard.size(); ++i)
        EXPECT_GE(heard[i].playedAt, asked[i + 1]) << "event " << i << " before its audio";
    EXPECT_GT(asked[4], asked[2] + sink->SampleRate() / 4);  // words take time
}

TEST_F(Sapi5PluginTest, StopFiresTheEndOnceAndNothingOfThatSpeechAfterIt) {
    ASSERT_EQ(engine->Initialise(), S_OK);
    ASSERT_EQ(Speak({u"Alpha", u"bravo", u"charlie", u"delta", u"echo", u"foxtrot"}, 3), S_OK);
    EXPECT_EQ(engine->Stop(), S_OK);
    EXPECT_EQ(engine->Stop(), S_OK);  // nothing speaks any more: no second end
    const auto words = listener->Words();
    EXPECT_EQ(words.back(), -1);
    EXPECT_EQ(std::count(words.begin(), words.end(), -1), 1);

    // A new request while speaking ends the old one first; once the new one has been heard in
    // full, a stale event of the old one would have come before it.
    listener->Clear();
    ASSERT_EQ(Speak({u"Alpha", u"bravo", u"charlie", u"delta"}, 4), S_OK);
    ASSERT_EQ(Speak({u"Next"}, 5), S_OK);
    PlayUntilEnd(5);
    std::vector<std::pair<LONG, LONG>> events;
    for (const auto& h : listener->Heard())
        events.emplace_back(h.session, h.word);
    ASSERT_GE(events.size(), 4u);
    const std::vector<std::pair<LONG, LONG>> tail(events.end() - 4, events.end());
    EXPECT_EQ(tail, (std::vector<std::pair<LONG, LONG>>{{4, -1}, {5, -2}, {5, 0}, {5, -1}}));
    EXPECT_EQ(std::count(events.begin(), events.end(), std::pair<LONG, LONG>{4, -1}), 1);
}

TEST_F(Sapi5PluginTest, PageWordsAreSpokenAsTextNeverAsMarkup) {
    ASSERT_EQ(engine->Initialise(), S_OK);
    ASSERT_EQ(Speak({u"<volume level=\"0\"/>", u"Tom & Jerry", u"<bookmark mark=\"001:999\"/>",
                     u"a<b", u"done"},
                    1),
              S_OK);
    PlayUntilEnd(1);
    EXPECT_EQ(listener->Words(), (std::vector<LONG>{-2, 0, 1, 2, 3, 4, -1}));
    EXPECT_GT(Rms(sink->played), 300.0);  // not silenced by a page's volume element
}

TEST_F(Sapi5PluginTest, WithoutBookmarksTheRequestStillReportsItsStartAndEnd) {
    ASSERT_EQ(engine->Initialise(), S_OK);
    settings->put_BookmarksEnabled(VARIANT_FALSE);
    ASSERT_EQ(Speak({u"No", u"word", u"events"}, 9), S_OK);
    PlayUntilEnd(9);
    EXPECT_EQ(listener->Words(), (std::vector<LONG>{-2, -1}));
    const auto before = sink->played.size();
    settings->put_BookmarksEnabled(VARIANT_TRUE);
    ASSERT_EQ(Speak({u"No word events"}, 10), S_OK);
    PlayUntilEnd(10);
    // Words joined by blanks sound as the same words joined in one text.
    EXPECT_NEAR(double(sink->played.size() - before), double(before), 0.1 * before);
}

TEST_F(Sapi5PluginTest, ARejectedRequestReportsItsFailureAndLeavesNothingSpeaking) {
    ASSERT_EQ(engine->Initialise(), S_OK);
    // A token of an engine this machine cannot run.
    reg::WriteString(reg::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\Other",
                     u"", u"Other engine's voice");
    ASSERT_EQ(Voices()->put_Voice(Bstr(u"Other engine's voice").get()), S_OK);
    EXPECT_EQ(Speak({u"Hello"}, 2), E_FAIL);
    EXPECT_EQ(engine->Stop(), S_OK);
    EXPECT_TRUE(listener->Words().empty());  // nothing began, so nothing ends

    ASSERT_EQ(Voices()->put_Voice(Bstr(u"eSpeak English (America)").get()), S_OK);
    ASSERT_EQ(Speak({u"Hello"}, 3), S_OK);
    PlayUntilEnd(3);
    EXPECT_EQ(listener->Words(), (std::vector<LONG>{-2, 0, -1}));
}

TEST_F(Sapi5PluginTest, PauseTogglesAndStopAfterPauseLeavesLaterSpeechAudible) {
    ASSERT_EQ(engine->Initialise(), S_OK);
    EXPECT_EQ(engine->Pause(), S_OK);  // idle: nothing happens
    ASSERT_EQ(Speak({u"Held", u"back"}, 1), S_OK);
    ASSERT_TRUE(sink);
    EXPECT_FALSE(sink->IsPaused());
    engine->Pause();
    EXPECT_TRUE(sink->IsPaused());
    engine->Pause();
    EXPECT_FALSE(sink->IsPaused());

    engine->Pause();
    engine->Stop();
    EXPECT_FALSE(sink->IsPaused());
    listener->Clear();
    ASSERT_EQ(Speak({u"Heard"}, 2), S_OK);
    PlayUntilEnd(2);
    EXPECT_EQ(listener->Words(), (std::vector<LONG>{-2, 0, -1}));
}

TEST_F(Sapi5PluginTest, RefusesWhatItCannotSpeak) {
    Variant words(SafeArray::OfStrings({u"x"}));
    EXPECT_EQ(engine->Speak(words, 1, settings.get()), E_FAIL);  // not initialised: no voice
    ASSERT_EQ(engine->Initialise(), S_OK);
    EXPECT_EQ(engine->Speak(words, 1, nullptr), E_INVALIDARG);
    EXPECT_EQ(engine->Speak(Variant(LONG(5)), 1, settings.get()), E_FAIL);
    ASSERT_EQ(Speak({u"Speaking", u"now"}, 1), S_OK);
    settings->put_SaveToMp3(VARIANT_TRUE);
    EXPECT_EQ(engine->Speak(words, 2, settings.get()), E_FAIL);  // and the speech stops
    EXPECT_EQ(listener->Words().back(), -1);

    EXPECT_EQ(Voices()->put_Voice(Bstr(u"").get()), S_OK);
    EXPECT_EQ(Voices()->put_Voice(nullptr), S_OK);
    EXPECT_EQ(Voices()->put_Voice(Bstr(u"eSpeak english (america)").get()), E_FAIL);
}

TEST_F(Sapi5PluginTest, NoEventAfterUninitialise) {
    ASSERT_EQ(engine->Initialise(), S_OK);
    ASSERT_EQ(Speak({u"Quiet"}, 1), S_OK);
    ASSERT_EQ(engine->Uninitialise(), S_OK);
    // Whatever was due is dropped, the end included. Nothing has been played, so only an event
    // whose audio begins at the very start may have been heard (the start, and the first word
    // where the synthesiser places it there), and it came before anything was played.
    sink->AdvanceAll();
    EXPECT_EQ(engine->Stop(), S_OK);
    for (const auto& h : listener->Heard()) {
        EXPECT_NE(h.word, -1);
        EXPECT_EQ(h.playedAt, 0) << "word " << h.word << " reported after Uninitialise";
    }
}

// An event held open at its end waits on the thread that uninitialises: Uninitialise serves it,
// returns only once it has returned, and no event comes after.
TEST_F(Sapi5PluginTest, UninitialiseWaitsForTheEventBeingFiredAndNothingComesAfter) {
    ASSERT_EQ(engine->Initialise(), S_OK);
    const vl::win::ThreadId self = vl::win::CurrentThreadId();
    vl::win::EnsureMessageQueue();
    std::atomic<bool> entered{false}, uninitialising{false}, hopped{false}, served{false},
        returned{false};
    listener->during = [&](LONG word) {
        if (word != 0) return;
        entered = true;
        vl::win::InvokeOnThread(self, [&] {
            hopped = true;
            served = uninitialising.load();
        });
        returned = true;
    };
    ASSERT_EQ(Speak({u"Held", u"open"}, 1), S_OK);
    ASSERT_TRUE(PlayUntil([&] { return entered.load(); })) << "the first word was never heard";
    uninitialising = true;
    ASSERT_EQ(engine->Uninitialise(), S_OK);
    EXPECT_TRUE(returned);
    EXPECT_TRUE(served);
    // Had Uninitialise returned early, the event would still wait for this thread.
    vl::win::PumpUntil([&] { return hopped.load(); }, vl::win::DeadlineAfter(30s));
    const auto heard = listener->Words();
    sink->AdvanceAll();
    EXPECT_EQ(engine->Stop(), S_OK);
    EXPECT_EQ(listener->Words(), heard);
    EXPECT_EQ(heard, (std::vector<LONG>{-2, 0}));
}

// Uninitialised from inside its own event, the engine returns at once (it cannot wait for the
// event it is in), and nothing comes after that event.
TEST_F(Sapi5PluginTest, UninitialiseFromInsideAnEventReturnsAndEndsTheEvents) {
    ASSERT_EQ(engine->Initialise(), S_OK);
    std::atomic<bool> uninitialised{false};
    listener->during = [&](LONG word) {
        if (word != 0) return;
        EXPECT_EQ(engine->Uninitialise(), S_OK);
        uninitialised = true;
    };
    ASSERT_EQ(Speak({u"Ended", u"here"}, 1), S_OK);
    ASSERT_TRUE(PlayUntil([&] { return uninitialised.load(); }));
    sink->AdvanceAll();
    EXPECT_EQ(engine->Stop(), S_OK);
    EXPECT_EQ(listener->Words(), (std::vector<LONG>{-2, 0}));
}

// The prosody elements from the values the plug-in manager passes on (0..100, -1 = leave out).
TEST(Sapi5ProsodyPrefix, ScalesAndLeavesOutAsTheValuesSay) {
    auto engine = Make<vl::speech::qlSapi5SpeechManager>();
    EXPECT_EQ(engine->BuildProsodyPrefix(),
              u"<pitch absmiddle=\"0\"/><volume level=\"80\"/><rate speed=\"0\"/>");
    struct Case {
        LONG speed, pitch, volume;
        const char16_t* prefix;
    };
    for (const Case& c : {
             Case{100, 0, 100,
                  u"<pitch absmiddle=\"-10\"/><volume level=\"100\"/><rate speed=\"10\"/>"},
             Case{52, 54, 150,
                  u"<pitch absmiddle=\"0\"/><volume level=\"100\"/><rate speed=\"0\"/>"},
             Case{-7, 200, 0,
                  u"<pitch absmiddle=\"10\"/><volume level=\"0\"/><rate speed=\"-10\"/>"},
             // -1 leaves the volume out, but stands for itself as a rate and a pitch.
             Case{-1, -1, -1, u"<pitch absmiddle=\"-1\"/><rate speed=\"-1\"/>"},
         }) {
        EXPECT_EQ(engine->put_Speed(c.speed), S_OK);
        EXPECT_EQ(engine->put_Pitch(c.pitch), S_OK);
        EXPECT_EQ(engine->put_Volume(c.volume), S_OK);
        EXPECT_EQ(engine->BuildProsodyPrefix(), c.prefix) << c.speed;
    }
}

}  // namespace
