// What the layer knows of each value kind: whether it is held, its size, and how a value of that
// kind is copied and freed wherever it lives (in a VARIANT, behind a VT_BYREF, in an array).
#pragma once

#include "platform/com/types.h"
#include "platform/com/variant.h"

namespace vl::com::kinds {

// A kind a VARIANT or an array element may have (without the ARRAY/BYREF flags).
bool IsHeld(VARTYPE base);
// Size of one value of the kind; 0 when not held.
UINT Size(VARTYPE base);
// Copies one value of kind `base` from `from` to the uninitialised `to`, deep as VariantCopy does.
HRESULT CopyValue(VARTYPE base, const void* from, void* to);
// Frees what one value of kind `base` owns (a BSTR, a reference, a VARIANT's content).
void FreeValue(VARTYPE base, void* value);

}  // namespace vl::com::kinds
