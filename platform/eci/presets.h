// The engine's eight preset voices: a name, a synthesiser variant and the voice's own settings.
#pragma once

#include <optional>

namespace vl::eci {

// What a voice sounds like; parameters are the engine's 0..100.
struct VoiceSettings {
    const char* variant = "";  // a synthesiser variant id; empty = the language's own voice
    int pitch = 50;
    int speed = 50;
    int volume = 80;
};

struct Preset {
    const char* name;
    VoiceSettings settings;
};

// Preset 1..8; nullopt for any other number.
std::optional<Preset> FindPreset(int number);

}  // namespace vl::eci
