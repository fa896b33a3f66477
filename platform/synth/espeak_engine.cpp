#include "platform/synth/espeak_engine.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>

namespace vl::synth::espeak {
namespace {

// Audio arrives in buffers of this many milliseconds: small enough that the first sound comes
// soon and a stop takes effect within one buffer.
constexpr int kBufferMs = 20;

thread_local const ChunkFn* tCurrentChunk = nullptr;
thread_local bool tStopped = false;
// A voice was loaded since the prosody was last set: its first setting sets every value.
bool gVoiceLoaded = true;

int OnSynth(short* wav, int count, espeak_EVENT* events) {
    if (!tCurrentChunk || tStopped) return 1;
    std::vector<WordStart> words;
    for (auto* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_WORD)
            words.push_back({e->text_position, static_cast<std::uint64_t>(std::max(e->sample, 0))});
    }
    const std::span<const std::int16_t> audio(reinterpret_cast<const std::int16_t*>(wav),
                                              wav ? static_cast<std::size_t>(count) : 0);
    if (!(*tCurrentChunk)(audio, words)) tStopped = true;
    return tStopped ? 1 : 0;
}

Gender GenderOf(unsigned char g) {
    return g == 1 ? Gender::Male : g == 2 ? Gender::Female : Gender::Unknown;
}

}  // namespace

int Initialize(std::string* error) {
    const int rate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kBufferMs, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        if (error) *error = "libespeak-ng could not start (is espeak-ng-data installed?)";
        return 0;
    }
    return rate;
}

std::vector<VoiceInfo> ListVoices() {
    std::vector<VoiceInfo> voices;
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (; list && *list; ++list) {
        const espeak_VOICE& v = **list;
        // languages: a priority byte, then the language, for each language of the voice.
        const std::string language = v.languages && v.languages[0] ? v.languages + 1 : "";
        voices.push_back(
            {v.name ? v.name : "", v.identifier ? v.identifier : "", language, GenderOf(v.gender)});
    }
    return voices;
}

std::vector<VariantInfo> ListVariants() {
    std::vector<VariantInfo> variants;
    espeak_VOICE spec{};
    spec.languages = "variant";
    const espeak_VOICE** list = espeak_ListVoices(&spec);
    for (; list && *list; ++list) {
        const espeak_VOICE& v = **list;
        std::string id = v.identifier ? v.identifier : "";
        if (id.rfind("!v/", 0) == 0) id.erase(0, 3);
        variants.push_back({id, v.name ? v.name : "", GenderOf(v.gender)});
    }
    return variants;
}

bool SetVoice(const std::string& name) {
    gVoiceLoaded = true;
    return espeak_SetVoiceByName(name.c_str()) == EE_OK;
}

namespace {

// Otherwise only a value that differs is set: every setting has the library work its timing or
// voice out again, time that comes before the first sound of the next text. The value in force
// is asked of the library, since a test or benchmark may have set it directly meanwhile.
void SetParameter(espeak_PARAMETER parameter, int value) {
    if (gVoiceLoaded || espeak_GetParameter(parameter, 1) != value)
        espeak_SetParameter(parameter, value, 0);
}

}  // namespace

void SetProsody(const Prosody& p) {
    SetParameter(espeakRATE, std::clamp(p.rate, 80, 450));
    SetParameter(espeakPITCH, std::clamp(p.pitch, 0, 100));
    SetParameter(espeakVOLUME, std::clamp(p.volume, 0, 200));
    gVoiceLoaded = false;
}

bool Synthesize(const std::string& utf8, const ChunkFn& chunk) {
    // Set every time: a benchmark or test may have called the library directly meanwhile.
    espeak_SetSynthCallback(OnSynth);
    tCurrentChunk = &chunk;
    tStopped = false;
    const espeak_ERROR result = espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, nullptr);
    tCurrentChunk = nullptr;
    return result == EE_OK && !tStopped;
}

}  // namespace vl::synth::espeak
