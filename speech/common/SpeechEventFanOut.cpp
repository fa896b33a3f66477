/*
 * Turns one word event into two rounds of calls: a late-bound call carrying both numbers as VT_I4,
 * then a direct OnSpeech on each vtable sink, whose result the lambda drops.
 */
#include "speech/common/SpeechEventFanOut.h"

namespace vl::speech {

namespace {
constexpr DISPID kOnSpeech = 1;
}

SpeechEventFanOut::SpeechEventFanOut(com::ConnectionPointContainer& container,
                                     REFIID dispatchEvents)
    : dispatchEvents_(container, dispatchEvents),
      vtableEvents_(container, IID_IqlVTBLSpeechEvents) {}

void SpeechEventFanOut::Fire(LONG word, LONG session) const {
    dispatchEvents_.FireDispatch(kOnSpeech, {com::Variant::I4(word), com::Variant::I4(session)});
    vtableEvents_.ForEach<IqlVTBLSpeechEvents>(
        [&](IqlVTBLSpeechEvents& sink) { sink.OnSpeech(word, session); });
}

}  // namespace vl::speech
