#include "speech/qlSpeechControl/qlEventSink.h"

namespace vl::speech {

void qlEventSink::SetTarget(IqlVTBLSpeechEvents* target) {
    com::ComPtr<IqlVTBLSpeechEvents> previous(target);
    {
        std::lock_guard lock(mutex_);
        std::swap(previous, target_);
    }
    // The previous target is released outside the lock: its end may call back.
}

HRESULT qlEventSink::OnSpeech(LONG lWord, LONG lSession) {
    com::ComPtr<IqlVTBLSpeechEvents> target;
    {
        std::lock_guard lock(mutex_);
        target = target_;
    }
    return target ? target->OnSpeech(lWord, lSession) : S_OK;
}

}  // namespace vl::speech
