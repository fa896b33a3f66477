// clsWindowHook: subclasses one window and raises BeforeMessage for every message it gets (the
// handler may change the message, or cancel it with a result of its own) and AfterMessage with
// the result. One object of the library subclasses a window at a time: starting on a window
// another object subclasses undoes that object's subclassing first. The window registry holds an
// object while it subclasses, so StopHooking must come before its last release.
//
// The subclassing is the platform's (win::Subclass), so it can end in any order with other
// subclassing of the same window. `OldWndProc` is a number standing for the procedure the window
// had before; messages go on through the chain, so a number written into it is kept but
// redirects nothing.
#pragma once

#include "interfaces/VLHook.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "platform/win/window_messages.h"

namespace vl::vlhook {

class clsWindowHook final
    : public com::Object<com::Dual<_clsWindowHook>, com::ConnectionPointContainer> {
public:
    ~clsWindowHook() override;

    HRESULT get_hwnd(LONG* hwnd) override;
    HRESULT get_OldWndProc(LONG* proc) override;
    HRESULT put_OldWndProc(LONG proc) override;
    HRESULT RaiseEventBeforeMessage(LONG* uMsg, LONG* wParam, LONG* lParam, LONG* retValue,
                                    VARIANT_BOOL* Cancel) override;
    HRESULT RaiseEventAfterMessage(LONG uMsg, LONG wParam, LONG lParam, LONG* retValue) override;
    HRESULT StartHooking(LONG hwnd, VARIANT_BOOL* started) override;
    HRESULT StopHooking(VARIANT_BOOL* stopped) override;
    HRESULT put_IsVocaline(VARIANT_BOOL value) override;

    // Takes the library's procedure out of the window's chain.
    void Unsubclass() { subclass_.Remove(); }

private:
    win::HWND hwnd_ = 0;
    LONG oldWndProc_ = 0;
    win::Subclass subclass_;
    com::ConnectionPoint events_{*this, IID___clsWindowHook};
};

HRESULT CreateClsWindowHook(REFIID iid, void** object);

}  // namespace vl::vlhook
