// libs: RunScenario_core qlSapi5Plugin_core vl_sapi vl_synth vl_audio vl_com espeak-ng
// The speech manager with the SAPI 5 engine plug-in, on a machine set up as the run scenario sets
// one up: time from Speak to the first audio sample of its text written, side by side with
// libespeak-ng called directly on the same text (goal: a ratio under 1.2), and the lag between each
// word's audio position and its word event on the real-time null device (goal: under 10 ms). Every
// wait is on a condition of the speech service (a request's audio in its sink, an end event), never
// on an expected amount of audio: libespeak-ng's audio of one text varies in length from call to
// call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/speech_timing.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/sapi/voice.h"
#include "platform/win/machine.h"
#include "speech/plugins/qlSapi5Plugin/Sapi5Markup.h"
#include "tools/RunScenario/MachineSetup.h"
#include "tools/RunScenario/ReadAloud.h"
#include "tools/RunScenario/RunScenarioConfig.h"
#include "tools/RunScenario/SpeechSession.h"

namespace {

using namespace vl::bench;
using vl::audio::SampleCount;

constexpr const char16_t* kVoiceShown = u"American English";  // the speech manager's name of kVoice
// What the plug-in puts before the words for that voice's safevoices.ini values (50, 100, 50).
constexpr const char16_t* kProsody =
    u"<pitch absmiddle=\"0\"/><volume level=\"100\"/><rate speed=\"0\"/>";

// A machine of its own, set up as the run scenario sets one up, with COM on this thread.
struct Machine {
    Machine() {
        std::string error;
        ok = vl::run::SetUpMachine(vl::run::DefaultMachineSetup(), &error);
        if (!ok) message = error;
    }
    vl::win::ScopedMachineRoot root;
    vl::com::ScopedApartment apartment;
    bool ok = false;
    std::string message;
};

// Every voice the speech manager's engine makes from now on speaks into a new Sink, kept in
// `slot`.
template <class Sink>
void UseSinks(std::shared_ptr<Sink>& slot) {
    vl::sapi::SetSinkMaker([&slot](int rate) {
        slot = std::make_shared<Sink>(rate);
        return slot;
    });
}

// Stops and lets the engine finish what it was stopped in, so the direct call finds the library
// idle.
void Settle(vl::run::SpeechSession& session, long& number) {
    session.Stop();
    session.Speak(std::vector<std::u16string>{}, ++number);
    session.WaitForEnd(number, std::nullopt);
}

void BM_FirstAudioSpeechManagerVersusDirect(benchmark::State& state) {
    Machine machine;
    if (!machine.ok) {
        state.SkipWithError(machine.message.c_str());
        return;
    }
    std::shared_ptr<FirstWriteSink> sink;
    UseSinks(sink);
    std::string error;
    auto session = vl::run::SpeechSession::Open(vl::run::DataFolder(), kVoiceShown, {}, &error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto words = vl::run::SplitWords(vl::text::FromUtf8(kText));
    vl::com::Variant array;
    vl::run::SpeechSession::MakeWords(words, array);
    long number = 0;
    Settle(*session, number);  // loads the voice, as the direct calls below expect it loaded

    std::vector<double> viaManager, direct;
    for (auto _ : state) {
        // The caller's records are made before it speaks, as the main program makes them.
        vl::com::ComPtr<IqlSpeechSettings> settings;
        vl::run::SpeechSession::MakeSettings(settings);
        sink->Expect();
        const auto start = Clock::now();
        session->Speak(array, ++number, settings.get());
        while (!sink->written)
            std::this_thread::yield();
        viaManager.push_back(std::chrono::duration<double, std::micro>(sink->at - start).count());
        Settle(*session, number);
        direct.push_back(DirectFirstAudioMicros());
    }
    session.reset();
    vl::sapi::SetSinkMaker(nullptr);
    const double m = Median(viaManager), d = Median(direct);
    state.counters["manager_us"] = m;
    state.counters["direct_us"] = d;
    state.counters["ratio"] = d > 0 ? m / d : 0;
}
BENCHMARK(BM_FirstAudioSpeechManagerVersusDirect)->Iterations(200)->Unit(benchmark::kMicrosecond);

// A voice of the layer with kVoice, speaking into a device played by hand.
std::unique_ptr<vl::sapi::Voice> VoiceOnManualSink() {
    auto sink = std::make_shared<vl::audio::VirtualSink>(
        vl::synth::SpeechService::Instance().SampleRate(), vl::audio::VirtualSink::Pace::Manual);
    auto voice = vl::sapi::Voice::Create(sink);
    for (const auto& token : vl::sapi::EnumerateTokens())
        if (token.voiceName == kVoice) voice->SetVoice(token);
    return voice;
}

// Where each word's audio begins: the plug-in's text for the words, spoken by a voice of the layer
// into a device played by hand. Answers the positions of the bookmarks and the audio's length.
std::vector<SampleCount> WordPositions(const std::vector<std::u16string>& words, long session,
                                       SampleCount& total) {
    auto voice = VoiceOnManualSink();
    std::u16string text = kProsody + vl::speech::FormatBookmark(session, -2);
    for (long i = 0; i < static_cast<long>(words.size()); ++i)
        text += vl::speech::FormatBookmark(session, i) + vl::speech::EscapeWord(words[i]);
    text += vl::speech::FormatBookmark(session, -1);
    voice->SetInterest(vl::sapi::SPFEI_ALL_TTS_EVENTS, vl::sapi::SPFEI_ALL_TTS_EVENTS);
    voice->Speak(text, vl::sapi::SPF_ASYNC);
    voice->WaitForAudio(std::nullopt);
    auto& sink = static_cast<vl::audio::VirtualSink&>(voice->Sink());
    total = sink.End();
    sink.AdvanceAll();
    voice->WaitUntilDone(std::nullopt);
    std::vector<SampleCount> positions;
    for (const auto& e : voice->GetEvents(1000))
        if (e.id == vl::sapi::SPEI_TTS_BOOKMARK) positions.push_back(e.position);
    return positions;
}

// Returns once the speech service has synthesised every request made before the call: its one
// worker serves requests in the order they were made, so a request made now is synthesised
// after them, and its audio being in its sink is the condition to wait for.
void WaitForEarlierSynthesis() {
    auto marker = VoiceOnManualSink();
    marker->Speak(u"", vl::sapi::SPF_ASYNC);
    marker->WaitForAudio(std::nullopt);
}

// The real-time device, held paused while a request is queued: the speech manager's every Speak
// begins with a stop, and a stop resumes the sink (so that what comes next is heard); the hold
// pauses it again at once, before the new request's first audio arrives.
class HeldNullSink : public TimedNullSink {
public:
    using TimedNullSink::TimedNullSink;
    void Hold() {
        held_ = true;
        Pause();
    }
    void Release() {
        held_ = false;
        Resume();
    }

protected:
    void Changed() override {
        if (held_ && !IsPaused()) Pause();
        TimedNullSink::Changed();
    }

private:
    std::atomic<bool> held_{false};
};

// libespeak-ng does not always make the same audio of the same text: about one utterance in
// fifteen comes out some 220 samples longer. The positions of one synthesis describe another
// only when their lengths agree to this many samples.
constexpr SampleCount kSameAudio = 32;
constexpr int kPairings = 20;

void BM_WordEventLagOnRealTimeNullDevice(benchmark::State& state) {
    Machine machine;
    if (!machine.ok) {
        state.SkipWithError(machine.message.c_str());
        return;
    }
    std::shared_ptr<HeldNullSink> sink;
    UseSinks(sink);
    std::mutex mutex;
    std::vector<std::pair<Clock::time_point, long>> arrivals;
    std::string error;
    auto session = vl::run::SpeechSession::Open(
        vl::run::DataFolder(), kVoiceShown,
        [&](long word, long) {
            std::lock_guard lock(mutex);
            arrivals.emplace_back(Clock::now(), word);
        },
        &error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto words = vl::run::SplitWords(vl::text::FromUtf8(kText));
    const double rate = vl::synth::SpeechService::Instance().SampleRate();
    std::vector<double> lags;
    long number = 0;
    long unlike = 0;  // pairs of syntheses that were not the same audio
    for (auto _ : state) {
        // All audio is queued before playing starts, so that slow synthesis on a busy machine is
        // not counted as lag: what is measured is the event path alone. Where each word is due
        // comes from another synthesis of the same text, taken again with the speech until the
        // two are the same audio.
        std::vector<SampleCount> positions;
        bool same = false;
        for (int pairing = 0; pairing < kPairings && !same; ++pairing) {
            SampleCount total = 0;
            positions = WordPositions(words, number + 1, total);
            sink->Hold();
            sink->Expect();
            session->Speak(words, ++number);
            WaitForEarlierSynthesis();
            const SampleCount spoken = sink->End() - sink->Played();  // nothing of it played
            same = spoken + kSameAudio >= total && total + kSameAudio >= spoken;
            if (!same) {
                ++unlike;
                session->Stop();  // ends the session's speech with its end event
                sink->Release();
                session->WaitForEnd(number, std::nullopt);
            }
        }
        if (!same) {
            state.SkipWithError("the synthesiser never made the same audio twice");
            break;
        }
        {
            std::lock_guard lock(mutex);
            arrivals.clear();
        }
        sink->Release();
        session->WaitForEnd(number, std::nullopt);
        std::lock_guard lock(mutex);
        if (arrivals.size() != positions.size()) {
            state.SkipWithError("the events do not match the words");
            break;
        }
        for (std::size_t i = 0; i < arrivals.size(); ++i) {
            const auto due = sink->at + std::chrono::duration<double>(positions[i] / rate);
            lags.push_back(
                std::chrono::duration<double, std::milli>(arrivals[i].first - due).count());
        }
    }
    session.reset();
    vl::sapi::SetSinkMaker(nullptr);
    state.counters["lag_median_ms"] = Median(lags);
    state.counters["lag_p99_ms"] = Percentile(lags, 0.99);
    state.counters["events"] = static_cast<double>(lags.size());
    state.counters["unlike_syntheses"] = static_cast<double>(unlike);
}
BENCHMARK(BM_WordEventLagOnRealTimeNullDevice)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
