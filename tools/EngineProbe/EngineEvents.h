// The plug-in's word events for the form. The plug-in fires OnSpeech on its engine's thread; each
// event is posted to the form's thread, so the form sees them one at a time in the order fired.
#pragma once

#include <memory>

#include "interfaces/QLECIPLUGINLib.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"
#include "platform/win/message_queue.h"

namespace vl::engineprobe {

class Form1;

class EngineEvents final
    : public com::Object<com::Dispinterface<_IqlECISpeechManagerEvents, EngineEvents>> {
public:
    // `form` is reached on the thread that makes the sink, while it lives.
    explicit EngineEvents(std::weak_ptr<Form1> form);
    static const com::DispatchTable& DispatchTable();
    HRESULT OnSpeech(LONG nWord, LONG nSession);

private:
    std::weak_ptr<Form1> form_;
    win::ThreadId formThread_;
};

}  // namespace vl::engineprobe
