/*
 * Installs a WH_MOUSE hook whose shared procedure, MouseHookProc, calls RaiseMessage on whichever
 * object is the active one. Hook makes its object active once the hook is in place, and UnHook
 * gives that place up only if the object still holds it.
 */
#include "aids/VLHook/clsMessageHook.h"

#include "aids/VLHook/mdlMain.h"

namespace vl::vlhook {

clsMessageHook::~clsMessageHook() {
    // The shared state keeps the active object alive, so a hook still installed here belongs to an
    // object that another one has since replaced as active.
    if (hooked_) UnHook();
}

HRESULT clsMessageHook::get_HookID(LONG* hook) {
    if (!hook) return E_POINTER;
    *hook = static_cast<LONG>(hookId_);
    return S_OK;
}

HRESULT clsMessageHook::Hook(enumEmpToolsHookTypes lHookType, LONG* lThreadID, LONG* hook) {
    if (!hook) return E_POINTER;
    if (hooked_) UnHook();
    // If UnHook failed, hooked_ is still set: the old hook stays and its handle is the answer.
    if (!hooked_ && lThreadID && *lThreadID != 0) {
        hookId_ = win::SetWindowsHookEx(win::WH_MOUSE, MouseHookProc,
                                        static_cast<win::ThreadId>(*lThreadID));
        if (hookId_ > 0) {
            hooked_ = true;
            SetActiveMessageHook(this);
        }
    }
    hookType_ = lHookType;
    *hook = static_cast<LONG>(hookId_);
    return S_OK;
}

HRESULT clsMessageHook::UnHook() {
    if (!win::UnhookWindowsHookEx(hookId_)) return S_OK;
    hooked_ = false;
    hookId_ = 0;
    // Another object that hooked since stays the active one: its hook still reports to it.
    if (ActiveMessageHook().get() == this) SetActiveMessageHook(nullptr);
    return S_OK;
}

bool clsMessageHook::RaiseMessage(int code, win::WPARAM wParam, win::LPARAM lParam) {
    VARIANT_BOOL cancel = VARIANT_FALSE;
    // The handler writes into cancel through the by-reference argument, so it is read only after
    // the event has been raised.
    events_.FireDispatch(DISPID_clsMessageHook_Message,
                         {com::Variant(LONG(code)), com::Variant(AsLong(std::intptr_t(wParam))),
                          com::Variant(AsLong(lParam)), com::Variant::ByRef(VT_BOOL, &cancel)});
    return cancel != VARIANT_FALSE;
}

HRESULT CreateClsMessageHook(REFIID iid, void** object) {
    return com::CreateInstance<clsMessageHook>(iid, object);
}

}  // namespace vl::vlhook
