// One playback of the speech-server plug-in: what the speak worker set up (the download, the
// sound, the request's bookmarks) and what its playback monitor reports back. The plug-in holds
// the current one; the monitor holds its own and touches nothing else of the plug-in, whose
// events it fires through the Global Interface Table. So a monitor that cannot be waited for
// (it waits for a listener that is making the next request) is left to end on its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/streaming_sound.h"
#include "platform/com/types.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerReplies.h"
#include "speech/plugins/qlSpeechServerPlugin/StreamedMp3Source.h"

namespace vl::speech {

struct PlaybackSession {
    PlaybackSession(LONG requestSession, DWORD eventsCookie, win::ThreadId ownerThread)
        : session(requestSession), privateCookie(eventsCookie), owner(ownerThread) {}
    // The download is cancelled first, so that the sound's end does not wait for a read of it.
    ~PlaybackSession();
    PlaybackSession(const PlaybackSession&) = delete;
    PlaybackSession& operator=(const PlaybackSession&) = delete;

    // Marks the monitor's end (it has fired -1) and wakes whoever waits for it.
    void MarkEnded();
    bool Ended() const;
    // Waits until the monitor has ended or the deadline passes; answers Ended().
    bool WaitForEnd(win::Deadline deadline);

    const LONG session;
    const DWORD privateCookie;  // the plug-in's IqlSpeechManagerPrivate in the table
    const win::ThreadId owner;  // the plug-in's thread, woken when the monitor ends
    std::vector<Bookmark> bookmarks;
    std::atomic<bool> stopRequested{false};
    std::atomic<audio::SampleCount> lastWordPosition{0};

    // What the sound tells the monitor (declared before the sound, which calls in until it
    // goes).
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<std::size_t, audio::SampleCount>> reached;  // bookmark, heard at
    bool stopped = false;
    bool ended = false;

    std::shared_ptr<StreamedMp3Source> source;
    std::shared_ptr<audio::StreamingSound> sound;
};

// A monitor thread and the playback it watches.
struct PlaybackMonitor {
    std::thread thread;
    std::shared_ptr<PlaybackSession> playback;
};

}  // namespace vl::speech
