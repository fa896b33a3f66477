// Type library VLHook 1.0: thread mouse hooks and window subclassing as COM objects, with their
// events, and the names of window messages. Three classes: clsGlobalMultiUseFunctions (message
// names), clsMessageHook (a mouse hook on one thread) and clsWindowHook (one subclassed window).
// Dual interfaces; DISPIDs number the members from 1 in interface order, a property's get and let
// sharing one. Booleans are 16-bit (True = -1).
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/dispatch_table.h"

inline constexpr GUID LIBID_VLHook = MakeGuid("C56EB45A-8E2F-427D-8062-573C7D3A3888");
inline constexpr CLSID CLSID_clsGlobalMultiUseFunctions =
    MakeGuid("7C4AC8A7-C5F3-4443-9B8F-0A40630A5ABE");
inline constexpr CLSID CLSID_clsMessageHook = MakeGuid("D528AD53-F297-4003-BCDD-B130DE9C594B");
inline constexpr CLSID CLSID_clsWindowHook = MakeGuid("DFDAF194-0B2C-4820-9EA1-AD1B10EC4519");

// Whatever kind is asked for, Hook installs a mouse hook.
enum enumEmpToolsHookTypes : LONG {
    eethtKeyboard = 0,
    eethtMouse = 1,
    eethtMessage = 2,
    eethtWindow = 3,
};

struct _clsGlobalMultiUseFunctions : IDispatch {
    // The platform's constant name of a window message, or "UNKNOWN MESSAGE : " and its number in
    // hexadecimal.
    virtual HRESULT GetWMMessageName(LONG nMsg, BSTR* name) = 0;
};
VL_DEFINE_IID(_clsGlobalMultiUseFunctions, "BE816566-5045-4982-880A-6DAD86D78DE5");

struct _clsMessageHook : IDispatch {
    virtual HRESULT get_HookID(LONG* hook) = 0;  // 0 when not hooked
    // Installs a mouse hook on the thread *lThreadID (never on every thread: 0 is refused) and
    // answers its handle, 0 when none was installed.
    virtual HRESULT Hook(enumEmpToolsHookTypes lHookType, LONG* lThreadID, LONG* hook) = 0;
    virtual HRESULT UnHook() = 0;
};
VL_DEFINE_IID(_clsMessageHook, "5863FCB1-3F89-4996-8B68-3E07FAD292E4");

struct _clsWindowHook : IDispatch {
    virtual HRESULT get_hwnd(LONG* hwnd) = 0;
    // A number standing for the window's procedure before the subclassing (0 before any).
    virtual HRESULT get_OldWndProc(LONG* proc) = 0;
    virtual HRESULT put_OldWndProc(LONG proc) = 0;
    virtual HRESULT RaiseEventBeforeMessage(LONG* uMsg, LONG* wParam, LONG* lParam, LONG* retValue,
                                            VARIANT_BOOL* Cancel) = 0;
    virtual HRESULT RaiseEventAfterMessage(LONG uMsg, LONG wParam, LONG lParam, LONG* retValue) = 0;
    virtual HRESULT StartHooking(LONG hwnd, VARIANT_BOOL* started) = 0;
    virtual HRESULT StopHooking(VARIANT_BOOL* stopped) = 0;
    // The wheel flag of the whole library: the mouse hook swallows WM_MOUSEWHEEL while it is set.
    virtual HRESULT put_IsVocaline(VARIANT_BOOL value) = 0;
};
VL_DEFINE_IID(_clsWindowHook, "4C3072A9-2370-40FC-84F4-90826AE19FDA");

// Events (dispatch-only). __clsMessageHook: Message(idHook, wParam, lParam: Long by value;
// Cancel: Boolean by reference) is DISPID 1.
struct __clsMessageHook : IDispatch {};
VL_DEFINE_IID(__clsMessageHook, "7AF45C1C-01C3-4723-8A49-1706E878B832");
inline constexpr DISPID DISPID_clsMessageHook_Message = 1;

// __clsWindowHook: BeforeMessage(uMsg, wParam, lParam, retValue: Long; Cancel: Boolean; all by
// reference) is DISPID 1; AfterMessage(uMsg, wParam, lParam: Long by value; retValue: Long by
// reference) is DISPID 2.
struct __clsWindowHook : IDispatch {};
VL_DEFINE_IID(__clsWindowHook, "DC2E6E30-1AA6-475B-BDDC-3FE9589DDFB1");
inline constexpr DISPID DISPID_clsWindowHook_BeforeMessage = 1;
inline constexpr DISPID DISPID_clsWindowHook_AfterMessage = 2;

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsGlobalMultiUseFunctions>() {
    using M = vl::com::DispatchMembers<_clsGlobalMultiUseFunctions>;
    static const vl::com::DispatchTable table{
        M::Function(u"GetWMMessageName", 1, &_clsGlobalMultiUseFunctions::GetWMMessageName)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsMessageHook>() {
    using M = vl::com::DispatchMembers<_clsMessageHook>;
    static const vl::com::DispatchTable table{M::Get(u"HookID", 1, &_clsMessageHook::get_HookID),
                                              M::Function(u"Hook", 2, &_clsMessageHook::Hook),
                                              M::Method(u"UnHook", 3, &_clsMessageHook::UnHook)};
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsWindowHook>() {
    using M = vl::com::DispatchMembers<_clsWindowHook>;
    static const vl::com::DispatchTable table{
        M::Get(u"hwnd", 1, &_clsWindowHook::get_hwnd),
        M::Get(u"OldWndProc", 2, &_clsWindowHook::get_OldWndProc),
        M::Put(u"OldWndProc", 2, &_clsWindowHook::put_OldWndProc),
        M::Method(u"RaiseEventBeforeMessage", 3, &_clsWindowHook::RaiseEventBeforeMessage),
        M::Method(u"RaiseEventAfterMessage", 4, &_clsWindowHook::RaiseEventAfterMessage),
        M::Function(u"StartHooking", 5, &_clsWindowHook::StartHooking),
        M::Function(u"StopHooking", 6, &_clsWindowHook::StopHooking),
        M::Put(u"IsVocaline", 7, &_clsWindowHook::put_IsVocaline)};
    return table;
}
