// How an engine plug-in sends its word events (OnSpeech(word, session)) to its listeners: two
// connection points of the plug-in object, the engine's own dispatch event interface and
// IqlVTBLSpeechEvents. Every engine plug-in holds one and fires through it after its own rules
// (whether it is initialised, what a -1 or -2 does to its state).
#pragma once

#include "interfaces/QLSPEECHCONTROLBASELib.h"
#include "platform/com/connection_point.h"

namespace vl::speech {

class SpeechEventFanOut {
public:
    // The points belong to `container` (the plug-in object), dispatch interface first.
    SpeechEventFanOut(com::ConnectionPointContainer& container, REFIID dispatchEvents);

    // Every dispatch sink in connection order (Invoke of DISPID 1, IID_NULL, LCID 1024,
    // DISPATCH_METHOD, two VT_I4 arguments: word, then session), then every IqlVTBLSpeechEvents
    // sink in connection order. Sinks' results are ignored. Runs on the calling thread.
    void Fire(LONG word, LONG session) const;

private:
    com::ConnectionPoint dispatchEvents_;
    com::ConnectionPoint vtableEvents_;
};

}  // namespace vl::speech
