// The one sink that the plug-in manager connects to the current engine: it passes every word
// event on to its target (the speech manager), on the engine's thread.
#pragma once

#include <memory>
#include <mutex>

#include "interfaces/QLSPEECHCONTROLLib.h"
#include "platform/com/call_gate.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"

namespace vl::speech {

class qlEventSink
    : public com::Object<com::Dual<IqlEventSink>, IqlVTBLSpeechEvents,
                         com::ConnectionPointContainer, com::SupportErrorInfoFor<IqlEventSink>> {
public:
    // Replaces the target (null: none). Once it has returned, no event into the previous target
    // runs on another thread and none starts: it waits for an event on its way there, serving
    // work sent to its thread meanwhile (com::CallGate), and then releases it. Called from inside
    // an event, it waits for none of its own thread's.
    void SetTarget(IqlVTBLSpeechEvents* target);

    // The target's answer; S_OK, dropping the event, while there is no target.
    HRESULT OnSpeech(LONG lWord, LONG lSession) override;

private:
    // A target and the gate of the events on their way to it. Events read `sink` only inside a
    // pass; SetTarget releases it once the gate is closed.
    struct Route {
        explicit Route(IqlVTBLSpeechEvents* target) : sink(target) {}
        com::ComPtr<IqlVTBLSpeechEvents> sink;
        com::CallGate gate;
    };

    mutable std::mutex mutex_;
    std::shared_ptr<Route> route_;
    com::ConnectionPoint events_{*this, IID__IqlEventSinkEvents};
};

}  // namespace vl::speech
