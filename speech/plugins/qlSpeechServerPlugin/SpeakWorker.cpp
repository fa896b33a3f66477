// Speak and its worker: the request copied, the worker run on its own thread while the caller
// pumps messages, the server asked, then playback or saving.
#include <thread>

#include "interfaces/ReadingCodes.h"
#include "platform/base/text.h"
#include "platform/base/try.h"
#include "platform/com/apartment.h"
#include "platform/com/safearray.h"
#include "platform/desktop/common_dialogs.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "speech/plugins/qlSpeechServerPlugin/Mp3Download.h"
#include "speech/plugins/qlSpeechServerPlugin/ProgressDisplay.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerRequests.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechForm.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechServerErrors.h"
#include "speech/plugins/qlSpeechServerPlugin/qlSpeechServerManager.h"

namespace vl::speech {

// Everything is copied from the VARIANT and the settings object before the thread starts, so the
// worker handles plain values and never calls the caller's interface pointers. The request stays
// on this stack frame and is shared by reference, which holds because the frame is not left before
// the join.
HRESULT qlSpeechServerManager::Speak(VARIANT varWordsToSpeak, LONG lSession,
                                     IqlSpeechSettings* poSpeechSettings) {
    if (!poSpeechSettings) return E_INVALIDARG;
    SpeakRequest request;
    request.session = lSession;
    if (varWordsToSpeak.vt == (VT_ARRAY | VT_BSTR) && varWordsToSpeak.parray) {
        // Set before the conversion, so an array that cannot be converted counts as valid with no
        // words. Another VARIANT type leaves it false, which the worker answers with E_FAIL once
        // it has found a server.
        request.wordsValid = true;
        const auto words = com::SafeArray::CopyOf(varWordsToSpeak.parray).ToStrings();
        for (const auto& word : words.value_or(std::vector<std::u16string>{}))
            request.words.push_back(text::ToUtf8(word));
    }
    // Must be asked here: the answer depends on the calling thread, and on the worker it would be
    // lost.
    request.fromEventHandler = InsideEventDelivery();

    VARIANT_BOOL saveToMp3 = VARIANT_FALSE;
    VL_RETURN_IF_FAILED(poSpeechSettings->get_SaveToMp3(&saveToMp3));
    request.saveToMp3 = saveToMp3 != VARIANT_FALSE;
    if (request.saveToMp3) FireOnSpeech(SpeechWord::Mp3Saving, SpeechWord::Mp3Saving);

    com::Bstr mp3File, sitesID;
    VARIANT_BOOL bookmarks = VARIANT_FALSE;
    VL_RETURN_IF_FAILED(poSpeechSettings->get_Mp3File(mp3File.put()));
    VL_RETURN_IF_FAILED(poSpeechSettings->get_WindowHandle(&request.windowHandle));
    VL_RETURN_IF_FAILED(poSpeechSettings->get_BookmarksEnabled(&bookmarks));
    VL_RETURN_IF_FAILED(poSpeechSettings->get_SitesID(sitesID.put()));
    request.mp3File = mp3File.str();
    request.sitesID = sitesID.str();
    request.bookmarks = bookmarks == VARIANT_TRUE;

    // The caller pumps its messages while the worker runs, so that the events the worker sends
    // into this apartment are heard; the worker's last act wakes the pump.
    win::EnsureMessageQueue();
    // Taken outside the lambda, where the same call would name the worker's own thread.
    const win::ThreadId caller = win::CurrentThreadId();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        runSpeakWorker(request);
        // Set before the post. If the message came first, the pump could wake, find the flag still
        // false and sleep again with nothing left to wake it.
        done = true;
        win::PostThreadMessage(caller, win::WM_NULL, 0, 0);
    });
    win::PumpUntil([&] { return done.load(); }, std::nullopt);
    // Once done is set only the post remains, so this wait, during which no messages are pumped,
    // is short.
    worker.join();
    return SpeakResult(request.result);
}

// Each early return leaves its outcome in request.result, which starts as S_OK. Once the progress
// display exists, each path that gives up before the download closes it first.
void qlSpeechServerManager::runSpeakWorker(SpeakRequest& request) {
    // Declared first so that it is destroyed last: the progress pointer below is released while
    // the thread still has its apartment.
    com::ScopedApartment apartment;
    // What was playing ends here even if the request then fails for want of a server or of words.
    Stop();
    std::string server;
    // The servers are tried anew for each Speak. The error object raised on failure belongs to
    // this thread, which is why SpeakResult raises it again for the caller.
    if (const HRESULT hr = findReachableServer(server); FAILED(hr)) {
        request.result = hr;
        return;
    }

    if (request.mp3File.empty() && request.saveToMp3) {
        const HRESULT chosen = ChooseSaveFile(request);
        // Compared with S_OK and not tested with FAILED, because kReadOnlyTarget is a success code
        // (its top bit is clear) and would otherwise pass as a chosen file.
        if (chosen != S_OK) {
            // S_FALSE: the user cancelled, which is no failure and does nothing.
            request.result = chosen == S_FALSE ? S_OK : chosen;
            return;
        }
    }
    std::this_thread::yield();

    // With paused_ set, a save asks for no speech: the listeners hear Ended and the result stays
    // S_OK.
    if (paused_ && request.saveToMp3) {
        FireOnSpeech(SpeechWord::Ended, SpeechWord::Ended);
        return;
    }
    com::ComPtr<IqlProgressDialog> progress;
    if (request.saveToMp3) {
        // A success without an object is made E_FAIL, since the pointer is dereferenced for the
        // download below.
        if (const HRESULT hr = CreateProgressDisplay(progress); FAILED(hr) || !progress) {
            request.result = FAILED(hr) ? hr : E_FAIL;
            return;
        }
        progress->Show(0);
    }
    const auto closeProgress = [&] {
        if (progress) progress->Close();
    };
    if (!request.wordsValid) {
        closeProgress();
        request.result = E_FAIL;
        return;
    }
    // A lone "--", also with blanks around it as in " -- ", is spoken as nothing: Started and
    // Ended follow each other and no speech is requested. Two such words go to the server like
    // others.
    if (request.words.size() == 1 && TrimBlanks(request.words[0]) == "--") {
        closeProgress();
        FireOnSpeech(SpeechWord::Started, SpeechWord::Started);
        std::this_thread::yield();
        FireOnSpeech(SpeechWord::Ended, SpeechWord::Ended);
        return;
    }

    // The words and the site are escaped on the way in; voiceName_ was already escaped by
    // put_Voice and must not be escaped twice.
    const std::string text = BuildSpeechText(request.words, request.session, request.bookmarks);
    const std::string site = escapeParameter(text::ToUtf8(request.sitesID));
    std::string reply;
    if (const HRESULT hr =
            requestSpeech(server, voiceName_, SpeedText(speed_), site, text, speechTimeout_, reply);
        FAILED(hr)) {
        closeProgress();
        request.result = hr;
        return;
    }
    MediaAddresses media;
    if (FAILED(SplitSpeechReply(reply, media))) {
        closeProgress();
        request.result = FailRequest(kInvalidResponse, "the reply names no MP3 and XML");
        return;
    }
    if (!request.saveToMp3) {
        request.result = startPlayback(media, request);
        return;
    }
    request.result = downloadMp3ToFile(media.mp3, request.mp3File, request.mp3Limit(),
                                       speechTimeout_, *progress);
    // The event goes through the Global Interface Table because this thread is not the object's
    // own. Without a registration the pointer is null and the event is dropped, though the file
    // stays saved.
    if (SUCCEEDED(request.result)) {
        if (const auto events = PrivateFromGlobalTable())
            events->OnSpeechEvent(SpeechWord::Mp3Saved, SpeechWord::Mp3Saved);
    }
}

// Asks for the target in the save dialog: S_OK with request.mp3File set, S_FALSE when the user
// cancelled, E_FAIL without any folder to start in, kReadOnlyTarget for a read-only choice.
HRESULT qlSpeechServerManager::ChooseSaveFile(SpeakRequest& request) {
    std::u16string folder;
    for (const auto special :
         {win::SpecialFolder::Music, win::SpecialFolder::Documents, win::SpecialFolder::Desktop}) {
        folder = win::Machine::SpecialFolderPath(special);
        if (!folder.empty()) break;
    }
    if (folder.empty()) return E_FAIL;
    const auto chosen = desktop::ShowSaveFileDialog({.owner = std::uintptr_t(request.windowHandle),
                                                     .filterName = u"Mp3 Files (*.mp3)",
                                                     .filterPattern = u"*.mp3",
                                                     .initialFolder = folder,
                                                     .defaultExtension = u"mp3"});
    if (!chosen) return S_FALSE;
    // A file that does not exist yet has no attributes and passes. The name is stored only after
    // this test, so a refused choice leaves request.mp3File empty.
    if (const auto attributes = win::files::GetAttributes(*chosen);
        attributes && !attributes->directory && attributes->readOnly)
        return kReadOnlyTarget;
    request.mp3File = *chosen;
    return S_OK;
}

HRESULT qlSpeechServerManager::Stop() {
    StopPlayback();
    return S_OK;
}

HRESULT qlSpeechServerManager::Pause() {
    // The shared pointers keep the session and its sound alive here even if another thread
    // replaces the current playback meanwhile.
    const auto [playback, sound] = CurrentPlayback();
    if (!sound) return S_OK;
    if (paused_) {
        // Plays on from the last word heard, without word events.
        sound->SetPosition(playback->lastWordPosition);
        sound->Play();
        paused_ = false;
    } else {
        paused_ = true;
        // The monitor hears the sound stop and ends the session with -1.
        sound->Stop();
    }
    return S_OK;
}

}  // namespace vl::speech
