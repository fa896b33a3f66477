/*
 * Gives the per-kind rules for sizing, copying and freeing one value, working on raw storage so
 * that the same code serves a VARIANT's payload and the target of a reference. The size table is
 * also the list of supported kinds, since a size of zero means the kind is refused. Nested
 * VARIANTs go back through VariantCopy and VariantClear, which call in here again for the inner
 * value.
 */
#include "platform/com/value_kinds.h"

#include <cstring>

#include "platform/com/dispatch.h"

namespace vl::com::kinds {

UINT Size(VARTYPE base) {
    switch (base) {
        case VT_I1:
        case VT_UI1:
            return 1;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            return 2;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_ERROR:
            return 4;
        case VT_I8:
        case VT_UI8:
        case VT_R8:
        case VT_DATE:
            return 8;
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_UNKNOWN:
            return sizeof(void*);
        case VT_VARIANT:
            return sizeof(VARIANT);
        default:
            return 0;
    }
}

// VT_EMPTY and VT_NULL carry no payload, so they have size 0 and must be named here.
bool IsHeld(VARTYPE base) {
    return base == VT_EMPTY || base == VT_NULL || Size(base) != 0;
}

HRESULT CopyValue(VARTYPE base, const void* from, void* to) {
    switch (base) {
        case VT_BSTR: {
            const BSTR s = *static_cast<const BSTR*>(from);
            // Copies by stored length, so embedded zero characters survive; a null BSTR stays null
            // and is not mistaken for a failed allocation.
            BSTR copy = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
            if (s && !copy) return E_OUTOFMEMORY;
            *static_cast<BSTR*>(to) = copy;
            return S_OK;
        }
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            IUnknown* p = *static_cast<IUnknown* const*>(from);
            if (p) p->AddRef();
            *static_cast<IUnknown**>(to) = p;
            return S_OK;
        }
        case VT_VARIANT:
            // VariantCopy clears its destination first, so raw storage needs a valid kind before
            // the call.
            VariantInit(static_cast<VARIANT*>(to));
            return VariantCopy(static_cast<VARIANT*>(to), static_cast<const VARIANT*>(from));
        default:
            // For VT_EMPTY and VT_NULL the size is 0 and nothing is copied.
            std::memcpy(to, from, Size(base));
            return S_OK;
    }
}

void FreeValue(VARTYPE base, void* value) {
    switch (base) {
        case VT_BSTR: {
            auto* s = static_cast<BSTR*>(value);
            SysFreeString(*s);
            *s = nullptr;
            break;
        }
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            auto* p = static_cast<IUnknown**>(value);
            // Balances the AddRef made by CopyValue; the slot is then nulled so a second call
            // releases nothing.
            if (*p) (*p)->Release();
            *p = nullptr;
            break;
        }
        case VT_VARIANT:
            VariantClear(static_cast<VARIANT*>(value));
            break;
        default:
            break;
    }
}

}  // namespace vl::com::kinds
