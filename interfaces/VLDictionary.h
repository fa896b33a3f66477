// Type library "VLDictionary": the definition window of the selection menu. One creatable class,
// clsDict, with the dual interface _clsDict and the event interface __clsDict. Booleans are
// 16-bit (True = -1); window handles are 32-bit.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/dispatch_table.h"

inline constexpr GUID LIBID_VLDictionary = MakeGuid("3D918D1E-F958-4083-B059-96BE89D1A0B4");
inline constexpr CLSID CLSID_clsDict = MakeGuid("AAB38494-28A8-4F82-A750-D36067B57064");

struct _clsDict : IDispatch {
    // The word to define, shared by every clsDict of the process (by value).
    virtual HRESULT put_DefWord(BSTR word) = 0;  // slot 7
    // Shows the definition window; the result is an empty VARIANT.
    virtual HRESULT EnableForm(VARIANT* result) = 0;
    virtual HRESULT OKClicked() = 0;              // does nothing
    virtual HRESULT FrmShown(LONG* thehwnd) = 0;  // does nothing
    // The folder that holds "Dictionary.ini", shared like the word (by value).
    virtual HRESULT put_DataPath(BSTR folder) = 0;
    virtual HRESULT get_IsVisible(VARIANT_BOOL* visible) = 0;
    // True when the last line of "Dictionary.ini" is empty.
    virtual HRESULT isUrlBlank(VARIANT_BOOL* blank) = 0;  // slot 13
};
VL_DEFINE_IID(_clsDict, "582F3E08-2F1D-439A-9D37-50EFE96C3F15");

// Events (dispatch-only): OKClicked() is DISPID 1 (the window was closed), FormShown(hwnd: Long
// by reference) DISPID 2 (EnableForm showed it).
struct __clsDict : IDispatch {};
VL_DEFINE_IID(__clsDict, "955A8F78-7742-4BB9-BF1B-A08492453A8C");
inline constexpr DISPID DISPID_clsDict_OKClicked = 1;
inline constexpr DISPID DISPID_clsDict_FormShown = 2;

// Late binding: DISPIDs 0x60030000 upward in interface order.
template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsDict>() {
    using M = vl::com::DispatchMembers<_clsDict>;
    using I = _clsDict;
    static const vl::com::DispatchTable table{
        M::Put(u"DefWord", 0x60030000, &I::put_DefWord),
        M::Function(u"EnableForm", 0x60030001, &I::EnableForm),
        M::Method(u"OKClicked", 0x60030002, &I::OKClicked),
        M::Method(u"FrmShown", 0x60030003, &I::FrmShown),
        M::Put(u"DataPath", 0x60030004, &I::put_DataPath),
        M::Get(u"IsVisible", 0x60030005, &I::get_IsVisible),
        M::Function(u"isUrlBlank", 0x60030006, &I::isUrlBlank)};
    return table;
}
