// The control object of the speech test engine: a view of the state its engines share.
#pragma once

#include "platform/com/object.h"
#include "tests/speech_test_engine/test_engine.h"

namespace vl::speech::testing {

class TestEngineControl final : public com::Object<ITestEngineControl> {
public:
    HRESULT Reset() override;
    HRESULT put_Threaded(VARIANT_BOOL threaded) override;
    HRESULT FailInitialise(BSTR engine) override;
    HRESULT ListNonVoice(BSTR engine) override;
    HRESULT get_Calls(VARIANT* calls) override;
    HRESULT FailSpeak(LONG hr) override;
    HRESULT put_ServerNotices(VARIANT_BOOL on) override;
};

}  // namespace vl::speech::testing
