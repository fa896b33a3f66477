/*
 * Puts SubclassProc into a window's chain and enters the object in the shared registry, through
 * which that procedure finds it and raises the two events. The registry entry decides who owns a
 * window: StartHooking clears an earlier owner out before it registers itself, and StopHooking
 * undoes nothing unless the entry is still its own. hwnd_ keeps the last window asked for, even
 * after StopHooking.
 */
#include "aids/VLHook/clsWindowHook.h"

#include <atomic>

#include "aids/VLHook/mdlMain.h"

namespace vl::vlhook {
namespace {

// The numbers OldWndProc gives the procedures it stands for.
LONG NextProcedureNumber() {
    // Counts from 1, so 0 stays free for an object that has not subclassed a window yet; atomic,
    // as objects on several threads may draw numbers.
    static std::atomic<LONG> next{0};
    return ++next;
}

}  // namespace

clsWindowHook::~clsWindowHook() {
    if (hwnd_ == 0) return;
    VARIANT_BOOL ignored = VARIANT_FALSE;
    StopHooking(&ignored);
}

HRESULT clsWindowHook::get_hwnd(LONG* hwnd) {
    if (!hwnd) return E_POINTER;
    *hwnd = static_cast<LONG>(hwnd_);
    return S_OK;
}

HRESULT clsWindowHook::get_OldWndProc(LONG* proc) {
    if (!proc) return E_POINTER;
    *proc = oldWndProc_;
    return S_OK;
}

HRESULT clsWindowHook::put_OldWndProc(LONG proc) {
    oldWndProc_ = proc;
    return S_OK;
}

HRESULT clsWindowHook::RaiseEventBeforeMessage(LONG* uMsg, LONG* wParam, LONG* lParam,
                                               LONG* retValue, VARIANT_BOOL* Cancel) {
    if (!uMsg || !wParam || !lParam || !retValue || !Cancel) return E_POINTER;
    events_.FireDispatch(DISPID_clsWindowHook_BeforeMessage,
                         {com::Variant::ByRef(VT_I4, uMsg), com::Variant::ByRef(VT_I4, wParam),
                          com::Variant::ByRef(VT_I4, lParam), com::Variant::ByRef(VT_I4, retValue),
                          com::Variant::ByRef(VT_BOOL, Cancel)});
    return S_OK;
}

HRESULT clsWindowHook::RaiseEventAfterMessage(LONG uMsg, LONG wParam, LONG lParam, LONG* retValue) {
    if (!retValue) return E_POINTER;
    events_.FireDispatch(DISPID_clsWindowHook_AfterMessage,
                         {com::Variant(uMsg), com::Variant(wParam), com::Variant(lParam),
                          com::Variant::ByRef(VT_I4, retValue)});
    return S_OK;
}

HRESULT clsWindowHook::StartHooking(LONG hwnd, VARIANT_BOOL* started) {
    if (!started) return E_POINTER;
    *started = VARIANT_FALSE;
    // A window this object subclassed before is let go.
    if (hwnd_ != 0 && Registered(hwnd_).get() == this) {
        subclass_.Remove();
        Unregister(hwnd_);
    }
    hwnd_ = static_cast<win::HWND>(hwnd);
    if (hwnd_ == 0) return S_OK;
    // Another object of the library subclassing this window stops first.
    if (const auto other = Registered(hwnd_)) {
        // other holds a reference, so the object outlives the removal of its registry entry. Its
        // hwnd_ stays set, and its own later StopHooking finds a different owner and leaves the
        // window alone.
        other->Unsubclass();
        Unregister(hwnd_);
    }
    subclass_ = win::Subclass(hwnd_, SubclassProc);
    if (!subclass_.installed()) return S_OK;
    oldWndProc_ = NextProcedureNumber();
    Register(hwnd_, this);
    *started = VARIANT_TRUE;
    return S_OK;
}

HRESULT clsWindowHook::StopHooking(VARIANT_BOOL* stopped) {
    if (!stopped) return E_POINTER;
    *stopped = VARIANT_FALSE;
    if (hwnd_ == 0) return S_OK;
    // Only this object's own subclassing is undone: a window that another object has taken over
    // since stays with it.
    const auto registered = Registered(hwnd_);
    // Also the way out for a second StopHooking: the entry is gone, the lookup gives null, and the
    // answer is again true.
    if (registered.get() != this) {
        *stopped = VARIANT_TRUE;
        return S_OK;
    }
    subclass_.Remove();
    *stopped = Unregister(hwnd_) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// The flag is shared by the whole process and read by MouseHookProc, so it acts on the mouse hooks
// and not on this object's window.
HRESULT clsWindowHook::put_IsVocaline(VARIANT_BOOL value) {
    SetWheelFlag(value != VARIANT_FALSE);
    return S_OK;
}

HRESULT CreateClsWindowHook(REFIID iid, void** object) {
    return com::CreateInstance<clsWindowHook>(iid, object);
}

}  // namespace vl::vlhook
