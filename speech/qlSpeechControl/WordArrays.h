// The arrays that carry words across the speech interfaces: VARIANTs holding a one-dimensional
// SAFEARRAY of BSTRs or of objects, addressed with indices 0 to n-1.
#pragma once

#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

namespace vl::speech {

// The elements of a VT_ARRAY|VT_BSTR (E_INVALIDARG for another kind) or VT_ARRAY|VT_DISPATCH
// (E_FAIL for another kind) VARIANT. DISP_E_BADINDEX when the array does not start at index 0.
HRESULT ReadStrings(const VARIANT& array, std::vector<std::u16string>& out);
HRESULT ReadObjects(const VARIANT& array, std::vector<com::ComPtr<IDispatch>>& out);

// New VT_ARRAY|VT_BSTR and VT_ARRAY|VT_DISPATCH values from index 0.
com::Variant StringArray(const std::vector<std::u16string>& texts);
com::Variant ObjectArray(const std::vector<com::ComPtr<IDispatch>>& objects);

}  // namespace vl::speech
