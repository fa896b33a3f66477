/*
 * Turns each COM call of a test into a call on the TestEngineState that the engines read,
 * converting COM types on the way; it holds no state itself.
 */
#include "tests/speech_test_engine/TestEngineControl.h"

#include "platform/com/safearray.h"
#include "tests/speech_test_engine/TestEngineState.h"

namespace vl::speech::testing {

HRESULT TestEngineControl::Reset() {
    TestEngineState::Instance().Reset();
    return S_OK;
}

HRESULT TestEngineControl::put_Threaded(VARIANT_BOOL threaded) {
    // Only VARIANT_TRUE, which is -1, switches this on; a plain 1 counts as off.
    TestEngineState::Instance().SetThreaded(threaded == VARIANT_TRUE);
    return S_OK;
}

HRESULT TestEngineControl::FailInitialise(BSTR engine) {
    // Must be spelled as the engine's name, "A" or "B"; another text is stored but matches no
    // engine.
    TestEngineState::Instance().FailInitialise(std::u16string(com::View(engine)));
    return S_OK;
}

HRESULT TestEngineControl::ListNonVoice(BSTR engine) {
    TestEngineState::Instance().ListNonVoice(std::u16string(com::View(engine)));
    return S_OK;
}

HRESULT TestEngineControl::FailSpeak(LONG hr) {
    TestEngineState::Instance().SetSpeakFailure(hr);
    return S_OK;
}

HRESULT TestEngineControl::put_ServerNotices(VARIANT_BOOL on) {
    TestEngineState::Instance().SetServerNotices(on == VARIANT_TRUE);
    return S_OK;
}

HRESULT TestEngineControl::get_Calls(VARIANT* calls) {
    if (!calls) return E_POINTER;
    // A snapshot in the order of recording; later calls do not appear in it.
    return com::Variant(com::SafeArray::OfStrings(TestEngineState::Instance().Calls()))
        .Detach(calls);
}

}  // namespace vl::speech::testing
