// Type library "prjLocale": the localised texts of the dialog controls (locale.ini). One
// creatable class, clsLocale, with the dual interface _clsLocale; texts are passed by reference.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/dispatch_table.h"

inline constexpr GUID LIBID_prjLocale = MakeGuid("8CBB6B73-AD09-4142-A5E3-070B6B00FD7E");
inline constexpr CLSID CLSID_clsLocale = MakeGuid("57082D51-93EF-4715-86D5-3070820546FC");

struct _clsLocale : IDispatch {
    // Appends "frmName-ctl-strText" to locale.ini; the result is always empty.
    virtual HRESULT WriteTextToIni(BSTR* frmName, BSTR* ctl, BSTR* strText, VARIANT* result) = 0;
    virtual HRESULT ReadTextFromIni(BSTR* frmName, BSTR* ctl, BSTR* text) = 0;
    virtual HRESULT put_DataFolder(BSTR* folder) = 0;
};
VL_DEFINE_IID(_clsLocale, "85B2811A-8128-44BB-B854-CBE9834C7D05");

// Late binding: DISPIDs number the members from 1 in interface order.
template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsLocale>() {
    using M = vl::com::DispatchMembers<_clsLocale>;
    static const vl::com::DispatchTable table{
        M::Function(u"WriteTextToIni", 1, &_clsLocale::WriteTextToIni),
        M::Function(u"ReadTextFromIni", 2, &_clsLocale::ReadTextFromIni),
        M::Put(u"DataFolder", 3, &_clsLocale::put_DataFolder)};
    return table;
}
