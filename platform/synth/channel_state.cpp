#include "platform/synth/channel_state.h"

namespace vl::synth {

void ChannelState::StartEvents() {
    auto self = shared_from_this();
    eventThread_ = std::thread([self] { self->RunEvents(); });
    std::lock_guard lock(mutex);
    eventThreadId = eventThread_.get_id();
}

void ChannelState::StopEvents() {
    {
        std::lock_guard lock(mutex);
        quit = true;
    }
    eventsCv.notify_all();
    cv.notify_all();
    if (!eventThread_.joinable()) return;
    if (eventThread_.get_id() == std::this_thread::get_id())
        eventThread_.detach();  // a listener closed its own channel; the thread ends on return
    else
        eventThread_.join();
}

std::function<void()> ChannelState::Poster(ChannelEvent event) {
    std::weak_ptr<ChannelState> weak = weak_from_this();
    return [weak, event] {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard lock(self->mutex);
            if (event.epoch != self->epoch) return;
            // The played clock passed the request's end: it no longer speaks, whenever its
            // listener hears about it.
            if (event.kind == ChannelEvent::Kind::Done && self->speaking > 0) --self->speaking;
            self->events.push_back(event);
        }
        self->eventsCv.notify_one();
    };
}

void ChannelState::RunEvents() {
    std::unique_lock lock(mutex);
    for (;;) {
        eventsCv.wait(lock, [&] { return quit || !events.empty(); });
        if (quit) return;
        const ChannelEvent event = events.front();
        events.pop_front();
        const auto found = listeners.find(event.request);
        if (event.epoch != epoch || found == listeners.end()) {
            if (events.empty()) cv.notify_all();  // an idle waiter may be waiting for this
            continue;
        }
        const auto listener = found->second;
        if (event.kind == ChannelEvent::Kind::Done) listeners.erase(found);
        delivering = true;
        lock.unlock();
        try {
            if (event.kind == ChannelEvent::Kind::Mark && listener->onMark)
                listener->onMark(event.mark);
            else if (event.kind == ChannelEvent::Kind::Done && listener->onDone)
                listener->onDone(event.request);
        } catch (...) {
            // A failing listener must not end the channel's events.
        }
        lock.lock();
        delivering = false;
        cv.notify_all();
    }
}

}  // namespace vl::synth
