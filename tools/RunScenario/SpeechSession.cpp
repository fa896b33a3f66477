/*
 * Drives the speech manager over COM, from creation to closing. Open takes the interfaces and runs
 * the setup steps in order, giving up at the first that fails; the half-built session then cleans
 * up through its destructor. Speak hands over an array of word objects and a session number.
 * Events come back to the Listener, which passes them to the caller's function and records ended
 * sessions, the state WaitForEnd waits on.
 */
#include "tools/RunScenario/SpeechSession.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>

#include "platform/base/text.h"
#include "platform/base/try.h"
#include "platform/com/connection_point.h"
#include "platform/com/creation.h"
#include "platform/com/object.h"
#include "platform/com/safearray.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"

namespace vl::run {

using com::Bstr;
using com::ComPtr;

// Receives the word events and remembers which sessions have ended. The mutex guards only ended_,
// since events and the waiter may be on different threads; waiter_ is atomic and stays 0 until
// someone first waits.
class SpeechSession::Listener final : public com::Object<IqlVTBLSpeechEvents> {
public:
    explicit Listener(EventFn onEvent) : onEvent_(std::move(onEvent)) {}
    HRESULT OnSpeech(LONG word, LONG session) override {
        // Called without the mutex, so the caller's function may take its time or locks of its
        // own. For an end event it returns before the session is recorded, so a waiter never
        // proceeds while that call is still running.
        if (onEvent_) onEvent_(word, session);
        if (word == -1) {
            std::lock_guard lock(mutex_);
            ended_.insert(session);
            // Wakes a waiter pumping on another thread.
            if (const win::ThreadId waiter = waiter_)
                win::PostThreadMessage(waiter, win::WM_NULL, 0, 0);
        }
        return S_OK;
    }
    // Pumps the thread's messages while it waits: an engine may deliver its events through them.
    bool WaitForEnd(long session, win::Deadline deadline) {
        // Set before the first check of ended_: an end recorded earlier is found by that check,
        // and a later one sees this thread id and posts the message that wakes the pump.
        waiter_ = win::CurrentThreadId();
        return win::PumpUntil(
            [&] {
                std::lock_guard lock(mutex_);
                // Entries are never removed, so waiting for a session that has already ended
                // returns at once, and a session number used again counts as ended from the start.
                return ended_.count(session) > 0;
            },
            deadline);
    }

private:
    EventFn onEvent_;
    std::mutex mutex_;
    std::set<long> ended_;
    std::atomic<win::ThreadId> waiter_{0};
};

namespace {

// True means failure, so that Open can chain steps with || and stop at the first bad one. The
// message carries the step and the code, as in "Initialise failed (0x80004005)"; `error` is left
// alone on success.
bool Failed(HRESULT hr, const char* step, std::string* error) {
    if (SUCCEEDED(hr)) return false;
    char text[160];
    std::snprintf(text, sizeof text, "%s failed (0x%08X)", step, static_cast<unsigned>(hr));
    *error = text;
    return true;
}

// Returns an empty list with `error` filled when the call fails, but with `error` untouched when
// the result is not an array of objects. Elements that are no voice or give no name are skipped.
std::vector<std::u16string> VoiceNames(IqlVoiceManager& voices, std::string* error) {
    std::vector<std::u16string> names;
    com::Variant list;
    if (Failed(voices.get_Voices(&list), "reading the voice list", error) ||
        list.vt != (VT_ARRAY | VT_DISPATCH))
        return names;
    const com::SafeArray array = com::SafeArray::CopyOf(list.parray);
    for (LONG i = 0; i < static_cast<LONG>(array.Count()); ++i) {
        com::Variant element;
        ComPtr<IqlVoice> voice;
        Bstr name;
        if (SUCCEEDED(array.Get(array.LowerBound() + i, element)) && element.vt == VT_DISPATCH &&
            element.pdispVal &&
            SUCCEEDED(element.pdispVal->QueryInterface(IID_IqlVoice, voice.put_void())) &&
            SUCCEEDED(voice->get_Name(name.put())))
            names.emplace_back(name.view());
    }
    return names;
}

}  // namespace

std::unique_ptr<SpeechSession> SpeechSession::Open(const std::u16string& dataFolder,
                                                   const std::u16string& voice, EventFn onEvent,
                                                   std::string* error) {
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<SpeechSession> s(new SpeechSession);
    const auto file = [&](std::u16string_view name) {
        return Bstr(win::JoinPath(dataFolder, name));
    };

    ComPtr<IqlVoiceManager> voices;
    if (Failed(com::CoCreate(u"QlSpeechControl.qlSpeechManager", s->manager_),
               "creating the speech manager", error) ||
        Failed(s->manager_->QueryInterface(IID_IqlSpeech, s->speech_.put_void()), "IqlSpeech",
               error) ||
        Failed(s->manager_->QueryInterface(IID_IqlVoiceManager, voices.put_void()),
               "IqlVoiceManager", error) ||
        Failed(s->speech_->Initialise(), "Initialise", error))
        return nullptr;

    ComPtr<IqlConfigManager> config;
    if (Failed(s->manager_->get_ConfigManager(config.put()), "ConfigManager", error) ||
        Failed(config->put_SafeVoicesFile(file(u"safevoices.ini").get()), "safevoices.ini",
               error) ||
        Failed(config->put_VoiceMap(file(u"voicemap.ini").get()), "voicemap.ini", error) ||
        Failed(config->put_ConfigurationFile(file(u"config.ini").get()), "config.ini", error) ||
        Failed(config->put_SubFile(file(u"sub.ini").get()), "sub.ini", error))
        return nullptr;

    s->voices_ = VoiceNames(*voices, error);  // reading the list loads the engines
    // A message from VoiceNames is kept; the general one is only for a list that came back without
    // an error.
    if (s->voices_.empty()) {
        if (error->empty()) *error = "no voice is offered";
        return nullptr;
    }
    // A name the list does not hold would leave the manager on its first voice, unasked.
    if (!voice.empty() &&
        std::find(s->voices_.begin(), s->voices_.end(), voice) == s->voices_.end()) {
        *error = "no voice is called \"" + text::ToUtf8(voice) + "\"; the installed voices:";
        for (const auto& name : s->voices_)
            *error += " \"" + text::ToUtf8(name) + "\"";
        return nullptr;
    }
    // Such a session has no listener and no connection, so WaitForEnd must not be called on it.
    if (voice.empty()) return s;  // the list is all that was asked for

    ComPtr<IqlPronunciationManager> pronunciations;
    if (Failed(s->manager_->get_Pronunciations(pronunciations.put()), "Pronunciations", error) ||
        Failed(pronunciations->AddPronunciationFile(file(u"userprons.ini").get(), nullptr),
               "userprons.ini", error) ||
        Failed(pronunciations->AddPronunciationFile(file(u"pron.ini").get(), nullptr), "pron.ini",
               error) ||
        Failed(voices->put_Voice(Bstr(voice).get()), "selecting the voice", error))
        return nullptr;

    // Connected as the last step, once the voice is selected, so a failure in any earlier step
    // leaves nothing to disconnect.
    s->listener_ = com::Make<Listener>(std::move(onEvent));
    ComPtr<IConnectionPointContainer> container;
    if (Failed(s->manager_->QueryInterface(IID_IConnectionPointContainer, container.put_void()),
               "IConnectionPointContainer", error) ||
        Failed(container->FindConnectionPoint(IID_IqlVTBLSpeechEvents, s->point_.put()),
               "the event connection point", error) ||
        Failed(s->point_->Advise(s->listener_->Identity(), &s->cookie_), "Advise", error))
        return nullptr;
    return s;
}

// Also runs for a session that Open gave up on, hence the checks: point_ may be null, and cookie_
// stays 0 until Advise succeeds. Listening stops before the manager is uninitialised.
SpeechSession::~SpeechSession() {
    // The point's Unadvise returns once no event runs in the listener (and the engines'
    // Uninitialise once none is on its way), so onEvent's owner may go after this.
    if (point_ && cookie_) point_->Unadvise(cookie_);
    if (speech_) speech_->Uninitialise();
}

// Puts one word object at each index from 0, in the order of `words`. `out` is assigned only after
// every word has succeeded, so a failure leaves it as it was.
HRESULT SpeechSession::MakeWords(const std::vector<std::u16string>& words, com::Variant& out) {
    com::SafeArray array = com::SafeArray::Vector(VT_DISPATCH, static_cast<ULONG>(words.size()));
    for (LONG i = 0; i < static_cast<LONG>(words.size()); ++i) {
        ComPtr<IqlWord> word;
        VL_RETURN_IF_FAILED(com::CoCreate(CLSID_qlWord, word));
        VL_RETURN_IF_FAILED(word->put_Word(Bstr(words[i]).get()));
        VL_RETURN_IF_FAILED(array.Put(i, com::Variant(static_cast<IDispatch*>(word.get()))));
    }
    out = com::Variant(std::move(array));
    return S_OK;
}

HRESULT SpeechSession::MakeSettings(ComPtr<IqlSpeechSettings>& out) {
    return com::CoCreate(CLSID_qlSpeechSettings, out);
}

// `fresh` owns the record made here and keeps it alive until the call returns; a record passed in
// stays the caller's.
HRESULT SpeechSession::Speak(const com::Variant& words, long session, IqlSpeechSettings* settings) {
    ComPtr<IqlSpeechSettings> fresh;
    if (!settings) {
        VL_RETURN_IF_FAILED(MakeSettings(fresh));
        settings = fresh.get();
    }
    return speech_->Speak(words, session, settings);
}

HRESULT SpeechSession::Speak(const std::vector<std::u16string>& words, long session) {
    com::Variant array;
    VL_RETURN_IF_FAILED(MakeWords(words, array));
    return Speak(array, session);
}

HRESULT SpeechSession::Stop() {
    return speech_->Stop();
}

// Needs a session opened with a voice. False means that the deadline passed first; the calling
// thread's messages are served meanwhile.
bool SpeechSession::WaitForEnd(long session, win::Deadline deadline) {
    return listener_->WaitForEnd(session, deadline);
}

}  // namespace vl::run
