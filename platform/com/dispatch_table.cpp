#include "platform/com/dispatch_table.h"

#include <array>
#include <memory>

#include "platform/base/text.h"
#include "platform/com/error_info.h"

namespace vl::com {
namespace {

// Prepares the slot of one argument for a parameter of kind `declared`. Temporaries live in
// `holder` until the call returns.
HRESULT PrepareSlot(VARIANT& arg, VARTYPE declared, const IID* iid, Variant& holder, void*& slot) {
    const VARTYPE base = declared & ~VT_BYREF;
    if (declared == VT_VARIANT) {  // any kind, as the caller gave it (one reference level read)
        slot = (arg.vt == (VT_BYREF | VT_VARIANT)) ? arg.pvarVal : &arg;
        return S_OK;
    }
    if (arg.vt == declared && !iid) {  // already the right kind: the caller's value as it is
        slot = (declared & VT_BYREF) ? arg.byref : static_cast<void*>(&arg);
        return S_OK;
    }
    if (declared == (VT_BYREF | VT_VARIANT)) {  // a copy of the value for the member to change
        if (FAILED(VariantCopyInd(&holder, &arg))) return DISP_E_TYPEMISMATCH;
        slot = &holder;
        return S_OK;
    }
    if (const HRESULT hr = VariantChangeType(&holder, &arg, 0, base); FAILED(hr))
        return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
    if (iid && holder.punkVal) {
        IUnknown* asked = nullptr;
        if (FAILED(holder.punkVal->QueryInterface(*iid, reinterpret_cast<void**>(&asked))))
            return DISP_E_TYPEMISMATCH;
        holder.punkVal->Release();
        holder.punkVal = asked;
    }
    slot = (declared & VT_BYREF) ? static_cast<void*>(&holder.llVal) : static_cast<void*>(&holder);
    return S_OK;
}

void FillExcepInfo(EXCEPINFO* info, HRESULT code) {
    *info = EXCEPINFO{};
    info->scode = code;
    ErrorDetails details;
    if (!TakeErrorInfo(details)) return;
    info->bstrSource = AllocBstr(details.source);
    info->bstrDescription = AllocBstr(details.description);
    info->bstrHelpFile = details.helpFile.empty() ? nullptr : AllocBstr(details.helpFile);
    info->dwHelpContext = details.helpContext;
}

}  // namespace

DispatchMember&& DispatchMember::Shorts() && {
    for (VARTYPE& vt : params)
        if ((vt & ~VT_BYREF) == VT_BOOL) vt = (vt & VT_BYREF) | VT_I2;
    if (result == VT_BOOL) result = VT_I2;
    return std::move(*this);
}

DispatchTable::DispatchTable(std::initializer_list<DispatchMember> members) : members_(members) {}

DispatchTable::DispatchTable(std::vector<DispatchMember> members) : members_(std::move(members)) {}

const DispatchMember* DispatchTable::Find(DISPID id, WORD flags) const {
    auto find = [&](WORD kind) -> const DispatchMember* {
        for (const auto& m : members_)
            if (m.id == id && m.kind == kind) return &m;
        return nullptr;
    };
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (flags & DISPATCH_PROPERTYPUTREF)
            if (auto m = find(DISPATCH_PROPERTYPUTREF)) return m;
        return (flags & DISPATCH_PROPERTYPUT) ? find(DISPATCH_PROPERTYPUT) : nullptr;
    }
    if (flags & DISPATCH_PROPERTYGET)
        if (auto m = find(DISPATCH_PROPERTYGET)) return m;
    if (flags & DISPATCH_METHOD) return find(DISPATCH_METHOD);
    return nullptr;
}

HRESULT DispatchTable::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids) const {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids) return E_INVALIDARG;
    if (count == 0) return S_OK;
    HRESULT hr = S_OK;
    ids[0] = DISPID_UNKNOWN;
    if (names[0]) {
        for (const auto& m : members_)
            if (text::EqualsNoCase(m.name, names[0])) {
                ids[0] = m.id;
                break;
            }
    }
    if (ids[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    // Parameter names are not known: named arguments other than a put's value are not offered.
    for (UINT i = 1; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispatchTable::Invoke(void* target, DISPID id, REFIID iid, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) const {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    const DispatchMember* member = Find(id, flags);
    if (!member) return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    if (params->cNamedArgs > params->cArgs || (params->cArgs && !params->rgvarg))
        return E_INVALIDARG;
    const bool put = member->kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    if (put) {
        if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs ||
            params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
    } else if (params->cNamedArgs) {
        return DISP_E_NONAMEDARGS;
    }
    const std::size_t count = member->params.size();
    if (params->cArgs != count) return DISP_E_BADPARAMCOUNT;

    // Parameter i is rgvarg[count - 1 - i]: last-first, and a put's value (the named argument at
    // rgvarg[0]) is its last parameter.
    // Most members take a few arguments: their temporaries stay on the stack.
    constexpr std::size_t kInline = 8;
    std::array<Variant, kInline> inlineHolders;
    std::array<void*, kInline> inlineSlots{};
    std::unique_ptr<Variant[]> heapHolders;
    std::vector<void*> heapSlots;
    Variant* holders = inlineHolders.data();
    void** slots = inlineSlots.data();
    if (count > kInline) {
        heapHolders = std::make_unique<Variant[]>(count);
        heapSlots.resize(count);
        holders = heapHolders.get();
        slots = heapSlots.data();
    }
    for (std::size_t i = 0; i < count; ++i) {
        const UINT index = UINT(count - 1 - i);
        const HRESULT hr = PrepareSlot(params->rgvarg[index], member->params[i],
                                       member->paramInterfaces[i], holders[i], slots[i]);
        if (FAILED(hr)) {
            if (argErr) *argErr = index;
            return hr;
        }
    }
    Variant value;
    void* resultSlot = nullptr;
    if (member->result == VT_VARIANT) {
        resultSlot = &value;
    } else if (member->result != VT_EMPTY) {
        resultSlot = &value.llVal;  // zeroed: the member writes its value here
    }
    const HRESULT hr = member->call(target, slots, resultSlot);
    if (member->result != VT_EMPTY && member->result != VT_VARIANT) value.vt = member->result;
    if (FAILED(hr)) {
        if (!excepInfo) return hr;
        FillExcepInfo(excepInfo, hr);
        return DISP_E_EXCEPTION;
    }
    if (result) value.Detach(result);
    return hr;
}

}  // namespace vl::com

void ClearExcepInfo(EXCEPINFO* info) {
    if (!info) return;
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    *info = EXCEPINFO{};
}
