/*
 * Carries one channel's requests to the shared worker and purges, pauses or waits for them through
 * ChannelState. Speak registers the listener and raises both counters before it submits a job
 * stamped with the current epoch. Stop moves the epoch on, which makes earlier jobs and events
 * stale, and wakes the waiters on cv.
 */
#include <atomic>

#include "platform/synth/speech_service.h"
#include "platform/synth/worker.h"

namespace vl::synth {
namespace {

// Shared by all channels; starts at 1 because 0 means refused.
std::atomic<RequestId> gNextRequest{1};

}  // namespace

Channel::Channel(std::shared_ptr<ChannelState> state) : state_(std::move(state)) {
    state_->StartEvents();
}

Channel::~Channel() {
    Stop();
    state_->StopEvents();
}

RequestId Channel::Speak(Request request, Listener listener) {
    const SpeechService& service = SpeechService::Instance();
    if (!service.Available()) return 0;
    const VoiceInfo* voice =
        FindVoice(service.Voices(), request.voice.empty() ? "en" : request.voice);
    // Refusals return before anything is registered, so they leave no listener or count behind.
    if (!voice) return 0;
    std::string name = voice->identifier;
    if (!request.variant.empty()) {
        const VariantInfo* variant = FindVariant(service.Variants(), request.variant);
        if (!variant) return 0;
        // Identifier "en" with variant "f3" becomes "en+f3".
        name += "+" + variant->id;
    }

    Job job{state_, 0, gNextRequest++, std::move(name), std::move(request.segments)};
    {
        // One lock hold for epoch, listener and counters, so a Stop falls wholly before or after
        // them. Submitting comes later, since an event without a registered listener is dropped.
        std::lock_guard lock(state_->mutex);
        job.epoch = state_->epoch;
        state_->listeners.emplace(job.id, std::make_shared<const Listener>(std::move(listener)));
        ++state_->speaking;
        ++state_->synthesising;
    }
    const RequestId id = job.id;
    service.worker_->Submit(std::move(job));
    return id;
}

void Channel::Stop() {
    ChannelState& s = *state_;
    {
        std::lock_guard write(s.writeMutex);
        {
            std::lock_guard lock(s.mutex);
            ++s.epoch;
            s.events.clear();
            s.listeners.clear();
            // Reset here because notifications of the old epoch return before they lower the
            // count.
            s.speaking = 0;
            s.synthesising = 0;
        }
        s.cv.notify_all();
        s.sink->Stop();
        s.sink->Resume();
    }
    // A listener still running finishes before Stop returns, unless it is the caller.
    std::unique_lock lock(s.mutex);
    // On the event thread `delivering` stays true until the calling listener returns, so waiting
    // would never end.
    if (std::this_thread::get_id() == s.eventThreadId) return;
    s.cv.wait(lock, [&] { return !s.delivering; });
}

void Channel::Pause() {
    state_->sink->Pause();
}
void Channel::Resume() {
    state_->sink->Resume();
}
bool Channel::IsPaused() const {
    return state_->sink->IsPaused();
}

bool Channel::Speaking() const {
    std::lock_guard lock(state_->mutex);
    return state_->speaking > 0;
}

bool Channel::WaitUntilIdle(win::Deadline deadline) {
    std::unique_lock lock(state_->mutex);
    return win::WaitUntil(state_->cv, lock, deadline, [&] {
        // `speaking` drops before the Done listener runs, so the queue and the running listener
        // are checked too.
        return state_->speaking == 0 && state_->events.empty() && !state_->delivering;
    });
}

bool Channel::WaitForAudio(win::Deadline deadline) {
    std::unique_lock lock(state_->mutex);
    return win::WaitUntil(state_->cv, lock, deadline, [&] { return state_->synthesising == 0; });
}

audio::Sink& Channel::Sink() {
    return *state_->sink;
}

}  // namespace vl::synth
