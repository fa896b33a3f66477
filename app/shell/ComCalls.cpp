/*
 * Turns failed COM creations and late-bound calls into run-time errors, so a caller gets either a
 * result or a raise. By-name calls first resolve the member to its DISPID, then invoke it.
 */
#include "app/shell/ComCalls.h"

#include "platform/com/error_info.h"
#include "platform/com/invoke.h"
#include "platform/vb/error.h"

namespace vl::app {

void RaiseCreationFailure(HRESULT hr) {
    switch (hr) {
        case REGDB_E_CLASSNOTREG:
        case CO_E_DLLNOTFOUND:
        case CO_E_ERRORINDLL:
        case CLASS_E_CLASSNOTAVAILABLE:
            // Must not return: with no break, control would fall into the default case.
            vb::Raise(429, {}, u"ActiveX component can't create object");
        default:
            RaiseFailure(hr);
    }
}

com::ComPtr<IDispatch> CreateObject(std::u16string_view progId) {
    com::ComPtr<IDispatch> object;
    if (const HRESULT hr = com::CoCreate(progId, object); FAILED(hr)) RaiseCreationFailure(hr);
    return object;
}

namespace {

DISPID MemberOf(IDispatch* object, std::u16string_view member) {
    // Tested before the lookup, so a null object gets its own error instead of 438.
    if (!object) vb::Raise(vb::kObjectRequired);
    DISPID id = 0;
    if (FAILED(com::GetDispId(object, member, id))) vb::Raise(vb::kObjectDoesNotSupportMember);
    return id;
}

}  // namespace

com::Variant CallByName(IDispatch* object, std::u16string_view member,
                        std::vector<com::Variant> args) {
    const DISPID id = MemberOf(object, member);
    com::Variant result;
    // Both flags are passed because a by-name read may reach a method or a property.
    Check(
        com::Invoke(object, id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(args), &result));
    return result;
}

void LetByName(IDispatch* object, std::u16string_view member, com::Variant value) {
    Check(com::PutProperty(object, MemberOf(object, member), std::move(value)));
}

}  // namespace vl::app
