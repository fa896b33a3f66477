// The ECI engine library as the plug-in uses it: its functions, resolved at run time from the
// library that the machine has installed (platform/eci/eci.h says where that is recorded).
#pragma once

#include "platform/base/hresult.h"
#include "platform/eci/eci.h"

namespace vl::speech {

struct EciEngine {
    // Each function by its role; the comment gives its ordinal.
    decltype(&eci_engine_open) open = nullptr;            // 1
    decltype(&eci_engine_close) close = nullptr;          // 2
    decltype(&eci_engine_setting) setting = nullptr;      // 11
    decltype(&eci_use_preset) usePreset = nullptr;        // 12
    decltype(&eci_preset_name) presetName = nullptr;      // 13
    decltype(&eci_voice_setting) voiceSetting = nullptr;  // 16
    decltype(&eci_append_text) appendText = nullptr;      // 17
    decltype(&eci_add_marker) addMarker = nullptr;        // 18
    decltype(&eci_speak_input) speakInput = nullptr;      // 19
    decltype(&eci_halt) halt = nullptr;                   // 24
    decltype(&eci_is_speaking) isSpeaking = nullptr;      // 25
    decltype(&eci_hold) hold = nullptr;                   // 31
    decltype(&eci_set_notify) setNotify = nullptr;        // 32

    // Loads the installed engine (the library stays loaded for the rest of the process, as its
    // instances' threads may still be running its code). The platform's "module not found" when
    // the engine is not installed or its file is missing or does not load, "procedure not found"
    // when it lacks one of the functions.
    static HRESULT Load(EciEngine& engine);
};

}  // namespace vl::speech
