/*
 * Tests the speech engine through its eci_ functions, from the built library's exports and
 * registration to voices, dialects, markers, hold, halt and closed handles. Recorder stores what
 * the callback delivers and lets a test wait for a given marker. EciEngineTest closes the
 * instances a test opened through it, and EciEngineManualTest adds a sink whose clock moves only
 * when the test advances it, so marker times can be compared with the audio. A speaking test
 * usually registers the recorder, queues text and markers, speaks, waits for the last marker and
 * then compares the whole list.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/virtual_sink.h"
#include "platform/audio/wav_file.h"
#include "platform/eci/dialects.h"
#include "platform/eci/eci.h"
#include "platform/eci/engine_instance.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"

namespace {

using namespace std::chrono_literals;
using vl::audio::SampleCount;
using vl::audio::VirtualSink;

// What an instance's callback received, with the played clock at each delivery.
struct Heard {
    std::int32_t marker;
    // Stays 0 when the instance is no longer in the table or has no channel.
    SampleCount playedAt;
};

// Callbacks may arrive on another thread than the test's, so heard_ is reached only under mutex_,
// and the readers return copies that later deliveries cannot change.
class Recorder {
public:
    // Registers itself as the instance's callback.
    void Listen(EciHandle engine) {
        // The recorder's own address travels as the user value, so the recorder must outlive every
        // instance that can still call back.
        ASSERT_EQ(eci_set_notify(engine, &Recorder::Callback, reinterpret_cast<intptr_t>(this)), 0);
    }
    bool WaitFor(std::int32_t marker) {
        std::unique_lock lock(mutex_);
        // The predicate searches everything heard so far, so a marker that arrived before the wait
        // began is found too. After 30 seconds without it the result is false, and the test fails
        // instead of hanging.
        return cv_.wait_for(lock, 30s, [&] {
            for (const auto& h : heard_)
                if (h.marker == marker) return true;
            return false;
        });
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        heard_.clear();
        messages.clear();
    }
    std::vector<std::int32_t> Markers() {
        std::lock_guard lock(mutex_);
        std::vector<std::int32_t> out;
        for (const auto& h : heard_)
            out.push_back(h.marker);
        return out;
    }
    std::vector<Heard> All() {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    std::vector<int> messages;
    // Called inside the callback, after the marker is recorded.
    std::function<void(EciHandle, std::int32_t)> onMarker;

private:
    static int Callback(EciHandle engine, int message, std::int32_t parameter, intptr_t user) {
        auto* self = reinterpret_cast<Recorder*>(user);
        // Looking the handle up gives shared ownership, which keeps the channel alive while its
        // clock is read, even if the instance is closed meanwhile.
        const auto instance = vl::eci::FindInstance(engine);
        vl::synth::Channel* channel = instance ? instance->Channel() : nullptr;
        const SampleCount played = channel ? channel->Sink().Played() : 0;
        {
            // The lock ends before onMarker runs, because the handler may close this instance and
            // start another whose callback needs the same mutex.
            std::lock_guard lock(self->mutex_);
            self->messages.push_back(message);
            self->heard_.push_back({parameter, played});
        }
        self->cv_.notify_all();
        if (self->onMarker) self->onMarker(engine, parameter);
        return 1;
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Heard> heard_;
};

// Feeds words as callers do: a marker before each word, a start marker and an end marker.
void Feed(EciHandle engine, const std::vector<const char*>& words, std::int32_t first = 0) {
    eci_add_marker(engine, -2);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Three words with first = 0 give the markers -2, 0, 1, 2, -1; with first = 10 the words
        // get 10, 11, 12. Nothing is spoken until eci_speak_input.
        eci_add_marker(engine, first + static_cast<std::int32_t>(i));
        eci_append_text(engine, words[i]);
    }
    eci_add_marker(engine, -1);
}

class EciEngineTest : public ::testing::Test {
protected:
    // Closing the instances before the recorder goes ensures no callback can reach it after.
    void TearDown() override {
        // A test may have closed some of these handles itself; closing one a second time finds no
        // instance and does nothing.
        for (EciHandle h : opened_)
            eci_engine_close(h);
    }
    EciHandle Open() {
        EciHandle h = eci_engine_open();
        EXPECT_NE(h, nullptr);
        Opened(h);
        return h;
    }
    void Opened(EciHandle h) { opened_.push_back(h); }
    static vl::synth::Channel& ChannelOf(EciHandle h) {
        // The handle must be open and its instance must have a channel, since neither pointer is
        // checked. The reference is good only until the instance is closed.
        return *vl::eci::FindInstance(h)->Channel();
    }

    Recorder rec;

private:
    std::vector<EciHandle> opened_;
};

// An instance whose audio plays only when the test says so.
class EciEngineManualTest : public EciEngineTest {
protected:
    EciHandle OpenManual() {
        // The sink runs at the synthesiser's own sample rate, so sample positions in the sink and
        // in the speech mean the same.
        sink = std::make_shared<VirtualSink>(vl::synth::SpeechService::Instance().SampleRate(),
                                             VirtualSink::Pace::Manual);
        auto instance = vl::eci::EngineInstance::Open(sink);
        EXPECT_NE(instance, nullptr);
        // The handle is taken before the move, which leaves `instance` null. Once in the table,
        // the instance answers to the eci_ functions like one from eci_engine_open.
        const EciHandle h = instance->Handle();
        vl::eci::AddInstance(std::move(instance));
        Opened(h);
        return h;
    }
    // Waits until the input is all in the sink.
    void Synthesised(EciHandle h) { ASSERT_TRUE(ChannelOf(h).WaitForAudio(std::nullopt)); }
    // Plays 20 ms at a time, as a listener hears it, until the instance is silent.
    void PlayOut(EciHandle h) {
        // Waiting for the audio before each step keeps the clock from running ahead of the
        // synthesis. At 22050 samples a second, for example, one step would be 441 samples.
        while (eci_is_speaking(h)) {
            Synthesised(h);
            sink->Advance(static_cast<SampleCount>(sink->SampleRate()) / 50);
        }
    }
    std::shared_ptr<VirtualSink> sink;
};

TEST(EciLibrary, TheBuiltLibraryExportsEveryFunctionByItsName) {
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here, and RTLD_LOCAL
    // keeps the library's symbols from serving other lookups in the test program.
    void* library = dlopen(VL_ECI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    std::set<int> ordinals;
    for (const auto& f : vl::eci::kEngineFunctions) {
        EXPECT_NE(dlsym(library, f.symbol), nullptr) << f.symbol;
        ordinals.insert(f.ordinal);
    }
    EXPECT_EQ(ordinals, (std::set<int>{1, 2, 11, 12, 13, 16, 17, 18, 19, 24, 25, 31, 32}));
    // Nothing of the implementation leaks out beside them.
    EXPECT_EQ(dlsym(library, "_ZN2vl3eci12FindInstanceEP9EciEngine"), nullptr);
    dlclose(library);
}

TEST(EciLibrary, RegisteringInstallsItWhereCallersLookAndUnregisteringRemovesIt) {
    namespace reg = vl::win::registry;
    void* library = dlopen(VL_ECI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Registration = HRESULT (*)();
    auto install = reinterpret_cast<Registration>(dlsym(library, "DllRegisterServer"));
    auto uninstall = reinterpret_cast<Registration>(dlsym(library, "DllUnregisterServer"));
    ASSERT_TRUE(install && uninstall);

    // Besides checking the return value, this clears any earlier registration, so the path read
    // below can only come from install().
    EXPECT_EQ(uninstall(), S_OK);  // nothing to remove is no error
    ASSERT_EQ(install(), S_OK);
    const auto path =
        reg::ReadString(reg::HKEY_LOCAL_MACHINE, vl::eci::kInstallKey, vl::eci::kInstallValue);
    ASSERT_TRUE(path.has_value());
    // The registry holds the path in its Windows form, so it is turned back into a host path and
    // compared as a file, not as text.
    EXPECT_TRUE(std::filesystem::equivalent(vl::win::ToHostPath(*path), VL_ECI_LIBRARY));
    EXPECT_EQ(uninstall(), S_OK);
    EXPECT_FALSE(
        reg::ReadString(reg::HKEY_LOCAL_MACHINE, vl::eci::kInstallKey, vl::eci::kInstallValue));
    dlclose(library);
}

TEST_F(EciEngineTest, OffersEightNamedPresetsAndRefusesOtherVoices) {
    EciHandle h = Open();
    std::set<std::string> names;
    for (int preset = 1; preset <= ECI_PRESET_COUNT; ++preset) {
        char buffer[ECI_VOICE_NAME_SIZE];
        // Filling the buffer first shows that the call writes its own terminator; strlen would
        // otherwise find one left there by chance.
        std::memset(buffer, 'x', sizeof buffer);
        ASSERT_EQ(eci_preset_name(h, preset, buffer), 0);
        EXPECT_GT(std::strlen(buffer), 0u);
        names.insert(buffer);
        EXPECT_EQ(eci_use_preset(h, preset, ECI_ACTIVE_VOICE), 0);
    }
    // A set drops duplicates, so a size of eight means that all the names differ.
    EXPECT_EQ(names.size(), 8u);
    char buffer[ECI_VOICE_NAME_SIZE] = "";
    for (int preset : {0, 9, -1})
        EXPECT_EQ(eci_preset_name(h, preset, buffer), ECI_FAILURE) << preset;
    EXPECT_EQ(eci_use_preset(h, 9, ECI_ACTIVE_VOICE), ECI_FAILURE);
    EXPECT_EQ(eci_use_preset(h, 1, 2), ECI_FAILURE);  // only the active voice takes a copy
}

TEST_F(EciEngineTest, SetsTheDialectsItCanSpeakAndRefusesTheOthers) {
    EciHandle h = Open();
    // Setting a parameter returns the value it had before, so each step of the loop checks that
    // the previous one took effect.
    int current = ECI_DIALECT_AMERICAN_ENGLISH;
    for (int dialect :
         {ECI_DIALECT_BRITISH_ENGLISH, ECI_DIALECT_CASTILIAN_SPANISH, ECI_DIALECT_MEXICAN_SPANISH,
          ECI_DIALECT_STANDARD_FRENCH, ECI_DIALECT_STANDARD_GERMAN, ECI_DIALECT_STANDARD_ITALIAN,
          ECI_DIALECT_BRAZILIAN_PORTUGUESE, ECI_DIALECT_STANDARD_FINNISH,
          ECI_DIALECT_AMERICAN_ENGLISH}) {
        EXPECT_EQ(eci_engine_setting(h, ECI_PARAM_DIALECT, dialect), current)
            << std::hex << dialect;
        current = dialect;
    }
    // Unknown dialects and parameters are refused; the dialect stays as it was.
    for (int dialect : {0x60000, 0, -1})
        EXPECT_EQ(eci_engine_setting(h, ECI_PARAM_DIALECT, dialect), ECI_FAILURE) << dialect;
    EXPECT_EQ(eci_engine_setting(h, 1, 0), ECI_FAILURE);
    // The value returned is still the last dialect accepted, which shows that the refused calls
    // changed nothing.
    EXPECT_EQ(eci_engine_setting(h, ECI_PARAM_DIALECT, ECI_DIALECT_BRITISH_ENGLISH), current);
}

TEST_F(EciEngineTest, CanadianFrenchIsSpokenWithTheFrenchVoice) {
    EciHandle h = Open();
    // The former dialect comes back, so the setting was accepted; the two lines below show that
    // both French dialects map to the same language.
    EXPECT_EQ(eci_engine_setting(h, ECI_PARAM_DIALECT, ECI_DIALECT_CANADIAN_FRENCH),
              ECI_DIALECT_AMERICAN_ENGLISH);
    EXPECT_EQ(vl::eci::DialectLanguage(ECI_DIALECT_CANADIAN_FRENCH), "fr-fr");
    EXPECT_EQ(vl::eci::DialectLanguage(ECI_DIALECT_STANDARD_FRENCH), "fr-fr");
}

TEST_F(EciEngineTest, VoiceSettingsAreKeptWithinRangeAndChangeTheSpeech) {
    EciHandle h = Open();
    // Each call returns the former value: first the default 50, then the 100 just set. The refused
    // volumes -1 and 101 leave the default, so the last volume call still returns 80.
    EXPECT_EQ(eci_voice_setting(h, ECI_ACTIVE_VOICE, ECI_VOICE_SPEED, 100), 50);
    EXPECT_EQ(eci_voice_setting(h, ECI_ACTIVE_VOICE, ECI_VOICE_SPEED, 0), 100);
    for (int value : {-1, 101})
        EXPECT_EQ(eci_voice_setting(h, ECI_ACTIVE_VOICE, ECI_VOICE_VOLUME, value), ECI_FAILURE);
    EXPECT_EQ(eci_voice_setting(h, ECI_ACTIVE_VOICE, 3, 50), ECI_FAILURE);
    EXPECT_EQ(eci_voice_setting(h, 1, ECI_VOICE_PITCH, 50), ECI_FAILURE);
    EXPECT_EQ(eci_voice_setting(h, ECI_ACTIVE_VOICE, ECI_VOICE_VOLUME, 100), 80);

    // The same words take longer at the slowest speed than at the fastest.
    const auto playedLength = [&](int speed) {
        eci_voice_setting(h, ECI_ACTIVE_VOICE, ECI_VOICE_SPEED, speed);
        // Without this, the end marker of the first run would satisfy the wait of the second at
        // once.
        rec.Clear();
        rec.Listen(h);
        vl::synth::Channel* spoken = vl::eci::FindInstance(h)->Channel();
        // The sink's end keeps growing over the instance's life, so each run counts only what it
        // added. Before the first speech there is no channel and the count starts at 0.
        const SampleCount before = spoken ? spoken->Sink().End() : 0;
        Feed(h, {"Speed ", "changes ", "how ", "long ", "this ", "takes."});
        EXPECT_EQ(eci_speak_input(h), 0);
        EXPECT_TRUE(rec.WaitFor(-1));
        // The end is read only once the channel is idle, so the difference covers the whole
        // utterance.
        EXPECT_TRUE(ChannelOf(h).WaitUntilIdle(std::nullopt));
        return ChannelOf(h).Sink().End() - before;
    };
    const SampleCount slow = playedLength(0);
    const SampleCount fast = playedLength(100);
    EXPECT_GT(slow, 2 * fast);
}

TEST_F(EciEngineManualTest, MarkersArriveInOrderWhenTheirAudioHasPlayed) {
    EciHandle h = OpenManual();
    rec.Listen(h);
    Feed(h, {"Zero ", "one ", "two"});
    ASSERT_EQ(eci_speak_input(h), 0);
    EXPECT_EQ(eci_is_speaking(h), 1);
    PlayOut(h);
    ASSERT_TRUE(rec.WaitFor(-1));
    EXPECT_EQ(rec.Markers(), (std::vector<std::int32_t>{-2, 0, 1, 2, -1}));
    EXPECT_EQ(rec.messages, std::vector<int>(5, ECI_MESSAGE_INDEX));
    const auto all = rec.All();
    // Entry 3 is marker 2, set before the third word, because entry 0 is the start marker -2.
    EXPECT_GT(all[3].playedAt, 0u);           // the third word is not told before any audio
    EXPECT_EQ(all[4].playedAt, sink->End());  // the end marker comes when everything has played
}

TEST_F(EciEngineManualTest, HoldKeepsTheSpeechAndItsMarkersUntilReleased) {
    EciHandle h = OpenManual();
    rec.Listen(h);
    Feed(h, {"Held ", "back ", "here."});
    ASSERT_EQ(eci_hold(h, 1), 0);
    ASSERT_EQ(eci_speak_input(h), 0);
    // With all the audio waiting in the sink, the 0 samples played below can only be due to the
    // hold, not to slow synthesis.
    Synthesised(h);
    EXPECT_EQ(sink->AdvanceAll(), 0u);
    EXPECT_EQ(eci_is_speaking(h), 1);
    ASSERT_EQ(eci_hold(h, 0), 0);
    PlayOut(h);
    ASSERT_TRUE(rec.WaitFor(-1));
    EXPECT_EQ(rec.Markers(), (std::vector<std::int32_t>{-2, 0, 1, 2, -1}));
}

TEST_F(EciEngineManualTest, HaltSilencesAtOnceAndNoMarkerOfTheHaltedSpeechFollows) {
    EciHandle h = OpenManual();
    rec.Listen(h);
    Feed(h, {"This ", "sentence ", "is ", "cut ", "off ", "half ", "way ", "through."}, 10);
    ASSERT_EQ(eci_speak_input(h), 0);
    Synthesised(h);
    // Half of the audio not yet played is enough to reach the second word, whose marker is 11
    // because Feed numbers these words from 10.
    sink->Advance((sink->End() - sink->Played()) / 2);
    ASSERT_TRUE(rec.WaitFor(11));
    // Holding just before the halt checks that the halt also lifts the hold; otherwise the speech
    // below would never play out.
    eci_hold(h, 1);
    ASSERT_EQ(eci_halt(h), 0);
    EXPECT_EQ(eci_is_speaking(h), 0);
    EXPECT_EQ(sink->End(), sink->Played());  // its audio is gone

    // The instance speaks on, no longer held; the halted speech's end marker never comes.
    eci_add_marker(h, 100);
    eci_append_text(h, "Next.");
    eci_add_marker(h, 101);
    ASSERT_EQ(eci_speak_input(h), 0);
    PlayOut(h);
    ASSERT_TRUE(rec.WaitFor(101));
    const auto markers = rec.Markers();
    EXPECT_EQ(std::count(markers.begin(), markers.end(), -1), 0);
    // Only the last two entries are compared, since how many word markers came before the halt
    // depends on where half of the audio falls.
    EXPECT_EQ(std::vector<std::int32_t>(markers.end() - 2, markers.end()),
              (std::vector<std::int32_t>{100, 101}));
}

TEST_F(EciEngineTest, AnInstanceTakesItsAudioDeviceOnlyWhenItFirstSpeaks) {
    // Into a WAV file: an instance that is only made ready leaves no file behind.
    const auto path = vl::win::Machine::Root() / "eci.wav";
    // The device is chosen when an instance first speaks, so the variable must stay set until
    // eci_speak_input has returned.
    setenv("VOCALINE_AUDIO_DEVICE", ("wav:" + path.string()).c_str(), 1);
    EciHandle idle = Open();
    EciHandle h = Open();
    EXPECT_FALSE(std::filesystem::exists(path));
    eci_hold(h, 1);  // asked for before the device is open, and kept
    rec.Listen(h);
    Feed(h, {"Into ", "a ", "file."});
    const int spoken = eci_speak_input(h);
    // Restored before the result is asserted, so that a failure here does not leave later tests
    // writing to the file.
    setenv("VOCALINE_AUDIO_DEVICE", "virtual", 1);
    ASSERT_EQ(spoken, 0);
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_TRUE(ChannelOf(h).WaitForAudio(std::nullopt));
    // All the audio is ready but none has played, so the hold asked for before there was a channel
    // was passed on to it.
    EXPECT_EQ(ChannelOf(h).Sink().Played(), 0u);
    eci_hold(h, 0);
    ASSERT_TRUE(rec.WaitFor(-1));
    eci_engine_close(idle);
    eci_engine_close(h);  // the file is complete once its instance is gone
    const auto wav = vl::audio::ReadWav(path);
    ASSERT_TRUE(wav.has_value());
    EXPECT_GT(wav->samples.size(), 22050u / 2);
}

TEST_F(EciEngineTest, ACallbackMayCloseItsInstanceAndSpeakOnANewOne) {
    // What a caller does at the end of one request: the next one runs on a fresh instance.
    EciHandle first = Open();
    EciHandle second = nullptr;
    rec.onMarker = [&](EciHandle engine, std::int32_t marker) {
        // Marker 1 precedes the second word. The new instance's markers 7 and 8 come through this
        // same handler and return here, so the exchange happens once.
        if (marker != 1) return;
        eci_engine_close(engine);
        EXPECT_EQ(eci_is_speaking(engine), 0);  // the handle is no longer valid
        second = Open();
        rec.Listen(second);
        eci_add_marker(second, 7);
        eci_append_text(second, "Again.");
        eci_add_marker(second, 8);
        eci_speak_input(second);
    };
    rec.Listen(first);
    Feed(first, {"One ", "two ", "three ", "four."});
    ASSERT_EQ(eci_speak_input(first), 0);
    ASSERT_TRUE(rec.WaitFor(8));
    // Markers 2, 3 and -1 of the first instance are missing because it was closed inside the
    // callback for marker 1.
    EXPECT_EQ(rec.Markers(), (std::vector<std::int32_t>{-2, 0, 1, 7, 8}));
}

TEST_F(EciEngineTest, MarkersWithoutTextAndEmptyWordsAreStillReported) {
    EciHandle h = Open();
    rec.Listen(h);
    eci_add_marker(h, -2);
    eci_add_marker(h, 0);
    // Null text counts as empty: the call succeeds and adds nothing between the markers.
    EXPECT_EQ(eci_append_text(h, nullptr), 0);
    eci_add_marker(h, -1);
    ASSERT_EQ(eci_speak_input(h), 0);
    ASSERT_TRUE(rec.WaitFor(-1));
    EXPECT_EQ(rec.Markers(), (std::vector<std::int32_t>{-2, 0, -1}));
}

TEST_F(EciEngineTest, UnknownHandlesFailWithoutHarm) {
    // Opened without the fixture's Open, because the test closes the handle itself and needs it to
    // be stale.
    EciHandle h = eci_engine_open();
    ASSERT_NE(h, nullptr);
    eci_engine_close(h);
    char buffer[ECI_VOICE_NAME_SIZE] = "";
    for (EciHandle stale : {static_cast<EciHandle>(nullptr), h}) {
        EXPECT_EQ(eci_engine_setting(stale, ECI_PARAM_DIALECT, ECI_DIALECT_BRITISH_ENGLISH),
                  ECI_FAILURE);
        EXPECT_EQ(eci_use_preset(stale, 1, 0), ECI_FAILURE);
        EXPECT_EQ(eci_preset_name(stale, 1, buffer), ECI_FAILURE);
        EXPECT_EQ(eci_voice_setting(stale, 0, ECI_VOICE_SPEED, 50), ECI_FAILURE);
        EXPECT_EQ(eci_append_text(stale, "x"), ECI_FAILURE);
        EXPECT_EQ(eci_add_marker(stale, 1), ECI_FAILURE);
        EXPECT_EQ(eci_speak_input(stale), ECI_FAILURE);
        EXPECT_EQ(eci_halt(stale), ECI_FAILURE);
        // This one answers 0 rather than ECI_FAILURE, so a caller that polls until speech ends
        // also stops on a closed handle.
        EXPECT_EQ(eci_is_speaking(stale), 0);
        EXPECT_EQ(eci_hold(stale, 1), ECI_FAILURE);
        EXPECT_EQ(eci_set_notify(stale, nullptr, 0), ECI_FAILURE);
        eci_engine_close(stale);
    }
}

}  // namespace
