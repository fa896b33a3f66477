#include "platform/com/invoke.h"

#include <algorithm>

#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"

namespace vl::com {

HRESULT Invoke(IDispatch* object, DISPID id, WORD flags, std::vector<Variant> args, Variant* result,
               EXCEPINFO* excepInfo, UINT* argErr) {
    if (!object) return E_POINTER;
    // The caller's reference lasts the whole call: a member that waits serves other threads'
    // calls meanwhile, and one of them may let go of the last reference the caller's owner held
    // (a form unloading its control), which must not destroy the object under its own method.
    const ComPtr<IDispatch> held(object);
    std::reverse(args.begin(), args.end());
    DISPID putId = DISPID_PROPERTYPUT;
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    DISPPARAMS params{args.empty() ? nullptr : static_cast<VARIANT*>(args.data()),
                      put ? &putId : nullptr, UINT(args.size()), put && !args.empty() ? 1u : 0u};
    Variant value;
    const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                      result ? &value : nullptr, excepInfo, argErr);
    if (result) *result = std::move(value);
    return hr;
}

HRESULT GetDispId(IDispatch* object, std::u16string_view name, DISPID& id) {
    if (!object) return E_POINTER;
    Bstr text(name);
    LPOLESTR names[] = {text.get()};
    return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
}

}  // namespace vl::com
