#include "speech/plugins/qlSapi5Plugin/qlSapi5SpeechManager.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "interfaces/ReadingCodes.h"
#include "platform/base/text.h"
#include "platform/base/try.h"
#include "platform/com/creation.h"
#include "platform/com/safearray.h"
#include "speech/common/SpeakRequest.h"
#include "speech/plugins/qlSapi5Plugin/Sapi5Markup.h"

namespace vl::speech {
namespace {

// 0..100 onto the voice's -10..10 (integer division: 0 gives -10, 50 gives 0, 100 gives 10).
SHORT ToVoiceScale(LONG value) {
    return static_cast<SHORT>(std::clamp<LONG>(value, 0, 100) / 5 - 10);
}

}  // namespace

qlSapi5SpeechManager::~qlSapi5SpeechManager() {
    voice_.reset();  // no event may reach the members while they go
}

HRESULT qlSapi5SpeechManager::Initialise() {
    lastSession_ = -999;
    voice_.reset();
    auto voice = sapi::Voice::Create();
    if (!voice) return E_FAIL;
    voice->SetInterest(sapi::SPFEI_ALL_TTS_EVENTS, sapi::SPFEI_ALL_TTS_EVENTS);
    // The callback names its own voice: while a voice is replaced, the member is already empty.
    voice->SetNotifyCallback([this, v = voice.get()] { NotifyCallback(*v); });
    voice_ = std::move(voice);

    const auto tokens = sapi::EnumerateTokens(sapi::kVoicesCategory, sapi::kUserDefaultUILanguage);
    voiceCount_ = 0;
    voices_ = com::Variant(com::SafeArray::Vector(VT_DISPATCH, static_cast<ULONG>(tokens.size())));
    for (const auto& token : tokens) {
        com::ComPtr<IqlVoice> voiceRecord;
        VL_RETURN_IF_FAILED(com::CoCreate(CLSID_qlVoice, voiceRecord));
        com::ComPtr<IqlVoicePrivate> fill;
        if (FAILED(voiceRecord->QueryInterface(IID_IqlVoicePrivate, fill.put_void())))
            return E_FAIL;
        VL_RETURN_IF_FAILED(fill->put_Id(-1));
        VL_RETURN_IF_FAILED(fill->put_Name(com::Bstr(token.description).get()));
        VL_RETURN_IF_FAILED(fill->put_VoiceType(com::Bstr(u"qlSapi5").get()));
        VL_RETURN_IF_FAILED(fill->put_SupportsSavingToMp3(VARIANT_FALSE));
        IDispatch* element = voiceRecord.get();
        VL_RETURN_IF_FAILED(SafeArrayPutElement(voices_.parray, &voiceCount_, element));
        ++voiceCount_;
    }
    firing_.Reopen();
    return S_OK;
}

HRESULT qlSapi5SpeechManager::Uninitialise() {
    firing_.Close();
    return S_OK;
}

std::u16string qlSapi5SpeechManager::BuildProsodyPrefix() const {
    std::u16string prefix;
    const auto element = [&](const char* format, int value) {
        char text[48];
        std::snprintf(text, sizeof text, format, value);
        prefix += text::U16(text);
    };
    if (const SHORT pitch = pitch_; pitch >= -10 && pitch <= 10)
        element("<pitch absmiddle=\"%d\"/>", pitch);
    if (const SHORT volume = volume_; volume >= 0) element("<volume level=\"%d\"/>", volume);
    if (const SHORT rate = rate_; rate >= -10 && rate <= 10) element("<rate speed=\"%d\"/>", rate);
    return prefix;
}

HRESULT qlSapi5SpeechManager::Speak(VARIANT varWordsToSpeak, LONG lSession,
                                    IqlSpeechSettings* poSpeechSettings) {
    // Read once, before anything changes, so that a failing getter leaves everything as it was.
    const auto request = ReadSpeakRequest(varWordsToSpeak, poSpeechSettings, [this] { Stop(); });
    if (!request) return request.error();
    if (!voice_) return E_FAIL;

    if (speaking_) Stop();
    speaking_ = true;
    EndPause();
    std::u16string text = BuildProsodyPrefix();
    std::this_thread::yield();

    // The start and end marks are written whether or not word events are wanted, so that every
    // request reports its start and its end, as the other engines do.
    text += FormatBookmark(lSession, -2);
    for (std::size_t i = 0; i < request->words.size(); ++i) {
        if (request->withBookmarks)
            text += FormatBookmark(lSession, LONG(i));
        else
            text += u' ';
        text += EscapeWord(request->words[i]);
    }
    text += FormatBookmark(lSession, -1);

    lastSession_ = lSession;
    const HRESULT hr = voice_->Speak(text, sapi::SPF_ASYNC | sapi::SPF_PURGEBEFORESPEAK);
    if (FAILED(hr)) {
        // Nothing will be spoken, so no end event would ever clear the state: the caller hears
        // of it here instead.
        speaking_ = false;
        return hr;
    }
    return S_OK;
}

HRESULT qlSapi5SpeechManager::Stop() {
    if (!speaking_) return S_OK;
    // After the purge no event of the old speech comes (one being fired finishes first).
    voice_->Speak(std::nullopt, sapi::SPF_PURGEBEFORESPEAK);
    EndPause();
    // The end mark may have been reported meanwhile: -1 is fired once.
    if (speaking_.exchange(false)) FireOnSpeech(SpeechWord::Ended, lastSession_);
    return S_OK;
}

HRESULT qlSapi5SpeechManager::Pause() {
    if (!speaking_) return S_OK;
    if (paused_) {
        paused_ = false;
        voice_->Resume();
    } else {
        voice_->Pause();
        paused_ = true;
    }
    return S_OK;
}

void qlSapi5SpeechManager::EndPause() {
    if (paused_.exchange(false) && voice_) voice_->Resume();
}

HRESULT qlSapi5SpeechManager::get_Voices(VARIANT* pvarVoices) {
    if (!pvarVoices) return E_POINTER;
    return voices_.CopyTo(pvarVoices);
}

HRESULT qlSapi5SpeechManager::FindVoiceToken(std::u16string_view description,
                                             sapi::VoiceToken& token) const {
    for (auto& t : sapi::EnumerateTokens(sapi::kVoicesCategory, sapi::kUserDefaultUILanguage)) {
        if (t.description == description) {
            token = std::move(t);
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT qlSapi5SpeechManager::put_Voice(BSTR voice) {
    if (speaking_) Stop();
    const std::u16string_view name = com::View(voice);
    if (name.empty()) return S_OK;
    sapi::VoiceToken token;
    VL_RETURN_IF_FAILED(FindVoiceToken(name, token));
    if (voice_) voice_->SetVoice(token);
    return S_OK;
}

HRESULT qlSapi5SpeechManager::put_Speed(LONG speed) {
    rate_ = speed == -1 ? SHORT(-1) : ToVoiceScale(speed);
    return S_OK;
}

HRESULT qlSapi5SpeechManager::put_Pitch(LONG pitch) {
    pitch_ = pitch == -1 ? SHORT(-1) : ToVoiceScale(pitch);
    return S_OK;
}

HRESULT qlSapi5SpeechManager::put_Volume(LONG volume) {
    volume_ = volume == -1 ? SHORT(-1) : static_cast<SHORT>(std::clamp<LONG>(volume, 0, 100));
    return S_OK;
}

HRESULT qlSapi5SpeechManager::put_ConfigurationSettings(IqlConfigurationSettings*) {
    return S_OK;
}

void qlSapi5SpeechManager::NotifyCallback(sapi::Voice& voice) {
    // A listener may release the last reference to this object while it hears an event.
    const com::ComPtr<IUnknown> keepAlive(Identity());
    for (;;) {
        const auto events = voice.GetEvents(1);
        if (events.empty()) break;
        if (events[0].id != sapi::SPEI_TTS_BOOKMARK) continue;
        const BookmarkValue mark = ParseBookmark(events[0].bookmark);
        FireOnSpeech(mark.word, mark.session);
    }
}

HRESULT qlSapi5SpeechManager::FireOnSpeech(LONG word, LONG session) {
    const auto pass = firing_.Enter();
    if (!pass) return S_OK;
    if (word == -1) speaking_ = false;
    events_.Fire(word, session);
    return S_OK;
}

}  // namespace vl::speech
