// The main program's calls into components, as the forms language makes them: a failed call or
// creation raises a run-time error that the caller's trap handles.
#pragma once

#include "platform/com/com_ptr.h"
#include "platform/com/creation.h"
#include "platform/com/variant.h"
#include "platform/vb/com_call.h"

#include <string_view>
#include <vector>

namespace vl::app {

// A failed call raises the run-time error it reports (platform/vb/com_call.h).
using vb::Check;
using vb::RaiseFailure;

// The language's New of a class of another component: error 429 ("ActiveX component can't create
// object") when the class is not registered or its library cannot be loaded, else the failure
// itself.
[[noreturn]] void RaiseCreationFailure(HRESULT hr);
template <class I>
com::ComPtr<I> CreateObject(REFCLSID clsid) {
    com::ComPtr<I> object;
    if (const HRESULT hr = com::CoCreate(clsid, object); FAILED(hr)) RaiseCreationFailure(hr);
    return object;
}

// The language's New of a class known by its ProgID (a component without a header here).
com::ComPtr<IDispatch> CreateObject(std::u16string_view progId);

// Late-bound calls by member name, as the language makes them on an Object: error 438 when the
// object has no such member, else the call's own failure.
com::Variant CallByName(IDispatch* object, std::u16string_view member,
                        std::vector<com::Variant> args = {});
void LetByName(IDispatch* object, std::u16string_view member, com::Variant value);

}  // namespace vl::app
