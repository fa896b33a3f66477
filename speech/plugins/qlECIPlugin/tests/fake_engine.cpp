// A stand-in for the ECI engine library in the plug-in's tests: it exports the same functions,
// records every call in order ("open", "usePreset 3 0", "appendText Hello" ...) and answers as a
// test tells it. `speakInput` reports the markers of the input at once, on the calling thread,
// with the notify callback and value registered at that time - all of them, or as many as the
// test allows, the rest waiting for fake_eci_deliver_rest (the instance speaks until then).
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/eci/eci.h"

namespace {

struct Instance {
    int number;
    EciCallback callback = nullptr;
    intptr_t userValue = 0;
    std::vector<int32_t> markers;
    std::vector<int32_t> pending;  // reported markers not yet reached
};

std::mutex gMutex;
std::string gLog;
std::set<int> gRefusedDialects;
bool gOpenFails = false;
int gOpened = 0;
int gDeliverLimit = -1;  // markers reported by speakInput; -1 = all
bool gNeverSilent = false;
int gSpeakingQueries = 0;
std::set<Instance*> gLive;
Instance* gLastSpoken = nullptr;

void Log(const std::string& line) {
    std::lock_guard lock(gMutex);
    gLog += line + "\n";
}

std::string Name(EciHandle engine) {
    auto* instance = reinterpret_cast<Instance*>(engine);
    return instance ? "#" + std::to_string(instance->number) : "#null";
}

Instance* Live(EciHandle engine) {
    std::lock_guard lock(gMutex);
    auto* instance = reinterpret_cast<Instance*>(engine);
    return gLive.count(instance) ? instance : nullptr;
}

void Deliver(Instance* instance, std::size_t count) {
    while (count-- > 0) {
        int32_t marker;
        EciCallback callback;
        intptr_t userValue;
        {
            std::lock_guard lock(gMutex);
            if (!gLive.count(instance) || instance->pending.empty()) return;
            marker = instance->pending.front();
            instance->pending.erase(instance->pending.begin());
            callback = instance->callback;
            userValue = instance->userValue;
        }
        if (callback)
            callback(reinterpret_cast<EciHandle>(instance), ECI_MESSAGE_INDEX, marker, userValue);
    }
}

}  // namespace

extern "C" {

// Test controls. The calls recorded since the last look.
ECI_EXPORT const char* fake_eci_log() {
    static std::string copy;
    std::lock_guard lock(gMutex);
    copy = std::exchange(gLog, {});
    return copy.c_str();
}
// The engine as freshly loaded, for the next test of the process: nothing logged, the next
// instance numbered #1, nothing spoken, silent when asked. Instances an earlier test left open
// stay valid to call.
ECI_EXPORT void fake_eci_fresh() {
    std::lock_guard lock(gMutex);
    gLog.clear();
    gRefusedDialects.clear();
    gOpenFails = false;
    gOpened = 0;
    gDeliverLimit = -1;
    gNeverSilent = false;
    gSpeakingQueries = 0;
    gLastSpoken = nullptr;
}
// What the engine does from now on; also clears the log.
ECI_EXPORT void fake_eci_reset(int openFails, const int* refusedDialects, int refusedCount,
                               int deliverLimit) {
    std::lock_guard lock(gMutex);
    gLog.clear();
    gOpenFails = openFails != 0;
    gDeliverLimit = deliverLimit;
    gRefusedDialects.clear();
    for (int i = 0; i < refusedCount; ++i)
        gRefusedDialects.insert(refusedDialects[i]);
}

// An engine that goes on reporting that it speaks, whatever it is told; answers how often it
// was asked since the last call.
ECI_EXPORT int fake_eci_never_silent(int on) {
    std::lock_guard lock(gMutex);
    gNeverSilent = on != 0;
    return std::exchange(gSpeakingQueries, 0);
}

// Reports the markers held back from the last speech.
ECI_EXPORT void fake_eci_deliver_rest() {
    Instance* instance;
    {
        std::lock_guard lock(gMutex);
        instance = gLastSpoken;
    }
    Deliver(instance, SIZE_MAX);
}

// Sends any message to the last speech's callback.
ECI_EXPORT void fake_eci_notify(int message, int32_t parameter) {
    EciCallback callback = nullptr;
    intptr_t userValue = 0;
    Instance* instance;
    {
        std::lock_guard lock(gMutex);
        instance = gLive.count(gLastSpoken) ? gLastSpoken : nullptr;
        if (instance) {
            callback = instance->callback;
            userValue = instance->userValue;
        }
    }
    if (callback) callback(reinterpret_cast<EciHandle>(instance), message, parameter, userValue);
}

ECI_EXPORT EciHandle eci_engine_open(void) {
    std::unique_lock lock(gMutex);
    if (gOpenFails) {
        lock.unlock();
        Log("open -> 0");
        return nullptr;
    }
    auto* instance = new Instance{++gOpened, nullptr, 0, {}, {}};
    gLive.insert(instance);
    lock.unlock();
    Log("open -> " + Name(reinterpret_cast<EciHandle>(instance)));
    return reinterpret_cast<EciHandle>(instance);
}

ECI_EXPORT void eci_engine_close(EciHandle engine) {
    Log("close " + Name(engine));
    if (auto* instance = Live(engine)) {
        std::lock_guard lock(gMutex);
        gLive.erase(instance);
        if (gLastSpoken == instance) gLastSpoken = nullptr;
        delete instance;
    }
}

ECI_EXPORT int eci_engine_setting(EciHandle engine, int parameter, int value) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%#x", value);
    Log("setting " + Name(engine) + " " + std::to_string(parameter) + " " + hex);
    std::lock_guard lock(gMutex);
    return gRefusedDialects.count(value) ? ECI_FAILURE : 0;
}

ECI_EXPORT int eci_use_preset(EciHandle engine, int preset, int target) {
    Log("usePreset " + Name(engine) + " " + std::to_string(preset) + " " + std::to_string(target));
    return 0;
}

ECI_EXPORT int eci_preset_name(EciHandle engine, int preset, char* buffer) {
    if (!Live(engine) || preset < 1 || preset > ECI_PRESET_COUNT) return ECI_FAILURE;
    std::snprintf(buffer, ECI_VOICE_NAME_SIZE, "Preset \xE9%d", preset);  // é: ANSI text
    return 0;
}

ECI_EXPORT int eci_voice_setting(EciHandle engine, int voice, int parameter, int value) {
    Log("voiceSetting " + Name(engine) + " " + std::to_string(voice) + " " +
        std::to_string(parameter) + " " + std::to_string(value));
    return 0;
}

ECI_EXPORT int eci_append_text(EciHandle engine, const char* text) {
    Log("appendText " + Name(engine) + " " + (text ? "[" + std::string(text) + "]" : "null"));
    return 0;
}

ECI_EXPORT int eci_add_marker(EciHandle engine, int32_t value) {
    Log("addMarker " + Name(engine) + " " + std::to_string(value));
    if (auto* instance = Live(engine)) instance->markers.push_back(value);
    return 0;
}

ECI_EXPORT int eci_speak_input(EciHandle engine) {
    Log("speakInput " + Name(engine));
    auto* instance = Live(engine);
    if (!instance) return ECI_FAILURE;
    std::size_t now;
    {
        std::lock_guard lock(gMutex);
        instance->pending = std::move(instance->markers);
        instance->markers.clear();
        gLastSpoken = instance;
        now = gDeliverLimit < 0 ? SIZE_MAX : static_cast<std::size_t>(gDeliverLimit);
    }
    Deliver(instance, now);
    return 0;
}

ECI_EXPORT int eci_halt(EciHandle engine) {
    Log("halt " + Name(engine));
    if (auto* instance = Live(engine)) {
        std::lock_guard lock(gMutex);
        instance->pending.clear();
    }
    return 0;
}

ECI_EXPORT int eci_is_speaking(EciHandle engine) {
    auto* instance = Live(engine);
    std::lock_guard lock(gMutex);
    ++gSpeakingQueries;
    if (gNeverSilent) return 1;
    return instance && !instance->pending.empty() ? 1 : 0;
}

ECI_EXPORT int eci_hold(EciHandle engine, int on) {
    Log("hold " + Name(engine) + " " + std::to_string(on));
    return 0;
}

ECI_EXPORT int eci_set_notify(EciHandle engine, EciCallback callback, intptr_t userValue) {
    Log("setNotify " + Name(engine) + " " + std::to_string(userValue));
    if (auto* instance = Live(engine)) {
        instance->callback = callback;
        instance->userValue = userValue;
    }
    return 0;
}

}  // extern "C"
