#include "platform/eci/engine_instance.h"

#include <unordered_map>
#include <utility>

#include "platform/base/text.h"
#include "platform/eci/dialects.h"

namespace vl::eci {
namespace {

bool InVoiceRange(int value) {
    return value >= 0 && value <= 100;
}

// The engine's 0..100 settings in the synthesiser's units: speed 50 is a calm 175 words a minute,
// 0 the slowest (80) and 100 a fast 400; volume 80 is the synthesiser's normal loudness.
synth::Prosody ProsodyOf(const VoiceSettings& voice) {
    synth::Prosody p;
    p.pitch = voice.pitch;
    p.rate = voice.speed <= 50 ? 80 + voice.speed * 95 / 50 : 175 + (voice.speed - 50) * 225 / 50;
    p.volume = voice.volume * 100 / 80;
    return p;
}

std::mutex gInstancesMutex;
std::unordered_map<EciHandle, std::shared_ptr<EngineInstance>> gInstances;

}  // namespace

std::shared_ptr<EngineInstance> EngineInstance::Open() {
    if (!synth::SpeechService::Instance().Available()) return nullptr;
    return std::shared_ptr<EngineInstance>(new EngineInstance());
}

std::shared_ptr<EngineInstance> EngineInstance::Open(std::shared_ptr<audio::Sink> sink) {
    auto channel = synth::SpeechService::Instance().OpenChannel(std::move(sink));
    if (!channel) return nullptr;
    auto instance = std::shared_ptr<EngineInstance>(new EngineInstance());
    instance->channel_ = std::move(channel);
    return instance;
}

EngineInstance::EngineInstance()
    : language_(DialectLanguage(ECI_DIALECT_AMERICAN_ENGLISH).value_or("en-us")),
      voice_(FindPreset(1)->settings) {}

synth::Channel* EngineInstance::Channel() const {
    std::lock_guard lock(mutex_);
    return channel_.get();
}

synth::Channel* EngineInstance::SpeakingChannel() {
    std::lock_guard lock(mutex_);
    if (!channel_) {
        channel_ = synth::SpeechService::Instance().OpenChannel();
        if (channel_ && held_) channel_->Pause();
    }
    return channel_.get();
}

int EngineInstance::SetEngineParameter(int parameter, int value) {
    if (parameter != ECI_PARAM_DIALECT) return ECI_FAILURE;
    const auto language = DialectLanguage(value);
    if (!language) return ECI_FAILURE;
    std::lock_guard lock(mutex_);
    const int previous = dialect_;
    dialect_ = value;
    language_ = *language;
    return previous;
}

int EngineInstance::UsePreset(int preset, int target) {
    const auto found = FindPreset(preset);
    if (!found || target != ECI_ACTIVE_VOICE) return ECI_FAILURE;
    std::lock_guard lock(mutex_);
    voice_ = found->settings;
    return 0;
}

int EngineInstance::SetVoiceParameter(int voice, int parameter, int value) {
    if (voice != ECI_ACTIVE_VOICE || !InVoiceRange(value)) return ECI_FAILURE;
    std::lock_guard lock(mutex_);
    int* setting = parameter == ECI_VOICE_PITCH    ? &voice_.pitch
                   : parameter == ECI_VOICE_SPEED  ? &voice_.speed
                   : parameter == ECI_VOICE_VOLUME ? &voice_.volume
                                                   : nullptr;
    if (!setting) return ECI_FAILURE;
    return std::exchange(*setting, value);
}

void EngineInstance::AppendText(std::string_view ansi) {
    std::lock_guard lock(mutex_);
    input_ += text::FromAnsi(ansi);
}

void EngineInstance::AddMarker(std::int32_t value) {
    std::lock_guard lock(mutex_);
    markers_.push_back({input_.size(), value});
}

int EngineInstance::SpeakInput() {
    synth::Request request;
    {
        std::lock_guard lock(mutex_);
        request.voice = language_;
        const auto& variants = synth::SpeechService::Instance().Variants();
        if (synth::FindVariant(variants, voice_.variant)) request.variant = voice_.variant;
        request.segments.push_back(
            {std::exchange(input_, {}), std::exchange(markers_, {}), ProsodyOf(voice_)});
    }
    // The listener holds the instance only while it delivers, so that closing the instance from
    // inside its own callback frees it once the callback has returned.
    std::weak_ptr<EngineInstance> self = weak_from_this();
    synth::Listener listener{[self](const synth::MarkEvent& e) {
                                 if (auto instance = self.lock()) instance->Deliver(e.tag);
                             },
                             {}};
    synth::Channel* channel = SpeakingChannel();
    if (!channel) return ECI_FAILURE;
    return channel->Speak(std::move(request), std::move(listener)) != 0 ? 0 : ECI_FAILURE;
}

void EngineInstance::Deliver(std::int64_t marker) {
    EciCallback callback;
    std::intptr_t userValue;
    {
        std::lock_guard lock(mutex_);
        callback = callback_;
        userValue = userValue_;
    }
    if (callback)
        callback(Handle(), ECI_MESSAGE_INDEX, static_cast<std::int32_t>(marker), userValue);
}

void EngineInstance::Halt() {
    synth::Channel* channel;
    {
        std::lock_guard lock(mutex_);
        input_.clear();
        markers_.clear();
        held_ = false;
        channel = channel_.get();
    }
    if (channel) channel->Stop();
}

bool EngineInstance::Speaking() const {
    const synth::Channel* channel = Channel();
    return channel && channel->Speaking();
}

void EngineInstance::Hold(bool on) {
    synth::Channel* channel;
    {
        std::lock_guard lock(mutex_);
        held_ = on;
        channel = channel_.get();
    }
    if (!channel) return;
    if (on)
        channel->Pause();
    else
        channel->Resume();
}

void EngineInstance::SetNotify(EciCallback callback, std::intptr_t userValue) {
    std::lock_guard lock(mutex_);
    callback_ = callback;
    userValue_ = userValue;
}

void AddInstance(std::shared_ptr<EngineInstance> instance) {
    std::lock_guard lock(gInstancesMutex);
    const EciHandle handle = instance->Handle();
    gInstances[handle] = std::move(instance);
}

std::shared_ptr<EngineInstance> FindInstance(EciHandle handle) {
    std::lock_guard lock(gInstancesMutex);
    const auto found = gInstances.find(handle);
    return found == gInstances.end() ? nullptr : found->second;
}

std::shared_ptr<EngineInstance> TakeInstance(EciHandle handle) {
    std::lock_guard lock(gInstancesMutex);
    const auto found = gInstances.find(handle);
    if (found == gInstances.end()) return nullptr;
    auto instance = std::move(found->second);
    gInstances.erase(found);
    return instance;
}

}  // namespace vl::eci
