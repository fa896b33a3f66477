// The library's C functions: each finds the instance behind its handle (failing on an unknown
// one) and keeps every C++ exception on this side of the boundary.
#include "platform/eci/eci.h"

#include <cstring>
#include <exception>

#include "platform/eci/engine_instance.h"

namespace {

using vl::eci::EngineInstance;
using vl::eci::FindInstance;

template <typename Action>
int WithInstance(EciHandle engine, Action action) {
    try {
        const auto instance = FindInstance(engine);
        return instance ? action(*instance) : ECI_FAILURE;
    } catch (const std::exception&) {
        return ECI_FAILURE;
    }
}

}  // namespace

extern "C" {

EciHandle eci_engine_open(void) {
    try {
        auto instance = EngineInstance::Open();
        if (!instance) return nullptr;
        const EciHandle handle = instance->Handle();
        vl::eci::AddInstance(std::move(instance));
        return handle;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void eci_engine_close(EciHandle engine) {
    try {
        const auto instance = vl::eci::TakeInstance(engine);
        // Halting here, on the caller's thread, is what guarantees that no callback of the
        // instance runs once this returns; the instance itself may outlive the call briefly when
        // its own callback closed it.
        if (instance) instance->Halt();
    } catch (const std::exception&) {
    }
}

int eci_engine_setting(EciHandle engine, int parameter, int value) {
    return WithInstance(engine,
                        [&](EngineInstance& e) { return e.SetEngineParameter(parameter, value); });
}

int eci_use_preset(EciHandle engine, int preset, int target) {
    return WithInstance(engine, [&](EngineInstance& e) { return e.UsePreset(preset, target); });
}

int eci_preset_name(EciHandle engine, int preset, char* buffer) {
    return WithInstance(engine, [&](EngineInstance&) {
        const auto found = vl::eci::FindPreset(preset);
        if (!found || !buffer) return ECI_FAILURE;
        std::strncpy(buffer, found->name, ECI_VOICE_NAME_SIZE - 1);
        buffer[ECI_VOICE_NAME_SIZE - 1] = '\0';
        return 0;
    });
}

int eci_voice_setting(EciHandle engine, int voice, int parameter, int value) {
    return WithInstance(
        engine, [&](EngineInstance& e) { return e.SetVoiceParameter(voice, parameter, value); });
}

int eci_append_text(EciHandle engine, const char* text) {
    return WithInstance(engine, [&](EngineInstance& e) {
        if (text) e.AppendText(text);
        return 0;
    });
}

int eci_add_marker(EciHandle engine, int32_t value) {
    return WithInstance(engine, [&](EngineInstance& e) {
        e.AddMarker(value);
        return 0;
    });
}

int eci_speak_input(EciHandle engine) {
    return WithInstance(engine, [](EngineInstance& e) { return e.SpeakInput(); });
}

int eci_halt(EciHandle engine) {
    return WithInstance(engine, [](EngineInstance& e) {
        e.Halt();
        return 0;
    });
}

int eci_is_speaking(EciHandle engine) {
    const int speaking =
        WithInstance(engine, [](EngineInstance& e) { return e.Speaking() ? 1 : 0; });
    return speaking == 1 ? 1 : 0;
}

int eci_hold(EciHandle engine, int on) {
    return WithInstance(engine, [&](EngineInstance& e) {
        e.Hold(on != 0);
        return 0;
    });
}

int eci_set_notify(EciHandle engine, EciCallback callback, intptr_t userValue) {
    return WithInstance(engine, [&](EngineInstance& e) {
        e.SetNotify(callback, userValue);
        return 0;
    });
}

}  // extern "C"
