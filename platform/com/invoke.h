// Late binding from the caller's side: calls through IDispatch::Invoke with the arguments in
// their natural order (first argument first); these helpers lay them out last-first.
#pragma once

#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"

namespace vl::com {

// A put (DISPATCH_PROPERTYPUT/PUTREF) passes its last argument as the value. The object is kept
// alive for the whole call, even when its holder lets go of it while the call waits.
HRESULT Invoke(IDispatch* object, DISPID id, WORD flags, std::vector<Variant> args,
               Variant* result = nullptr, EXCEPINFO* excepInfo = nullptr, UINT* argErr = nullptr);

inline HRESULT CallMethod(IDispatch* object, DISPID id, std::vector<Variant> args = {},
                          Variant* result = nullptr) {
    return Invoke(object, id, DISPATCH_METHOD, std::move(args), result);
}
inline HRESULT GetProperty(IDispatch* object, DISPID id, Variant& out) {
    return Invoke(object, id, DISPATCH_PROPERTYGET, {}, &out);
}
inline HRESULT PutProperty(IDispatch* object, DISPID id, Variant value) {
    std::vector<Variant> args;
    args.push_back(std::move(value));
    return Invoke(object, id, DISPATCH_PROPERTYPUT, std::move(args));
}

HRESULT GetDispId(IDispatch* object, std::u16string_view name, DISPID& id);

}  // namespace vl::com
