// Type library "Dictionary": the dictionary window of the toolbar. One creatable class,
// clsDictionaryClass, with the dual interface _clsDictionaryClass and no events.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/dispatch_table.h"

inline constexpr GUID LIBID_Dictionary = MakeGuid("EAE3D7BF-5672-4295-9180-0D2F08F58E66");
inline constexpr CLSID CLSID_clsDictionaryClass = MakeGuid("DA8970DD-10A1-4FDD-A499-BF1803C18F9E");

struct _clsDictionaryClass : IDispatch {
    // Shows the window on the dictionary's page for DictWord (all by reference).
    virtual HRESULT DoLookup(BSTR* URL, BSTR* DictWord, LONG* SiteID, BSTR* locale) = 0;  // slot 7
};
VL_DEFINE_IID(_clsDictionaryClass, "F45935FF-4DEA-4FB3-85C6-4D28EFE717FD");

// Late binding: DISPID 0x60030000.
template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsDictionaryClass>() {
    using M = vl::com::DispatchMembers<_clsDictionaryClass>;
    static const vl::com::DispatchTable table{
        M::Method(u"DoLookup", 0x60030000, &_clsDictionaryClass::DoLookup)};
    return table;
}
