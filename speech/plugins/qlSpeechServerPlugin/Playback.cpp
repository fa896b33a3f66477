// Playback of the server's MP3 while it downloads, and the playback monitor that fires a word
// event whenever the played position reaches the next bookmark time.
#include <algorithm>

#include "interfaces/ReadingCodes.h"
#include "platform/audio/devices.h"
#include "platform/base/try.h"
#include "platform/com/apartment.h"
#include "platform/com/global_interface_table.h"
#include "platform/win/message_queue.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerProtocolLog.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerRequests.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechServerErrors.h"
#include "speech/plugins/qlSpeechServerPlugin/qlSpeechServerManager.h"

namespace vl::speech {
namespace {

// How long a new playback waits for the previous one's monitor to fire its -1.
constexpr win::Millis kMonitorWait{100};
// Bookmark times beyond a day are taken as a day: nothing plays that long, and the sample count
// of the time stays far from overflowing.
constexpr long kLongestBookmarkTime = 24L * 60 * 60 * 1000;

// The device the audio library prefers when the machine offers it, else the default one.
std::string PlaybackDevice() {
    for (const auto& device : audio::ListDevices())
        if (device.name == "winmm") return device.name;
    return {};
}

// Logs the marks that are not the request's own, which have no event.
void LogForeignMarks(const std::vector<Bookmark>& foreign) {
    if (foreign.empty()) return;
    const Bookmark& first = foreign.front();
    ServerProtocolLog::Stamped("\t\tIgnored <<<<<< " + std::to_string(foreign.size()) +
                               " bookmarks not of this request, the first " +
                               std::to_string(first.session) + ":" + std::to_string(first.word));
}

}  // namespace

PlaybackSession::~PlaybackSession() {
    if (source) source->CancelDownload();
    if (sound) sound->SetStopCallback(nullptr);
}

void PlaybackSession::MarkEnded() {
    {
        std::lock_guard lock(mutex);
        ended = true;
    }
    changed.notify_all();
    win::PostThreadMessage(owner, win::WM_NULL, 0, 0);
}

bool PlaybackSession::Ended() const {
    std::lock_guard lock(mutex);
    return ended;
}

bool PlaybackSession::WaitForEnd(win::Deadline deadline) {
    std::unique_lock lock(mutex);
    return win::WaitUntil(changed, lock, deadline, [&] { return ended; });
}

qlSpeechServerManager::Current qlSpeechServerManager::CurrentPlayback() {
    std::lock_guard lock(playbackMutex_);
    return {playback_, playback_ ? playback_->sound : nullptr};
}

bool qlSpeechServerManager::InsideEventDelivery() const {
    return deliveries_ > 0 && win::CurrentThreadId() == ownerThread_;
}

void qlSpeechServerManager::StopPlayback() {
    stopRequested_ = true;
    const auto [playback, sound] = CurrentPlayback();
    if (!playback) return;
    playback->stopRequested = true;
    if (playback->source) playback->source->CancelDownload();
    if (sound) sound->Reset();
}

void qlSpeechServerManager::EndMonitors(std::optional<win::Millis> limit) {
    std::vector<PlaybackMonitor> monitors;
    {
        std::lock_guard lock(playbackMutex_);
        monitors.swap(monitors_);
    }
    const auto allEnded = [&] {
        return std::all_of(monitors.begin(), monitors.end(),
                           [](const PlaybackMonitor& m) { return m.playback->Ended(); });
    };
    if (!monitors.empty() && limit != win::Millis(0)) {
        const win::Deadline deadline = limit ? win::DeadlineAfter(*limit) : std::nullopt;
        if (win::CurrentThreadId() == ownerThread_) {
            win::PumpUntil(allEnded, deadline);
        } else {
            // The worker, say: the object's thread pumps meanwhile.
            for (const auto& monitor : monitors)
                monitor.playback->WaitForEnd(deadline);
        }
    }
    std::vector<PlaybackMonitor> running;
    for (auto& monitor : monitors) {
        if (monitor.thread.get_id() == std::this_thread::get_id())
            monitor.thread.detach();  // the monitor itself let the object go: it ends anyway
        else if (monitor.playback->Ended())
            monitor.thread.join();  // only its last references left to drop
        else
            running.push_back(std::move(monitor));
    }
    std::lock_guard lock(playbackMutex_);
    monitors_.insert(monitors_.begin(), std::make_move_iterator(running.begin()),
                     std::make_move_iterator(running.end()));
}

HRESULT qlSpeechServerManager::startPlayback(const MediaAddresses& media,
                                             const SpeakRequest& request) {
    // The previous playback ends first, stopped as Stop stops it, its monitor given a moment to
    // fire its -1; none when this request comes from inside an event, which the monitor that
    // fired it waits for. A monitor that is not done by then ends on its own.
    if (playing_ || paused_) {
        StopPlayback();
        EndMonitors(request.fromEventHandler ? win::Millis(0) : kMonitorWait);
    } else {
        EndMonitors(win::Millis(0));
    }
    stopRequested_ = false;
    paused_ = false;
    {
        std::lock_guard lock(playbackMutex_);
        playback_.reset();
    }

    std::vector<Bookmark> bookmarks;
    VL_RETURN_IF_FAILED(
        fetchBookmarkTimes(media.xml, request.words.size(), speechTimeout_, bookmarks));
    LogForeignMarks(RemoveForeignMarks(bookmarks, request.session, request.words.size()));
    const std::string url = "http://" + media.mp3.host + media.mp3.path;

    // A fresh source for every playback: nothing of an earlier download can reach this one.
    auto playback =
        std::make_shared<PlaybackSession>(request.session, privateCookie_, ownerThread_);
    playback->bookmarks = std::move(bookmarks);
    playback->source = std::make_shared<StreamedMp3Source>();
    {
        std::lock_guard lock(playbackMutex_);
        playback_ = playback;
    }
    if (!playback->source->open(url, speechTimeout_, request.mp3Limit()))
        return stopRequested_ ? S_OK : FailRequest(kCannotConnect, "cannot open the MP3 stream");
    auto decoder = std::make_unique<audio::Mp3Source>(playback->source);
    if (!decoder->Open())
        return stopRequested_ ? S_OK : FailRequest(kInvalidResponse, "the MP3 cannot be decoded");
    std::string error;
    std::shared_ptr<audio::StreamingSound> sound =
        audio::StreamingSound::Open(PlaybackDevice(), std::move(decoder), &error);
    if (!sound) return FailRequest(E_FAIL, "no audio device: " + error);

    ServerProtocolLog::Rule();
    ServerProtocolLog::Stamped("\t\t*** Start Playing the mp3 file ***");
    std::lock_guard lock(playbackMutex_);
    playback->sound = sound;
    if (stopRequested_) {
        // Stopped while it was set up: nothing plays and no session starts.
        stopRequested_ = false;
        return S_FALSE;
    }
    // The sound plays before this returns, with every bookmark waiting for its time, so that a
    // Pause or Stop that comes next always finds it playing. The sound's calls reach the
    // playback it belongs to, which outlives it.
    PlaybackSession* const signals = playback.get();
    sound->SetStopCallback([signals] {
        {
            std::lock_guard lock(signals->mutex);
            signals->stopped = true;
        }
        signals->changed.notify_all();
    });
    // Each bookmark when the position reaches its time (never before an earlier one: words
    // come in document order), in samples of the stream's own rate.
    const audio::SampleCount rate = audio::SampleCount(sound->SampleRate());
    audio::SampleCount at = 0;
    for (std::size_t i = 0; i < playback->bookmarks.size(); ++i) {
        const auto time = audio::SampleCount(
            std::clamp<long>(playback->bookmarks[i].time, 0, kLongestBookmarkTime));
        at = std::max(at, time * rate / 1000);
        sound->NotifyAt(at, [signals, i](audio::SampleCount heard) {
            {
                std::lock_guard lock(signals->mutex);
                signals->reached.emplace_back(i, heard);
            }
            signals->changed.notify_all();
        });
    }
    playing_ = true;
    sound->Play();
    monitors_.push_back({std::thread(&qlSpeechServerManager::monitorPlayback, playback), playback});
    return S_FALSE;
}

void qlSpeechServerManager::monitorPlayback(std::shared_ptr<PlaybackSession> playback) {
    com::ScopedApartment apartment;
    // Holds the plug-in while the monitor runs; events go into its apartment. Null once the
    // plug-in has left the table: then nothing is fired.
    com::ComPtr<IqlSpeechManagerPrivate> events;
    {
        com::ComPtr<IGlobalInterfaceTable> table;
        com::CreateGlobalInterfaceTable(IID_IGlobalInterfaceTable, table.put_void());
        if (table && playback->privateCookie)
            table->GetInterfaceFromGlobal(playback->privateCookie, IID_IqlSpeechManagerPrivate,
                                          events.put_void());
    }
    const auto fire = [&](LONG word, LONG wordSession) {
        if (events) events->OnSpeechEvent(word, wordSession);
    };
    fire(SpeechWord::Started, playback->session);
    const auto sound = playback->sound;
    const audio::SampleCount rate = audio::SampleCount(sound->SampleRate());

    std::unique_lock lock(playback->mutex);
    for (;;) {
        playback->changed.wait(lock,
                               [&] { return !playback->reached.empty() || playback->stopped; });
        while (!playback->reached.empty() && !playback->stopRequested) {
            const auto [index, heard] = playback->reached.front();
            playback->reached.pop_front();
            lock.unlock();
            const Bookmark& mark = playback->bookmarks[index];
            // The request's own marks only (RemoveForeignMarks): these fit in 32 bits.
            fire(LONG(mark.word), LONG(mark.session));
            playback->lastWordPosition = heard;
            ServerProtocolLog::Stamped(
                "\r\nCurrent position = " + std::to_string(heard * 1000 / rate) +
                "\r\nLast word = " + std::to_string(heard) + "\r\n");
            lock.lock();
        }
        if (playback->stopped || playback->stopRequested) break;
    }
    lock.unlock();
    sound->SetStopCallback(nullptr);
    if (playback->stopRequested) sound->Stop();
    fire(SpeechWord::Ended, playback->session);
    playback->MarkEnded();
    events.reset();  // the plug-in may go with it
}

}  // namespace vl::speech
