// clsMessageHook: a mouse hook on one thread of this process, reporting every mouse message as
// the event Message, whose handler may cancel it. Only the active message hook (the object that
// hooked last) hears the hook procedure; an object stays alive while it is the active one.
#pragma once

#include "interfaces/VLHook.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "platform/win/hooks.h"

namespace vl::vlhook {

class clsMessageHook final
    : public com::Object<com::Dual<_clsMessageHook>, com::ConnectionPointContainer> {
public:
    ~clsMessageHook() override;

    HRESULT get_HookID(LONG* hook) override;
    // A mouse hook whatever the kind asked for; thread 0 (every thread of the desktop, which
    // would load the library into other processes) is refused: the answer is then 0.
    HRESULT Hook(enumEmpToolsHookTypes lHookType, LONG* lThreadID, LONG* hook) override;
    HRESULT UnHook() override;

    // Raises Message; true when a handler cancelled it.
    bool RaiseMessage(int code, win::WPARAM wParam, win::LPARAM lParam);
    win::HHOOK hookId() const { return hookId_; }

private:
    win::HHOOK hookId_ = 0;
    bool hooked_ = false;
    enumEmpToolsHookTypes hookType_ = eethtKeyboard;  // kept, not used
    com::ConnectionPoint events_{*this, IID___clsMessageHook};
};

HRESULT CreateClsMessageHook(REFIID iid, void** object);

}  // namespace vl::vlhook
