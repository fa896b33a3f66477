// The one sink that the plug-in manager connects to the current engine: it passes every word
// event on to its target (the speech manager), on the engine's thread.
#pragma once

#include <mutex>

#include "interfaces/QLSPEECHCONTROLLib.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"

namespace vl::speech {

class qlEventSink
    : public com::Object<com::Dual<IqlEventSink>, IqlVTBLSpeechEvents,
                         com::ConnectionPointContainer, com::SupportErrorInfoFor<IqlEventSink>> {
public:
    // Replaces the target (null: none). Safe while events arrive on an engine's thread: an event
    // already on its way still reaches the target it started with, which stays alive meanwhile.
    void SetTarget(IqlVTBLSpeechEvents* target);

    // The target's answer; S_OK, dropping the event, while there is no target.
    HRESULT OnSpeech(LONG lWord, LONG lSession) override;

private:
    mutable std::mutex mutex_;
    com::ComPtr<IqlVTBLSpeechEvents> target_;
    com::ConnectionPoint events_{*this, IID__IqlEventSinkEvents};
};

}  // namespace vl::speech
