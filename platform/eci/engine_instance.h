// One engine instance: its active voice and dialect, the input being collected, and the channel
// of the speech service that speaks it. The instance takes its audio device when it first
// speaks, so that instances that are only made ready hold no device.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/eci/eci.h"
#include "platform/eci/presets.h"
#include "platform/synth/speech_service.h"

namespace vl::eci {

class EngineInstance : public std::enable_shared_from_this<EngineInstance> {
public:
    // An instance that will speak on the default audio device, or on `sink`; nullptr when the
    // synthesiser is unavailable or `sink` cannot serve it.
    static std::shared_ptr<EngineInstance> Open();
    static std::shared_ptr<EngineInstance> Open(std::shared_ptr<audio::Sink> sink);
    EngineInstance(const EngineInstance&) = delete;
    EngineInstance& operator=(const EngineInstance&) = delete;

    EciHandle Handle() { return reinterpret_cast<EciHandle>(this); }

    int SetEngineParameter(int parameter, int value);
    int UsePreset(int preset, int target);
    int SetVoiceParameter(int voice, int parameter, int value);
    void AppendText(std::string_view ansi);
    void AddMarker(std::int32_t value);
    // ECI_FAILURE also when the audio device cannot be opened.
    int SpeakInput();
    void Halt();
    bool Speaking() const;
    void Hold(bool on);
    void SetNotify(EciCallback callback, std::intptr_t userValue);

    // The instance's channel; null until it has spoken (or was opened on a sink).
    synth::Channel* Channel() const;

private:
    EngineInstance();
    // The channel, opened on first use.
    synth::Channel* SpeakingChannel();
    void Deliver(std::int64_t marker);

    mutable std::mutex mutex_;
    int dialect_ = ECI_DIALECT_AMERICAN_ENGLISH;
    std::string language_;
    VoiceSettings voice_;
    std::u16string input_;
    std::vector<synth::Mark> markers_;
    EciCallback callback_ = nullptr;
    std::intptr_t userValue_ = 0;
    bool held_ = false;  // hold asked for before the channel existed
    // Set once, then kept for the instance's lifetime.
    std::unique_ptr<synth::Channel> channel_;
};

// The instances that callers hold handles of. A handle not in the table (0, closed, or never
// opened) finds nothing, so calls on it fail instead of touching freed memory.
void AddInstance(std::shared_ptr<EngineInstance> instance);
std::shared_ptr<EngineInstance> FindInstance(EciHandle handle);
std::shared_ptr<EngineInstance> TakeInstance(EciHandle handle);  // removes it from the table

}  // namespace vl::eci
