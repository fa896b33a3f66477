#include "speech/qlSpeechControl/qlEventSink.h"

namespace vl::speech {

void qlEventSink::SetTarget(IqlVTBLSpeechEvents* target) {
    std::shared_ptr<Route> previous = target ? std::make_shared<Route>(target) : nullptr;
    {
        std::lock_guard lock(mutex_);
        std::swap(previous, route_);
    }
    if (!previous) return;
    // Outside the lock, so that the event on its way can finish; the previous target goes after
    // it, on this thread, as its end may call back.
    previous->gate.Close();
    previous->sink.reset();
}

HRESULT qlEventSink::OnSpeech(LONG lWord, LONG lSession) {
    std::shared_ptr<Route> route;
    {
        std::lock_guard lock(mutex_);
        route = route_;
    }
    if (!route) return S_OK;
    const auto pass = route->gate.Enter();
    if (!pass) return S_OK;
    // Released inside the pass: a target replaced from inside its own event ends here.
    const com::ComPtr<IqlVTBLSpeechEvents> target = route->sink;
    return target->OnSpeech(lWord, lSession);
}

}  // namespace vl::speech
