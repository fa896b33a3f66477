// Type library "VLPopups": pop-up notices. clsPUMS, the manager, shows clsPUM messages at an
// edge of the screen, animates them on its timer and raises PopupMessageClicked through the
// dispinterface __clsPUMS. Members are in slot order (7 onward); DISPIDs number them from 1 in
// interface order, a property's get and let sharing one.
#pragma once

#include "platform/base/colour.h"
#include "platform/com/dispatch.h"
#include "platform/com/dispatch_table.h"
#include "platform/forms/picture_object.h"

// Sets out the binary contract between a program that raises notices and the component that
// displays them. A caller fills in a _clsPUM, passes it by reference to _clsPUMS::Show, and can
// later reach a message through get_Item, read its state or end it with ClosePopUp. Content and
// options belong to the single message, while direction, delays, size and position are set on the
// manager. The same members can be reached by vtable slot or, through the dispatch tables at the
// end, by name and DISPID, so an interface and its table have to change together.
inline constexpr GUID LIBID_VLPopups = MakeGuid("65C8327D-1F40-4C84-B2F2-567609BB9F8D");
inline constexpr CLSID CLSID_clsPUMS = MakeGuid("755F38A6-8B17-4F4A-B719-A6682B74850C");
inline constexpr CLSID CLSID_clsPUM = MakeGuid("FE849179-EB37-44B9-A8F7-2D3425645808");
// Identifies the enumeration in the type library only; in C++ the values cross the interface as
// plain 32-bit integers.
inline constexpr GUID GUID_vbPopUpDirection = MakeGuid("01521E71-6101-4E1D-BE3D-2D99BF875DEE");

// The fixed LONG base keeps the size at 32 bits, as the wire needs. It also means that a caller
// can pass a number outside 0 to 3 without a compile error, so the type alone does not guarantee
// one of the four names.
enum vbPopUpDirection : LONG {
    vbPopUp = 0,     // grow upward from a bottom edge, stack upward
    vbPopDown = 1,   // grow downward, stack downward
    vbPopLeft = 2,   // grow leftward from a right edge, stack leftward
    vbPopRight = 3,  // grow rightward, stack rightward
};

// One message: its content, options and state.
struct _clsPUM : IDispatch {
    // The trailing numbers are vtable slots: IUnknown takes 0 to 2 and IDispatch 3 to 6, so the
    // first member here is 7. Callers compiled against the interface jump by slot, so inserting,
    // removing or swapping a line sends them to the wrong method. Each let stands before its get.
    virtual HRESULT put_Key(BSTR value) = 0;                       // 7
    // By the COM rules the caller owns the string it receives and frees it with SysFreeString; a
    // string passed to a put member stays the caller's.
    virtual HRESULT get_Key(BSTR* value) = 0;                      // 8
    virtual HRESULT put_Caption(BSTR value) = 0;                   // 9
    virtual HRESULT get_Caption(BSTR* value) = 0;                  // 10
    virtual HRESULT put_Message(BSTR value) = 0;                   // 11
    virtual HRESULT get_Message(BSTR* value) = 0;                  // 12
    // A VARIANT_BOOL is 16 bits wide with True as -1, so test it against VARIANT_FALSE, not
    // against 1 or TRUE.
    virtual HRESULT put_Clickable(VARIANT_BOOL value) = 0;         // 13
    virtual HRESULT get_Clickable(VARIANT_BOOL* value) = 0;        // 14
    // An OLE_COLOR can hold a system colour index, marked by the high byte 0x80, as well as an RGB
    // value; such an index has to be translated before GDI can draw with it.
    virtual HRESULT put_ForeColor(OLE_COLOR value) = 0;            // 15
    virtual HRESULT get_ForeColor(OLE_COLOR* value) = 0;           // 16
    virtual HRESULT put_BackColor(OLE_COLOR value) = 0;            // 17
    virtual HRESULT get_BackColor(OLE_COLOR* value) = 0;           // 18
    // Assigned by reference, which is Set in Visual Basic: the property takes the picture object
    // itself, not a value read from it.
    virtual HRESULT putref_Logo(IPictureDisp* picture) = 0;        // 19
    // A returned interface pointer carries a reference that the caller must release.
    virtual HRESULT get_Logo(IPictureDisp** picture) = 0;          // 20
    virtual HRESULT putref_Background(IPictureDisp* picture) = 0;  // 21
    virtual HRESULT get_Background(IPictureDisp** picture) = 0;    // 22
    virtual HRESULT put_WavFile(BSTR value) = 0;                   // 23
    virtual HRESULT get_WavFile(BSTR* value) = 0;                  // 24
    virtual HRESULT put_ProgressBar(VARIANT_BOOL value) = 0;       // 25
    virtual HRESULT get_ProgressBar(VARIANT_BOOL* value) = 0;      // 26
    virtual HRESULT put_Value(LONG value) = 0;                     // 27
    virtual HRESULT get_Value(LONG* value) = 0;                    // 28
    virtual HRESULT put_Sticky(VARIANT_BOOL value) = 0;            // 29
    virtual HRESULT get_Sticky(VARIANT_BOOL* value) = 0;           // 30
    // Visible and Disconnected have no let, so a caller can only read them; a message is shown
    // through the manager's Show and closed through ClosePopUp.
    virtual HRESULT get_Visible(VARIANT_BOOL* value) = 0;          // 31
    virtual HRESULT get_Disconnected(VARIANT_BOOL* value) = 0;     // 32
    // The last of 27 members: 7 + 26 = 33, a quick check that no slot was lost.
    virtual HRESULT ClosePopUp() = 0;                              // 33
};
VL_DEFINE_IID(_clsPUM, "45117CC7-2B8E-4EDF-B05C-3CC759E61357");

// The manager.
struct _clsPUMS : IDispatch {
    // By a 1-based position (a number) or a key (a string: the window handle and "K").
    virtual HRESULT get_Item(VARIANT index, _clsPUM** item) = 0;      // 7
    virtual HRESULT get_Count(LONG* count) = 0;                       // 8
    // The message is an argument by reference, hence the double pointer; the call's own result
    // comes back through the last parameter, the VARIANT.
    virtual HRESULT Show(_clsPUM** popUp, VARIANT* result) = 0;       // 9
    virtual HRESULT put_PopUpDirection(vbPopUpDirection value) = 0;   // 10
    virtual HRESULT get_PopUpDirection(vbPopUpDirection* value) = 0;  // 11
    virtual HRESULT put_ShowDelay(LONG value) = 0;                    // 12
    virtual HRESULT get_ShowDelay(LONG* value) = 0;                   // 13
    virtual HRESULT put_ScrollDelay(LONG value) = 0;                  // 14
    virtual HRESULT get_ScrollDelay(LONG* value) = 0;                 // 15
    virtual HRESULT put_MovementIndex(LONG value) = 0;                // 16
    virtual HRESULT get_MovementIndex(LONG* value) = 0;               // 17
    virtual HRESULT put_MessageWidth(LONG value) = 0;                 // 18
    virtual HRESULT get_MessageWidth(LONG* value) = 0;                // 19
    virtual HRESULT put_MessageHeight(LONG value) = 0;                // 20
    virtual HRESULT get_MessageHeight(LONG* value) = 0;               // 21
    virtual HRESULT put_XPos(LONG value) = 0;                         // 22
    virtual HRESULT get_XPos(LONG* value) = 0;                        // 23
    virtual HRESULT put_YPos(LONG value) = 0;                         // 24
    virtual HRESULT get_YPos(LONG* value) = 0;                        // 25
    // A window handle passed as a LONG: Windows handles have only 32 significant bits, so this
    // also holds in a 64-bit process, provided that the value is sign-extended when turned back
    // into an HWND.
    virtual HRESULT put_ParentHandle(LONG value) = 0;                 // 26
    virtual HRESULT get_ParentHandle(LONG* value) = 0;                // 27
    virtual HRESULT put_AllowFading(VARIANT_BOOL value) = 0;          // 28
    virtual HRESULT get_AllowFading(VARIANT_BOOL* value) = 0;         // 29
};
// Clients ask for the interface by this identity, which vouches for the exact slot order above; a
// changed layout needs a new one.
VL_DEFINE_IID(_clsPUMS, "CCCF3C9D-EA55-4DB1-83C0-B686185F8CA0");

// The manager's events: PopupMessageClicked(Item), the clicked clsPUM by reference.
struct __clsPUMS : IDispatch {};
VL_DEFINE_IID(__clsPUMS, "93C918DC-1ACF-448D-BF67-36C68AD85E06");
// Numbered within the event interface, so it does not clash with Item, which is also 1 on
// _clsPUMS. A sink recognises the click by this number in its Invoke.
inline constexpr DISPID DISPID_PopupMessageClicked = 1;

// A full specialization is not inline by itself; the keyword lets several source files include
// this header without duplicate definitions.
template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsPUM>() {
    using M = vl::com::DispatchMembers<_clsPUM>;
    using I = _clsPUM;
    // A let and a get share a DISPID and are told apart by the invoke kind. Logo and Background
    // use PutRef to match their putref members, so a late-bound caller assigns them with Set. The
    // 27 slots come down to 15 DISPIDs: twelve pairs, then Visible, Disconnected and ClosePopUp.
    static const vl::com::DispatchTable table{M::Put(u"Key", 1, &I::put_Key),
                                              M::Get(u"Key", 1, &I::get_Key),
                                              M::Put(u"Caption", 2, &I::put_Caption),
                                              M::Get(u"Caption", 2, &I::get_Caption),
                                              M::Put(u"Message", 3, &I::put_Message),
                                              M::Get(u"Message", 3, &I::get_Message),
                                              M::Put(u"Clickable", 4, &I::put_Clickable),
                                              M::Get(u"Clickable", 4, &I::get_Clickable),
                                              M::Put(u"ForeColor", 5, &I::put_ForeColor),
                                              M::Get(u"ForeColor", 5, &I::get_ForeColor),
                                              M::Put(u"BackColor", 6, &I::put_BackColor),
                                              M::Get(u"BackColor", 6, &I::get_BackColor),
                                              M::PutRef(u"Logo", 7, &I::putref_Logo),
                                              M::Get(u"Logo", 7, &I::get_Logo),
                                              M::PutRef(u"Background", 8, &I::putref_Background),
                                              M::Get(u"Background", 8, &I::get_Background),
                                              M::Put(u"WavFile", 9, &I::put_WavFile),
                                              M::Get(u"WavFile", 9, &I::get_WavFile),
                                              M::Put(u"ProgressBar", 10, &I::put_ProgressBar),
                                              M::Get(u"ProgressBar", 10, &I::get_ProgressBar),
                                              M::Put(u"Value", 11, &I::put_Value),
                                              M::Get(u"Value", 11, &I::get_Value),
                                              M::Put(u"Sticky", 12, &I::put_Sticky),
                                              M::Get(u"Sticky", 12, &I::get_Sticky),
                                              M::Get(u"Visible", 13, &I::get_Visible),
                                              M::Get(u"Disconnected", 14, &I::get_Disconnected),
                                              M::Method(u"ClosePopUp", 15, &I::ClosePopUp)};
    // The table is a function-local static, built once on the first call even when threads race,
    // so the reference stays valid until the process ends.
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsPUMS>() {
    using M = vl::com::DispatchMembers<_clsPUMS>;
    using I = _clsPUMS;
    // Item, Count and Show take 1 to 3 and the ten read-write properties 4 to 13; XPos, for
    // example, has slots 22 and 23 but the single DISPID 10. Show is listed as a Function because
    // its last parameter is the result, unlike ClosePopUp, a Method without one.
    static const vl::com::DispatchTable table{M::Get(u"Item", 1, &I::get_Item),
                                              M::Get(u"Count", 2, &I::get_Count),
                                              M::Function(u"Show", 3, &I::Show),
                                              M::Put(u"PopUpDirection", 4, &I::put_PopUpDirection),
                                              M::Get(u"PopUpDirection", 4, &I::get_PopUpDirection),
                                              M::Put(u"ShowDelay", 5, &I::put_ShowDelay),
                                              M::Get(u"ShowDelay", 5, &I::get_ShowDelay),
                                              M::Put(u"ScrollDelay", 6, &I::put_ScrollDelay),
                                              M::Get(u"ScrollDelay", 6, &I::get_ScrollDelay),
                                              M::Put(u"MovementIndex", 7, &I::put_MovementIndex),
                                              M::Get(u"MovementIndex", 7, &I::get_MovementIndex),
                                              M::Put(u"MessageWidth", 8, &I::put_MessageWidth),
                                              M::Get(u"MessageWidth", 8, &I::get_MessageWidth),
                                              M::Put(u"MessageHeight", 9, &I::put_MessageHeight),
                                              M::Get(u"MessageHeight", 9, &I::get_MessageHeight),
                                              M::Put(u"XPos", 10, &I::put_XPos),
                                              M::Get(u"XPos", 10, &I::get_XPos),
                                              M::Put(u"YPos", 11, &I::put_YPos),
                                              M::Get(u"YPos", 11, &I::get_YPos),
                                              M::Put(u"ParentHandle", 12, &I::put_ParentHandle),
                                              M::Get(u"ParentHandle", 12, &I::get_ParentHandle),
                                              M::Put(u"AllowFading", 13, &I::put_AllowFading),
                                              M::Get(u"AllowFading", 13, &I::get_AllowFading)};
    return table;
}
