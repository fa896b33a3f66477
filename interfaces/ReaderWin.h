// Type library "ReaderWin": the text reader window. One creatable class, clsShowForm, with the
// dual interface _clsShowForm and no events. The main program sets TickerText with the words it
// is about to speak and WordNo with each word event.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/dispatch_table.h"

inline constexpr GUID LIBID_ReaderWin = MakeGuid("5DA392C0-352F-4512-A204-F6FD2E96E241");
inline constexpr CLSID CLSID_clsShowForm = MakeGuid("A40D0C1D-9AEB-4238-9D53-3A1139542349");

struct _clsShowForm : IDispatch {
    // A Variant holding a one-dimensional array of the words (the main program passes strings
    // from index 0); anything else fails the call with the type-mismatch error.
    virtual HRESULT put_TickerText(VARIANT words) = 0;
    // The word being spoken, from 0; -1 and -2 end the display.
    virtual HRESULT put_WordNo(LONG word) = 0;
    virtual HRESULT get_WordNo(LONG* word) = 0;
    virtual HRESULT put_DataFolder(BSTR folder) = 0;  // accepted; the reader finds its own
    virtual HRESULT put_IsReaderWin(LONG value) = 0;  // accepted and ignored
};
VL_DEFINE_IID(_clsShowForm, "B841058E-6470-4912-922F-8EC19598C9E1");

// Late binding: DISPIDs number the members from 1 in interface order, a property's get and let
// sharing one.
template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsShowForm>() {
    using M = vl::com::DispatchMembers<_clsShowForm>;
    static const vl::com::DispatchTable table{
        M::Put(u"TickerText", 1, &_clsShowForm::put_TickerText),
        M::Put(u"WordNo", 2, &_clsShowForm::put_WordNo),
        M::Get(u"WordNo", 2, &_clsShowForm::get_WordNo),
        M::Put(u"DataFolder", 3, &_clsShowForm::put_DataFolder),
        M::Put(u"IsReaderWin", 4, &_clsShowForm::put_IsReaderWin)};
    return table;
}
