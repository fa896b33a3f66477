/*
 * Each event crosses threads as a closure holding the two numbers and a weak reference to the
 * form, so one that arrives after the form is unloaded or destroyed is dropped.
 */
#include "tools/EngineProbe/EngineEvents.h"

#include "tools/EngineProbe/Form1.h"

namespace vl::engineprobe {

EngineEvents::EngineEvents(std::weak_ptr<Form1> form)
    : form_(std::move(form)), formThread_(win::CurrentThreadId()) {}

const com::DispatchTable& EngineEvents::DispatchTable() {
    static const com::DispatchTable table{com::DispatchMembers<EngineEvents>::Method(
        u"OnSpeech", DISPID_IqlECISpeechManagerEvents_OnSpeech, &EngineEvents::OnSpeech)};
    return table;
}

HRESULT EngineEvents::OnSpeech(LONG nWord, LONG nSession) {
    // Captures copies and not `this`, so a queued closure does not need the sink alive.
    win::PostClosure(formThread_, [form = form_, nWord, nSession] {
        if (const auto target = form.lock(); target && target->IsLoaded())
            target->OnSpeech(nWord, nSession);
    });
    return S_OK;
}

}  // namespace vl::engineprobe
