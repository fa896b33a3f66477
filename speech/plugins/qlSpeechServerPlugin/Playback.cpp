// Playback of the server's MP3 while it downloads, and the playback monitor that fires a word
// event whenever the played position reaches the next bookmark time.
#include <algorithm>
#include <condition_variable>
#include <deque>

#include "platform/audio/devices.h"
#include "platform/com/apartment.h"
#include "platform/win/message_queue.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerProtocolLog.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerRequests.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechServerErrors.h"
#include "speech/plugins/qlSpeechServerPlugin/qlSpeechServerManager.h"

namespace vl::speech {
namespace {

// The device the audio library prefers when the machine offers it, else the default one.
std::string PlaybackDevice() {
    for (const auto& device : audio::ListDevices())
        if (device.name == "winmm") return device.name;
    return {};
}

}  // namespace

// What the sound's notifications tell the monitor.
struct qlSpeechServerManager::MonitorSignals {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<std::size_t, audio::SampleCount>> reached;  // bookmark, heard at
    bool stopped = false;
};

void qlSpeechServerManager::StopPlayback() {
    stopRequested_ = true;
    std::shared_ptr<StreamedMp3Source> source;
    std::shared_ptr<audio::StreamingSound> sound;
    {
        std::lock_guard lock(playbackMutex_);
        source = source_;
        sound = sound_;
    }
    if (source) source->CancelDownload();
    if (sound) sound->Reset();
}

void qlSpeechServerManager::JoinMonitor() {
    if (!monitor_.joinable()) return;
    // On the object's own thread the monitor may be waiting to fire an event here.
    if (win::CurrentThreadId() == ownerThread_)
        win::PumpUntil([&] { return monitorDone_.load(); }, std::nullopt);
    monitor_.join();
}

HRESULT qlSpeechServerManager::startPlayback(const MediaAddresses& media, LONG session) {
    StopPlayback();
    JoinMonitor();
    {
        std::lock_guard lock(playbackMutex_);
        sound_.reset();
        source_.reset();
    }
    stopRequested_ = false;
    paused_ = false;

    std::vector<Bookmark> bookmarks;
    if (const HRESULT hr = fetchBookmarkTimes(media.xml, bookmarks); FAILED(hr)) return hr;
    const std::string url = "http://" + media.mp3.host + media.mp3.path;

    // A fresh source for every playback: nothing of an earlier download can reach this one.
    auto source = std::make_shared<StreamedMp3Source>();
    {
        std::lock_guard lock(playbackMutex_);
        source_ = source;
    }
    if (!source->open(url, speechTimeout_))
        return stopRequested_ ? S_OK : FailRequest(kCannotConnect, "cannot open the MP3 stream");
    auto decoder = std::make_unique<audio::Mp3Source>(source);
    if (!decoder->Open())
        return stopRequested_ ? S_OK : FailRequest(kInvalidResponse, "the MP3 cannot be decoded");
    std::string error;
    std::shared_ptr<audio::StreamingSound> sound =
        audio::StreamingSound::Open(PlaybackDevice(), std::move(decoder), &error);
    if (!sound) return FailRequest(E_FAIL, "no audio device: " + error);

    ServerProtocolLog::Rule();
    ServerProtocolLog::Stamped("\t\t*** Start Playing the mp3 file ***");
    std::lock_guard lock(playbackMutex_);
    sound_ = sound;
    if (stopRequested_) {
        // Stopped while it was set up: nothing plays and no session starts.
        stopRequested_ = false;
        return S_FALSE;
    }
    // The sound plays before this returns, with every bookmark waiting for its time, so that a
    // Pause or Stop that comes next always finds it playing.
    auto signals = std::make_shared<MonitorSignals>();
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
    for (std::size_t i = 0; i < bookmarks.size(); ++i) {
        const auto time = audio::SampleCount(std::max<long>(bookmarks[i].time, 0));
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
    monitorDone_ = false;
    monitor_ =
        std::thread([this, session, sound, signals, bookmarks = std::move(bookmarks)]() mutable {
            monitorPlayback(session, std::move(sound), std::move(bookmarks), std::move(signals));
        });
    return S_FALSE;
}

void qlSpeechServerManager::monitorPlayback(LONG session,
                                            std::shared_ptr<audio::StreamingSound> sound,
                                            std::vector<Bookmark> bookmarks,
                                            std::shared_ptr<MonitorSignals> signals) {
    com::ScopedApartment apartment;
    // Holds this object while the monitor runs; events go into its apartment.
    auto events = PrivateFromGlobalTable();
    const auto fire = [&](LONG word, LONG wordSession) {
        if (events) events->OnSpeechEvent(word, wordSession);
    };
    fire(-2, session);
    const audio::SampleCount rate = audio::SampleCount(sound->SampleRate());

    std::unique_lock lock(signals->mutex);
    for (;;) {
        signals->changed.wait(lock, [&] { return !signals->reached.empty() || signals->stopped; });
        while (!signals->reached.empty() && !stopRequested_) {
            const auto [index, heard] = signals->reached.front();
            signals->reached.pop_front();
            lock.unlock();
            fire(bookmarks[index].word, bookmarks[index].session);
            {
                std::lock_guard playback(playbackMutex_);
                lastWordPosition_ = heard;
            }
            ServerProtocolLog::Stamped(
                "\r\nCurrent position = " + std::to_string(heard * 1000 / rate) +
                "\r\nLast word = " + std::to_string(heard) + "\r\n");
            lock.lock();
        }
        if (signals->stopped || stopRequested_) break;
    }
    lock.unlock();
    sound->SetStopCallback(nullptr);
    if (stopRequested_) sound->Stop();
    fire(-1, session);

    monitorDone_ = true;
    win::PostThreadMessage(ownerThread_, win::WM_NULL, 0, 0);
    sound.reset();
    events.reset();  // last: the object may go with it
}

}  // namespace vl::speech
