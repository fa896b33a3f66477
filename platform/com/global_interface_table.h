// The Global Interface Table: one per process. A thread registers an interface pointer of its
// apartment and gets a cookie; any thread of any apartment gets a pointer it may call from the
// cookie: the object itself within the owner's apartment (and for an object of the MTA, whose
// objects are called directly from any thread), else a proxy into the owner's apartment
// (apartment_proxy.h says which interfaces have one). The table holds a reference to each
// registered object until the cookie is revoked or the owner's apartment ends.
#pragma once

#include "platform/com/apartment.h"
#include "platform/com/unknown.h"

struct IGlobalInterfaceTable : IUnknown {
    virtual HRESULT RegisterInterfaceInGlobal(IUnknown* object, REFIID iid, DWORD* cookie) = 0;
    virtual HRESULT RevokeInterfaceFromGlobal(DWORD cookie) = 0;
    virtual HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID iid, void** object) = 0;
};
VL_DEFINE_IID(IGlobalInterfaceTable, "00000146-0000-0000-C000-000000000046");

// The class of the table: CoCreateInstance(CLSID_StdGlobalInterfaceTable, ...) answers it.
inline constexpr CLSID CLSID_StdGlobalInterfaceTable =
    MakeGuid("00000323-0000-0000-C000-000000000046");

namespace vl::com {

HRESULT CreateGlobalInterfaceTable(REFIID iid, void** out);

namespace detail {
// Releases, on the calling thread, what `apartment` registered: it is ending.
void ReleaseGlobalEntriesOf(const Apartment& apartment);
}  // namespace detail

}  // namespace vl::com
