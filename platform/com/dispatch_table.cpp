#include "platform/com/dispatch_table.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "platform/base/text.h"
#include "platform/com/error_info.h"

namespace vl::com {
namespace {

// The temporaries of one call's arguments: one is made only for an argument that must be copied
// or coerced, so that a call whose arguments already have their parameters' kinds makes none.
// Up to kInline live on the stack; each lives until the call is over.
class Temporaries {
public:
    static constexpr std::size_t kInline = 8;

    explicit Temporaries(std::size_t arguments) {
        if (arguments > kInline) heap_ = std::make_unique<Variant[]>(arguments);
    }
    ~Temporaries() {
        while (made_ > 0)
            std::launder(reinterpret_cast<Variant*>(&inline_[--made_]))->~Variant();
    }
    Temporaries(const Temporaries&) = delete;
    Temporaries& operator=(const Temporaries&) = delete;

    // A new empty temporary; at most one per argument.
    Variant& Make() {
        if (heap_) return heap_[heapMade_++];
        return *new (&inline_[made_++]) Variant;
    }

private:
    struct alignas(Variant) Storage {
        unsigned char bytes[sizeof(Variant)];
    };
    std::array<Storage, kInline> inline_;  // the first made_ hold a Variant
    std::size_t made_ = 0;
    std::unique_ptr<Variant[]> heap_;
    std::size_t heapMade_ = 0;
};

// Frees what a VARIANT holds; most hold nothing or a number, which need no call.
HRESULT Clear(VARIANT& v) {
    return v.vt == VT_EMPTY ? S_OK : VariantClear(&v);
}

// Prepares the slot of one argument for a parameter of kind `declared`, with a temporary from
// `temporaries` when the argument must be copied or coerced.
HRESULT PrepareSlot(VARIANT& arg, VARTYPE declared, const IID* iid, Temporaries& temporaries,
                    void*& slot) {
    const VARTYPE base = declared & ~VT_BYREF;
    if (declared == VT_VARIANT) {  // any kind, as the caller gave it (one reference level read)
        slot = (arg.vt == (VT_BYREF | VT_VARIANT)) ? arg.pvarVal : &arg;
        return S_OK;
    }
    if (arg.vt == declared && !iid) {  // already the right kind: the caller's value as it is
        slot = (declared & VT_BYREF) ? arg.byref : static_cast<void*>(&arg);
        return S_OK;
    }
    Variant& holder = temporaries.Make();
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

DispatchTable::DispatchTable(std::initializer_list<DispatchMember> members)
    : DispatchTable(std::vector<DispatchMember>(members)) {}

DispatchTable::DispatchTable(std::vector<DispatchMember> members) : members_(std::move(members)) {
    index_.reserve(members_.size());
    for (std::size_t i = 0; i < members_.size(); ++i)
        index_.push_back({members_[i].id, members_[i].kind, i});
    std::stable_sort(index_.begin(), index_.end(), [](const Key& a, const Key& b) {
        return a.id != b.id ? a.id < b.id : a.kind < b.kind;
    });
}

const DispatchMember* DispatchTable::FindKind(DISPID id, WORD kind) const {
    const auto found = std::lower_bound(index_.begin(), index_.end(), std::pair(id, kind),
                                        [](const Key& k, const std::pair<DISPID, WORD>& wanted) {
                                            return k.id != wanted.first ? k.id < wanted.first
                                                                        : k.kind < wanted.second;
                                        });
    return found != index_.end() && found->id == id && found->kind == kind
               ? &members_[found->member]
               : nullptr;
}

const DispatchMember* DispatchTable::Find(DISPID id, WORD flags) const {
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (flags & DISPATCH_PROPERTYPUTREF)
            if (auto m = FindKind(id, DISPATCH_PROPERTYPUTREF)) return m;
        return (flags & DISPATCH_PROPERTYPUT) ? FindKind(id, DISPATCH_PROPERTYPUT) : nullptr;
    }
    if (flags & DISPATCH_PROPERTYGET)
        if (auto m = FindKind(id, DISPATCH_PROPERTYGET)) return m;
    if (flags & DISPATCH_METHOD) return FindKind(id, DISPATCH_METHOD);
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
    // rgvarg[0]) is its last parameter. Most members take a few arguments: their slots stay on
    // the stack.
    Temporaries temporaries(count);
    std::array<void*, Temporaries::kInline> inlineSlots;
    std::unique_ptr<void*[]> heapSlots;
    void** slots = inlineSlots.data();
    if (count > inlineSlots.size()) {
        heapSlots = std::make_unique<void*[]>(count);
        slots = heapSlots.get();
    }
    for (std::size_t i = 0; i < count; ++i) {
        const UINT index = UINT(count - 1 - i);
        const HRESULT hr = PrepareSlot(params->rgvarg[index], member->params[i],
                                       member->paramInterfaces[i], temporaries, slots[i]);
        if (FAILED(hr)) {
            if (argErr) *argErr = index;
            return hr;
        }
    }
    VARIANT value{};  // zeroed: the member writes its value here
    void* resultSlot = nullptr;
    if (member->result == VT_VARIANT) {
        resultSlot = &value;
    } else if (member->result != VT_EMPTY) {
        resultSlot = &value.llVal;
    }
    const HRESULT hr = member->call(target, slots, resultSlot);
    if (member->result != VT_EMPTY && member->result != VT_VARIANT) value.vt = member->result;
    if (FAILED(hr)) {
        Clear(value);
        if (!excepInfo) return hr;
        FillExcepInfo(excepInfo, hr);
        return DISP_E_EXCEPTION;
    }
    // The caller's VARIANT is freed before it takes the value; one that cannot be freed keeps
    // what it holds, and the value goes.
    if (!result || FAILED(Clear(*result)))
        Clear(value);
    else
        *result = value;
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
