#include "speech/plugins/qlECIPlugin/qlECISpeechManager.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>

#include "interfaces/ReadingCodes.h"
#include "platform/base/text.h"
#include "platform/base/try.h"
#include "platform/com/creation.h"
#include "platform/com/safearray.h"
#include "platform/win/clock.h"
#include "speech/common/SpeakRequest.h"
#include "speech/plugins/qlECIPlugin/EciLocale.h"

namespace vl::speech {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The engine's instances stop at once; this only bounds the wait for one that does not.
constexpr auto kSilenceTimeout = std::chrono::seconds(2);

// The object whose events the engine callback fires: the one Initialise set last. Never
// destroyed, so that no reference is released while the process ends.
std::mutex gCurrentMutex;
com::ComPtr<qlECISpeechManager>& CurrentObject() {
    static auto* current = new com::ComPtr<qlECISpeechManager>;
    return *current;
}

com::ComPtr<qlECISpeechManager> Current() {
    std::lock_guard lock(gCurrentMutex);
    return CurrentObject();
}

}  // namespace

qlECISpeechManager::~qlECISpeechManager() {
    DeleteEngine();
}

HRESULT qlECISpeechManager::FinalConstruct() {
    return EciEngine::Load(eci_);
}

void qlECISpeechManager::DeleteEngine() {
    if (const EciHandle engine = engine_.exchange(nullptr)) eci_.close(engine);
}

void qlECISpeechManager::SendVoiceSetting(int parameter, SHORT value) {
    if (const EciHandle engine = engine_)
        eci_.voiceSetting(engine, ECI_ACTIVE_VOICE, parameter, value);
}

HRESULT qlECISpeechManager::Initialise() {
    lastSession_ = -999;
    DeleteEngine();  // a second Initialise starts afresh rather than losing an instance
    const EciHandle engine = eci_.open();
    if (!engine) return E_FAIL;
    engine_ = engine;

    voiceCount_ = 0;
    voices_ = com::Variant(com::SafeArray::Vector(VT_DISPATCH, ECI_PRESET_COUNT));
    char name[ECI_VOICE_NAME_SIZE] = {};
    for (int preset = 1; preset <= ECI_PRESET_COUNT; ++preset) {
        eci_.presetName(engine, preset, name);
        com::ComPtr<IqlVoice> voice;
        VL_RETURN_IF_FAILED(com::CoCreate(CLSID_qlVoice, voice));
        com::ComPtr<IqlVoicePrivate> fill;
        if (FAILED(voice->QueryInterface(IID_IqlVoicePrivate, fill.put_void()))) return E_FAIL;
        VL_RETURN_IF_FAILED(fill->put_Id(-1));
        VL_RETURN_IF_FAILED(fill->put_Name(com::Bstr(text::FromAnsi(name)).get()));
        VL_RETURN_IF_FAILED(fill->put_VoiceType(com::Bstr(u"qlECI").get()));
        VL_RETURN_IF_FAILED(fill->put_SupportsSavingToMp3(VARIANT_FALSE));
        IDispatch* element = voice.get();
        VL_RETURN_IF_FAILED(SafeArrayPutElement(voices_.parray, &voiceCount_, element));
        ++voiceCount_;
    }

    {
        std::lock_guard lock(gCurrentMutex);
        CurrentObject() = com::ComPtr<qlECISpeechManager>(this);
    }
    dialect_ = ECI_DIALECT_BRITISH_ENGLISH;
    firing_.Reopen();
    return S_OK;
}

HRESULT qlECISpeechManager::Uninitialise() {
    firing_.Close();
    Stop();
    voices_.Clear();
    voiceCount_ = 0;
    DeleteEngine();
    std::lock_guard lock(gCurrentMutex);
    if (CurrentObject().get() == this) CurrentObject().reset();
    return S_OK;
}

HRESULT qlECISpeechManager::put_ConfigurationSettings(IqlConfigurationSettings* settings) {
    if (!settings) return E_POINTER;
    com::Bstr locale;
    VL_RETURN_IF_FAILED(settings->get_Locale(locale.put()));
    dialect_ = DialectOfLocale(text::ToAnsi(locale.view()));
    return S_OK;
}

HRESULT qlECISpeechManager::Speak(VARIANT varWordsToSpeak, LONG lSession,
                                  IqlSpeechSettings* poSpeechSettings) {
    // The previous request ends first, while its instance still exists, so that its end event
    // comes before anything of this one.
    Stop();
    DeleteEngine();
    const EciHandle engine = eci_.open();
    engine_ = engine;
    if (!engine) return E_FAIL;

    eci_.usePreset(engine, voiceNumber_, ECI_ACTIVE_VOICE);
    if (volume_ < 0) volume_ = 80;
    if (speed_ < 0) speed_ = 50;
    if (pitch_ < 0) pitch_ = 50;
    eci_.voiceSetting(engine, ECI_ACTIVE_VOICE, ECI_VOICE_VOLUME, volume_);
    eci_.voiceSetting(engine, ECI_ACTIVE_VOICE, ECI_VOICE_SPEED, speed_);
    eci_.voiceSetting(engine, ECI_ACTIVE_VOICE, ECI_VOICE_PITCH, pitch_);

    const auto request = ReadSpeakRequest(varWordsToSpeak, poSpeechSettings, [this] { Stop(); });
    if (!request) return request.error();
    if (eci_.setting(engine, ECI_PARAM_DIALECT, dialect_) < 0 &&
        eci_.setting(engine, ECI_PARAM_DIALECT, ECI_DIALECT_BRITISH_ENGLISH) < 0)
        return E_FAIL;

    paused_ = false;
    eci_.addMarker(engine, -2);
    bool apart = true;  // the input so far ends between words
    for (std::size_t i = 0; i < request->words.size(); ++i) {
        // The engine library takes ANSI text: the words are converted here, and only here.
        const std::string ansi = text::ToAnsi(request->words[i]);
        // Words usually bring the blank that follows them; one that does not is kept apart
        // from the next word by a blank, so that the two are not spoken as one.
        if (!ansi.empty() && !apart && !IsBlank(ansi.front())) eci_.appendText(engine, " ");
        if (request->withBookmarks) eci_.addMarker(engine, std::int32_t(i));
        eci_.appendText(engine, ansi.empty() ? nullptr : ansi.c_str());
        if (!ansi.empty()) apart = IsBlank(ansi.back());
    }
    eci_.addMarker(engine, -1);
    paused_ = false;

    eci_.setNotify(engine, &qlECISpeechManager::EngineCallback, lSession);
    lastSession_ = lSession;
    return eci_.speakInput(engine) < 0 ? E_FAIL : S_OK;
}

void qlECISpeechManager::WaitForSilence(EciHandle engine) const {
    const auto deadline = win::Now() + kSilenceTimeout;
    while ((eci_.isSpeaking(engine) & 0xFF) != 0 && win::Now() < deadline)
        win::Sleep(std::chrono::milliseconds(1));
}

HRESULT qlECISpeechManager::Stop() {
    // The engine is stopped even before its start marker has been heard, so that no event of a
    // stopped request can follow; the end event only comes for a request that had started.
    if (const EciHandle engine = engine_) {
        eci_.halt(engine);
        WaitForSilence(engine);
    }
    paused_ = false;
    FireOnSpeech(SpeechWord::Ended, lastSession_);
    return S_OK;
}

HRESULT qlECISpeechManager::Pause() {
    if (!speaking_) return S_OK;
    const bool paused = !paused_;
    paused_ = paused;
    if (const EciHandle engine = engine_) eci_.hold(engine, paused ? 1 : 0);
    return S_OK;
}

HRESULT qlECISpeechManager::get_Voices(VARIANT* pvarVoices) {
    if (!pvarVoices) return E_POINTER;
    return voices_.CopyTo(pvarVoices);
}

HRESULT qlECISpeechManager::put_Voice(BSTR voice) {
    if (speaking_) Stop();
    const std::string name = text::ToAnsi(com::View(voice));
    if (name.empty()) return S_OK;
    const EciHandle engine = engine_;
    SHORT found = 0;
    for (int preset = 1; preset <= ECI_PRESET_COUNT && !found; ++preset) {
        char presetName[ECI_VOICE_NAME_SIZE] = {};
        if (engine) eci_.presetName(engine, preset, presetName);
        if (name == presetName) found = static_cast<SHORT>(preset);
    }
    if (!found) return E_FAIL;
    voiceNumber_ = found;
    eci_.usePreset(engine, found, ECI_ACTIVE_VOICE);
    SendVoiceSetting(ECI_VOICE_VOLUME, volume_);
    SendVoiceSetting(ECI_VOICE_SPEED, speed_);
    SendVoiceSetting(ECI_VOICE_PITCH, pitch_);
    return S_OK;
}

namespace {

// A negative value means "not set" (-1); others are the engine's 0..100.
SHORT StoredSetting(LONG value) {
    return value < 0 ? SHORT(-1) : static_cast<SHORT>(std::min<LONG>(value, 100));
}

}  // namespace

HRESULT qlECISpeechManager::put_Speed(LONG speed) {
    speed_ = StoredSetting(speed);
    if (speed_ >= 0) SendVoiceSetting(ECI_VOICE_SPEED, speed_);
    return S_OK;
}

HRESULT qlECISpeechManager::put_Volume(LONG volume) {
    volume_ = StoredSetting(volume);
    if (volume_ >= 0) SendVoiceSetting(ECI_VOICE_VOLUME, volume_);
    return S_OK;
}

HRESULT qlECISpeechManager::put_Pitch(LONG pitch) {
    pitch_ = StoredSetting(pitch);
    if (pitch_ >= 0) SendVoiceSetting(ECI_VOICE_PITCH, pitch_);
    return S_OK;
}

int qlECISpeechManager::EngineCallback(EciHandle, int message, int32_t parameter,
                                       intptr_t session) {
    // Only index markers are word events; any other notice of the engine is not one.
    if (message != ECI_MESSAGE_INDEX) return 1;
    if (const auto target = Current()) target->FireOnSpeech(parameter, static_cast<LONG>(session));
    return 1;
}

HRESULT qlECISpeechManager::FireOnSpeech(LONG word, LONG session) {
    if (word == -1) {
        if (!started_.exchange(false)) return S_OK;  // an end without a start
        speaking_ = false;
    }
    const auto pass = firing_.Enter();
    if (!pass) return S_OK;
    if (word == -2) {
        speaking_ = true;
        started_ = true;
    }
    events_.Fire(word, session);
    return S_OK;
}

}  // namespace vl::speech
