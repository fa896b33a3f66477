/*
 * Implements engines that produce no sound: they write down the calls they get and send scripted
 * events. Record puts the engine's name before each call and stores it in the shared
 * TestEngineState, which also tells the engine when to fail, what to list and on which thread to
 * fire. Initialise creates the voice objects that get_Voices later hands out. Speak checks its
 * input, records it, and then ends in a failure, in server notices or in word events, which Fire
 * passes to the connected sinks.
 */
#include "tests/speech_test_engine/TestEngine.h"

#include "platform/base/try.h"
#include "platform/com/creation.h"
#include "platform/com/error_info.h"
#include "platform/com/safearray.h"
#include "tests/speech_test_engine/TestEngineState.h"

namespace vl::speech::testing {
namespace {

// Widens character by character, which is exact because the text holds only ASCII digits and
// perhaps a minus sign.
std::u16string Number(LONG value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

// Test Nobody is missing from the fixture's safevoices.ini on purpose of the tests: it is offered
// by the engine but must be refused on selection.
TestEngineA::TestEngineA() : TestEngine({u"A", {u"Test Alice", u"Test Bob", u"Test Nobody"}}) {}
TestEngineB::TestEngineB() : TestEngine({u"B", {u"Test Carol"}}) {}

void TestEngine::Record(std::u16string_view call) const {
    TestEngineState::Instance().Record(kind_.name + u"." + std::u16string(call));
}

HRESULT TestEngine::Initialise() {
    Record(u"Initialise");
    // Tested after recording, so a refused Initialise still shows up in the calls, and before the
    // list is cleared, so it leaves voices_ as it was.
    if (TestEngineState::Instance().InitialiseFails(kind_.name)) return E_FAIL;
    // Without this a second Initialise would list each voice twice.
    voices_.clear();
    for (const auto& name : kind_.voices) {
        com::ComPtr<IqlVoicePrivate> voice;
        VL_RETURN_IF_FAILED(com::CoCreate(CLSID_qlVoice, voice));
        // Every voice gets the same id, so the ids by which tests select, such as 2 for Test Bob,
        // come from elsewhere.
        voice->put_Id(-1);
        voice->put_Name(com::Bstr(name).get());
        voice->put_VoiceType(com::Bstr(u"qlTest").get());
        voice->put_SupportsSavingToMp3(VARIANT_FALSE);
        voices_.push_back(voice.As<IDispatch>());
    }
    return S_OK;
}

HRESULT TestEngine::Uninitialise() {
    Record(u"Uninitialise");
    return S_OK;
}

HRESULT TestEngine::put_ConfigurationSettings(IqlConfigurationSettings* settings) {
    Record(u"ConfigurationSettings");
    settings_ = settings;
    return settings ? S_OK : E_INVALIDARG;
}

HRESULT TestEngine::get_Voices(VARIANT* pvarVoices) {
    if (!pvarVoices) return E_POINTER;
    Record(u"Voices");
    // A copy, so the extra object below never enters voices_ and is gone once the test resets the
    // state.
    std::vector<com::ComPtr<IDispatch>> listed = voices_;
    if (TestEngineState::Instance().ListsNonVoice(kind_.name)) {
        com::ComPtr<IDispatch> settings;  // a dispatch object, but no voice
        if (const HRESULT hr = com::CoCreate(CLSID_qlSpeechSettings, settings); FAILED(hr))
            return hr;
        listed.push_back(settings);
    }
    com::SafeArray list = com::SafeArray::Vector(VT_DISPATCH, ULONG(listed.size()));
    for (std::size_t i = 0; i < listed.size(); ++i)
        list.Put(LONG(i), com::Variant(listed[i].get()));
    return com::Variant(std::move(list)).Detach(pvarVoices);
}

HRESULT TestEngine::put_Voice(BSTR voice) {
    // Any name is accepted and nothing is selected; the events that Speak fires do not depend on
    // the voice.
    Record(u"Voice=" + std::u16string(com::View(voice)));
    return S_OK;
}

HRESULT TestEngine::put_Speed(LONG speed) {
    Record(u"Speed=" + Number(speed));
    return S_OK;
}

HRESULT TestEngine::put_Volume(LONG volume) {
    Record(u"Volume=" + Number(volume));
    return S_OK;
}

HRESULT TestEngine::put_Pitch(LONG pitch) {
    Record(u"Pitch=" + Number(pitch));
    return S_OK;
}

namespace {

// The speech server's texts for its failures.
std::u16string ServerDescription(HRESULT failure) {
    // The case labels are unsigned, while an HRESULT with the top bit set is negative, hence the
    // cast.
    switch (static_cast<std::uint32_t>(failure)) {
        case 0xE0040001:
            return u"Cannot connect to a Quillon speech server.";
        case 0xE0040002:
            return u"The speech request timed out.";
        case 0xE0040003:
            return u"The response from the speech server is invalid.";
        case 0xE0040005:
            return u"The speech server is busy. Try again later.";
        case 0xE0040006:
        case 0xE0040008:
            return u"An unexpected error has occurred on the speech server.";
        default:
            return u"Automation error: the test engine was told to fail.";
    }
}

}  // namespace

HRESULT TestEngine::Speak(VARIANT varWordsToSpeak, LONG lSession,
                          IqlSpeechSettings* poSpeechSettings) {
    // These checks come before Record, so a rejected request leaves no trace in the calls.
    if (!poSpeechSettings) return E_INVALIDARG;
    if (varWordsToSpeak.vt != (VT_ARRAY | VT_BSTR)) return E_FAIL;
    const auto words = com::SafeArray::CopyOf(varWordsToSpeak.parray).ToStrings();
    if (!words) return E_FAIL;
    // Stays false if the settings object does not fill it in, and then no word events are fired.
    VARIANT_BOOL bookmarks = VARIANT_FALSE;
    poSpeechSettings->get_BookmarksEnabled(&bookmarks);

    // Session 1 with bookmarks on and the single word "one" gives "Speak 1 -1 [one]"; VARIANT_TRUE
    // prints as -1.
    std::u16string call = u"Speak " + Number(lSession) + u" " + Number(bookmarks) + u" ";
    for (const auto& word : *words)
        call.append(u"[").append(word).append(u"]");
    Record(call);

    auto& state = TestEngineState::Instance();
    // Only negative codes count as failures; 0, the value after a reset, lets the request go on.
    // The call is already recorded by now.
    if (const HRESULT failure = static_cast<HRESULT>(state.SpeakFailure()); FAILED(failure)) {
        com::ErrorDetails details;
        details.source = u"TestEngine";
        details.description = ServerDescription(failure);
        return com::ReportError(failure, details);
    }
    // Decided before the bookmarks are looked at, so notices are sent even with bookmarks off, and
    // no word events follow them.
    if (state.ServerNotices()) {
        VARIANT_BOOL save = VARIANT_FALSE;
        poSpeechSettings->get_SaveToMp3(&save);
        auto notices = [this, save, lSession] {
            // When saving, both numbers of a pair are fixed, so a listener cannot tell from them
            // which session is meant.
            if (save == VARIANT_TRUE) {
                Fire(-5, -5);
                Fire(-4, -4);
            } else {
                Fire(-2, lSession);
                Fire(-3, lSession);
            }
        };
        if (state.Threaded())
            thread_.Post(notices);
        else
            notices();
        return S_OK;
    }

    // Without bookmarks the engines mark nothing in the text, so nothing is reported.
    if (bookmarks != VARIANT_TRUE) return S_OK;
    const LONG count = LONG(words->size());
    // Captures the count and session by value, because a posted job may run after Speak has
    // returned and `words` is gone.
    auto fireAll = [this, count, lSession] {
        Fire(-2, lSession);
        for (LONG i = 0; i < count; ++i)
            Fire(i, lSession);
        Fire(-1, lSession);
    };
    if (TestEngineState::Instance().Threaded()) {
        thread_.Post(fireAll);
    } else {
        // Here all events arrive on the caller's thread before Speak returns.
        fireAll();
    }
    return S_OK;
}

// Runs on thread_ or on the caller of Speak. What a sink returns is dropped.
void TestEngine::Fire(LONG word, LONG session) {
    events_.ForEach<IqlVTBLSpeechEvents>(
        [&](IqlVTBLSpeechEvents& sink) { sink.OnSpeech(word, session); });
}

HRESULT TestEngine::Stop() {
    Record(u"Stop");
    return S_OK;
}

HRESULT TestEngine::Pause() {
    Record(u"Pause");
    return S_OK;
}

}  // namespace vl::speech::testing
