// The engine plug-in whose voices live on a remote speech server. Each Speak runs on a speak
// worker thread while the caller waits and pumps its messages: the worker asks the server for the
// speech, then either starts playback (the MP3 plays while it downloads and a playback monitor
// fires each word event when the played position reaches the word's bookmark time) or saves the
// MP3 to a file. The worker and the monitor fire their events through this object's
// IqlSpeechManagerPrivate taken from the Global Interface Table, so that events reach the
// listeners in the object's apartment while its thread pumps.
//
// Every playback session ends with -1, whether its sound ended, was stopped or paused, and no
// word event of it follows its -1. Its word events are those of its own bookmarks: marks of
// another session or of a word the request does not have are passed over.
//
// A listener may Speak from inside any event (the next sentence from the -1 handler, say): the
// monitor that fired it waits for the handler, so the new playback does not wait for that
// monitor (nor, from anywhere, for more than 100 ms). Each monitor touches only its own playback
// and reaches this object only through the table, so a monitor left running ends on its own.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/QLSPEECHSERVERPLUGINLib.h"
#include "platform/audio/streaming_sound.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "speech/common/SpeechEventFanOut.h"
#include "speech/plugins/qlSpeechServerPlugin/PlaybackSession.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerReplies.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerRequests.h"

namespace vl::speech {

class qlSpeechServerManager
    : public com::Object<
          com::Dual<IqlSpeechServerManager>, com::Dual<IqlPluginConfig>, com::Dual<IqlSpeech>,
          com::Dual<IqlVoiceManagerForPlugins>, com::Dual<IqlSpeechManagerPrivate>,
          com::SupportErrorInfoFor<IqlSpeechServerManager>, com::ConnectionPointContainer> {
public:
    qlSpeechServerManager() = default;
    ~qlSpeechServerManager() override;

    // IqlPluginConfig
    HRESULT put_ConfigurationSettings(IqlConfigurationSettings* settings) override;

    // IqlSpeech
    HRESULT Speak(VARIANT varWordsToSpeak, LONG lSession,
                  IqlSpeechSettings* poSpeechSettings) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Initialise() override;
    HRESULT Uninitialise() override;

    // IqlVoiceManagerForPlugins
    HRESULT get_Voices(VARIANT* pvarVoices) override;
    HRESULT put_Voice(BSTR voice) override;
    HRESULT put_Speed(LONG speed) override;
    HRESULT put_Volume(LONG volume) override;
    HRESULT put_Pitch(LONG pitch) override;

    // IqlSpeechManagerPrivate
    HRESULT OnSpeechEvent(LONG lWord, LONG lSession) override;

    // The first configured server that answers the voice-list request; kCannotConnect (raised)
    // when none does.
    HRESULT findReachableServer(std::string& server);
    // The word without its leading and trailing blanks (mode 0); inner blanks stay.
    static std::string TrimBlanks(std::string_view word, std::string* leading = nullptr,
                                  std::string* trailing = nullptr);

    // The selected voice as sent to the server (escaped, without its "Streaming " prefix).
    const std::string& voiceName() const { return voiceName_; }
    const std::string& server() const { return server_; }

private:
    // One Speak's arguments, copied for the worker.
    struct SpeakRequest {
        std::vector<std::string> words;  // UTF-8, the wire's encoding
        bool wordsValid = false;         // VT_ARRAY|VT_BSTR
        LONG session = 0;
        bool saveToMp3 = false;
        std::u16string mp3File;
        std::u16string sitesID;
        LONG windowHandle = 0;
        bool bookmarks = true;
        // Made from inside one of this object's events, whose monitor waits for it.
        bool fromEventHandler = false;
        HRESULT result = S_OK;

        // The most the request's MP3 may be.
        std::size_t mp3Limit() const {
            std::size_t bytes = 0;
            for (const auto& word : words)
                bytes += word.size();
            return Mp3Limit(bytes);
        }
    };

    HRESULT FireOnSpeech(LONG word, LONG session);
    HRESULT RegisterInGlobalTable();
    void RevokeFromGlobalTable();
    com::ComPtr<IqlSpeechManagerPrivate> PrivateFromGlobalTable() const;

    // The speak worker (SpeakWorker.cpp).
    void runSpeakWorker(SpeakRequest& request);
    HRESULT ChooseSaveFile(SpeakRequest& request);

    // Playback (Playback.cpp).
    HRESULT startPlayback(const MediaAddresses& media, const SpeakRequest& request);
    static void monitorPlayback(std::shared_ptr<PlaybackSession> playback);
    struct Current {
        std::shared_ptr<PlaybackSession> playback;
        std::shared_ptr<audio::StreamingSound> sound;  // none until it is set up
    };
    Current CurrentPlayback();
    // Stops what plays as Stop does.
    void StopPlayback();
    // Joins the monitors that have ended, after waiting at most `limit` (nullopt: for as long as
    // it takes) for them to end; on the object's own thread their events run meanwhile. The
    // others run on, and are joined by a later call.
    void EndMonitors(std::optional<win::Millis> limit);
    // On the object's own thread inside one of its events, whose monitor cannot end before the
    // handler returns.
    bool InsideEventDelivery() const;

    speech::SpeechEventFanOut events_{*this, IID__IqlSpeechServerManagerEvents};
    std::vector<std::u16string> servers_;
    std::string server_;
    LONG voiceTimeout_ = 2000;
    LONG speechTimeout_ = 6000;
    com::Variant voices_;
    std::string voiceName_;
    std::atomic<LONG> speed_{50};
    std::atomic<bool> initialised_{false};
    std::atomic<bool> playing_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> stopRequested_{false};
    DWORD privateCookie_ = 0;
    win::ThreadId ownerThread_ = 0;

    // OnSpeechEvent calls in progress on the object's thread.
    std::atomic<int> deliveries_{0};

    // The current playback and the monitor threads not yet joined (oldest first), shared by the
    // caller's thread and the worker.
    std::mutex playbackMutex_;
    std::shared_ptr<PlaybackSession> playback_;
    std::vector<PlaybackMonitor> monitors_;
};

}  // namespace vl::speech
