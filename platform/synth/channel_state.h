// Inside the speech service: the shared state of one channel, between the caller's thread, the
// service's worker, the sink's clock and the channel's event thread.
//
// Locks: writeMutex (held by the worker while it writes a request's audio and marks into the
// sink, and by Stop while it purges) is taken before mutex (everything else), never after.
// Requests belong to an epoch; Stop starts a new one, and whatever carries an old epoch (a job,
// a sink notification, a queued event) is dropped where it is found.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio/sink.h"
#include "platform/synth/request.h"

namespace vl::synth {

struct ChannelEvent {
    enum class Kind { Mark, Done } kind;
    std::uint64_t epoch;
    RequestId request;
    MarkEvent mark;  // for Kind::Mark
};

class ChannelState : public std::enable_shared_from_this<ChannelState> {
public:
    explicit ChannelState(std::shared_ptr<audio::Sink> sink) : sink(std::move(sink)) {}
    void StartEvents();
    void StopEvents();  // ends the event thread (detached when called on it)

    // A notification callback for the sink that posts `event` unless its epoch has passed.
    std::function<void()> Poster(ChannelEvent event);

    const std::shared_ptr<audio::Sink> sink;
    std::mutex writeMutex;

    std::mutex mutex;
    // Waiters for the channel to go idle, its audio to be written or a listener to return. The
    // event thread waits apart, on eventsCv, so that a stop or a request does not wake it for
    // nothing: every wake of it takes the processor from the worker on a busy machine.
    std::condition_variable cv;
    std::condition_variable eventsCv;  // an event was queued, or the thread is to end
    std::uint64_t epoch = 0;           // changed with both locks held
    std::size_t speaking = 0;          // requests whose audio has not all played
    std::size_t synthesising = 0;      // requests not yet all in the sink
    std::map<RequestId, std::shared_ptr<const Listener>> listeners;
    std::deque<ChannelEvent> events;
    bool delivering = false;
    bool quit = false;
    std::thread::id eventThreadId;

private:
    void RunEvents();
    std::thread eventThread_;
};

}  // namespace vl::synth
