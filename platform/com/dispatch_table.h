// Dispatch tables: IDispatch (GetIDsOfNames and Invoke) from a list of members, so that hosts
// binding late by name or by DISPID reach the same members as vtable callers.
//
// A dual interface gets its table once, beside its declaration:
//
//     template <>
//     inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlWord>() {
//         using M = vl::com::DispatchMembers<IqlWord>;
//         static const vl::com::DispatchTable table{
//             M::Get(u"Word", 1, &IqlWord::get_Word), M::Put(u"Word", 1, &IqlWord::put_Word)};
//         return table;
//     }
//
// and a class lists `Dual<IqlWord>` in its Object<...> to have IDispatch answered from it. A pure
// dispatch interface (a dispinterface) whose members are the class's own functions lists
// `Dispinterface<DI, Class>`, with the table from `Class::DispatchTable()`.
//
// Members return HRESULT. Argument kinds come from the C++ parameter types: LONG (VT_I4), ULONG
// (VT_UI4), SHORT (VT_BOOL: 16-bit values are Booleans in this system; `.Shorts()` makes them
// VT_I2 numbers), double (VT_R8), float (VT_R4), BSTR, VARIANT (any kind), IUnknown*, IDispatch*
// and other interface pointers (passed as VT_DISPATCH or VT_UNKNOWN and asked for the interface).
// A type library's 32-bit enumeration travels as VT_I4, as the platform passes enums.
// A pointer to one of these is a by-reference argument; the last parameter of Get and Function
// is the result ([out, retval]).
//
// Invoke takes DISPPARAMS last-first; a property put takes its value as the named argument
// DISPID_PROPERTYPUT. Each argument is coerced to its parameter's kind: DISP_E_TYPEMISMATCH or
// DISP_E_OVERFLOW with *argErr = the argument's index in rgvarg; a wrong count gives
// DISP_E_BADPARAMCOUNT, an unknown DISPID or the wrong kind of call DISP_E_MEMBERNOTFOUND. When
// the member itself fails and the caller passed an EXCEPINFO, it is filled from the thread's error
// object (scode = the member's HRESULT) and Invoke answers DISP_E_EXCEPTION; without one, Invoke
// answers the member's HRESULT.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/dispatch.h"

namespace vl::com {

struct DispatchMember {
    std::u16string name;
    DISPID id = DISPID_UNKNOWN;
    WORD kind = DISPATCH_METHOD;  // one of METHOD, PROPERTYGET, PROPERTYPUT, PROPERTYPUTREF
    // Declared kinds in order (VT_BYREF | kind for by-reference ones; VT_VARIANT takes any kind),
    // and for interface parameters the interface to ask for (null: none beyond the kind).
    std::vector<VARTYPE> params;
    std::vector<const IID*> paramInterfaces;
    VARTYPE result = VT_EMPTY;  // VT_EMPTY: no result
    // Calls the member. `slots[i]` is a VARIANT* holding a by-value argument already coerced, or
    // the address of a by-reference argument's value (a VARIANT* for VT_BYREF|VT_VARIANT); the
    // result slot is addressed the same way.
    std::function<HRESULT(void* target, void* const* slots, void* resultSlot)> call;

    // 16-bit values of this member are VT_I2 numbers rather than Booleans.
    DispatchMember&& Shorts() &&;
};

class DispatchTable {
public:
    DispatchTable(std::initializer_list<DispatchMember> members);
    explicit DispatchTable(std::vector<DispatchMember> members);

    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids) const;
    HRESULT Invoke(void* target, DISPID id, REFIID iid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) const;

    const std::vector<DispatchMember>& members() const { return members_; }
    // The member that a call with these flags reaches, or null. Found by binary search, so that
    // a call into a large table costs no more than one into a small one.
    const DispatchMember* Find(DISPID id, WORD flags) const;

private:
    // The member of exactly this DISPID and kind (the first listed, when several are), or null.
    const DispatchMember* FindKind(DISPID id, WORD kind) const;

    std::vector<DispatchMember> members_;
    // Every member by DISPID, then kind, then place in the list.
    struct Key {
        DISPID id;
        WORD kind;
        std::size_t member;  // in members_
    };
    std::vector<Key> index_;
};

// Every dual interface with a table specialises this; a missing one does not compile.
template <typename Interface>
const DispatchTable& DispatchTableOf() = delete;

namespace detail {

template <typename T>
struct Kind;  // how a C++ type travels in a VARIANT

template <typename T, VARTYPE kVt, T VARIANT::*kField>
struct FieldKind {
    static constexpr VARTYPE vt = kVt;
    static T Read(const VARIANT& v) { return v.*kField; }
};
template <>
struct Kind<LONG> : FieldKind<LONG, VT_I4, &VARIANT::lVal> {};
template <>
struct Kind<ULONG> : FieldKind<ULONG, VT_UI4, &VARIANT::ulVal> {};
template <>
struct Kind<SHORT> : FieldKind<SHORT, VT_BOOL, &VARIANT::iVal> {};
template <>
struct Kind<double> : FieldKind<double, VT_R8, &VARIANT::dblVal> {};
template <>
struct Kind<float> : FieldKind<float, VT_R4, &VARIANT::fltVal> {};
template <>
struct Kind<BSTR> : FieldKind<BSTR, VT_BSTR, &VARIANT::bstrVal> {};
template <typename E>
requires(std::is_enum_v<E> && sizeof(E) == sizeof(LONG)) struct Kind<E> {
    static constexpr VARTYPE vt = VT_I4;
    static E Read(const VARIANT& v) { return static_cast<E>(v.lVal); }
};
template <>
struct Kind<VARIANT> {
    static constexpr VARTYPE vt = VT_VARIANT;
    static VARIANT Read(const VARIANT& v) { return v; }
};
template <typename I>
requires std::is_base_of_v<IUnknown, I>
struct Kind<I*> {
    static constexpr VARTYPE vt = std::is_base_of_v<IDispatch, I> ? VT_DISPATCH : VT_UNKNOWN;
    static constexpr const IID* iid() {
        if constexpr (std::is_same_v<I, IUnknown> || std::is_same_v<I, IDispatch>)
            return nullptr;
        else
            return &IidOf<I>();
    }
    static I* Read(const VARIANT& v) { return static_cast<I*>(v.punkVal); }
};

template <typename T>
concept ValueKind = requires {
    Kind<T>::vt;
};

// One parameter: by value (a ValueKind) or by reference (a pointer to one).
template <typename T>
struct Param;
template <ValueKind T>
struct Param<T> {
    static constexpr VARTYPE vt = Kind<T>::vt;
    static const IID* iid() {
        if constexpr (requires { Kind<T>::iid(); })
            return Kind<T>::iid();
        else
            return nullptr;
    }
    static T Get(void* slot) { return Kind<T>::Read(*static_cast<const VARIANT*>(slot)); }
};
template <ValueKind T>
struct Param<T*> {
    static constexpr VARTYPE vt = VT_BYREF | Kind<T>::vt;
    static const IID* iid() { return nullptr; }
    static T* Get(void* slot) { return static_cast<T*>(slot); }
};

template <typename C, typename... A, std::size_t... N>
HRESULT CallWith(C* target, HRESULT (C::*pm)(A...), void* const* slots, void* resultSlot,
                 std::index_sequence<N...>) {
    if constexpr (sizeof...(N) == sizeof...(A)) {
        return (target->*pm)(Param<A>::Get(slots[N])...);
    } else {  // the last parameter is the result
        using R = std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>;
        return (target->*pm)(Param<std::tuple_element_t<N, std::tuple<A...>>>::Get(slots[N])...,
                             Param<R>::Get(resultSlot));
    }
}

template <typename T, bool kLastIsResult, typename C, typename... A>
DispatchMember MakeMember(std::u16string_view name, DISPID id, WORD kind, HRESULT (C::*pm)(A...)) {
    static_assert(std::is_base_of_v<C, T>, "the member belongs to another class");
    static_assert(!kLastIsResult || sizeof...(A) > 0,
                  "a member with a result has a parameter for it");
    constexpr std::size_t count = sizeof...(A);
    constexpr std::size_t inputs = kLastIsResult ? count - 1 : count;
    DispatchMember m;
    m.name = name;
    m.id = id;
    m.kind = kind;
    const VARTYPE kinds[] = {Param<A>::vt..., VT_EMPTY};
    const IID* iids[] = {Param<A>::iid()..., nullptr};
    m.params.assign(kinds, kinds + inputs);
    m.paramInterfaces.assign(iids, iids + inputs);
    if constexpr (kLastIsResult) m.result = kinds[count - 1] & ~VT_BYREF;
    m.call = [pm](void* target, void* const* slots, void* resultSlot) {
        return CallWith(static_cast<C*>(static_cast<T*>(target)), pm, slots, resultSlot,
                        std::make_index_sequence<inputs>());
    };
    return m;
}

}  // namespace detail

// Builders of the members of a table whose calls land on a T (an interface or a class).
template <typename T>
struct DispatchMembers {
    template <typename C, typename... A>
    static DispatchMember Method(std::u16string_view name, DISPID id, HRESULT (C::*pm)(A...)) {
        return detail::MakeMember<T, false>(name, id, DISPATCH_METHOD, pm);
    }
    // A method whose last parameter is its result.
    template <typename C, typename... A>
    requires(sizeof...(A) > 0) static DispatchMember
        Function(std::u16string_view name, DISPID id, HRESULT (C::*pm)(A...)) {
        return detail::MakeMember<T, true>(name, id, DISPATCH_METHOD, pm);
    }
    template <typename C, typename... A>
    requires(sizeof...(A) > 0) static DispatchMember
        Get(std::u16string_view name, DISPID id, HRESULT (C::*pm)(A...)) {
        return detail::MakeMember<T, true>(name, id, DISPATCH_PROPERTYGET, pm);
    }
    template <typename C, typename... A>
    requires(sizeof...(A) > 0) static DispatchMember
        Put(std::u16string_view name, DISPID id, HRESULT (C::*pm)(A...)) {
        return detail::MakeMember<T, false>(name, id, DISPATCH_PROPERTYPUT, pm);
    }
    template <typename C, typename... A>
    requires(sizeof...(A) > 0) static DispatchMember
        PutRef(std::u16string_view name, DISPID id, HRESULT (C::*pm)(A...)) {
        return detail::MakeMember<T, false>(name, id, DISPATCH_PROPERTYPUTREF, pm);
    }
};

// IDispatch of interface I answered from a table whose calls land on a Target;
// `Source::DispatchTable()` gives the table. No type information is offered.
template <typename I, typename Target, typename Source>
class TableDispatch : public WithoutTypeInfo<I> {
public:
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return Source::DispatchTable().GetIDsOfNames(iid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override {
        return Source::DispatchTable().Invoke(static_cast<Target*>(this), id, iid, flags, params,
                                              result, excepInfo, argErr);
    }
};

namespace detail {
template <typename I>
struct TableOfInterface {
    static const vl::com::DispatchTable& DispatchTable() { return DispatchTableOf<I>(); }
};
}  // namespace detail

// A dual interface I, with the table DispatchTableOf<I>().
template <typename I>
using Dual = TableDispatch<I, I, detail::TableOfInterface<I>>;

// A dispatch-only interface DI whose members are functions of class C; the table comes from
// `static const DispatchTable& C::DispatchTable()`, built with DispatchMembers<C>.
template <typename DI, typename C>
using Dispinterface = TableDispatch<DI, C, C>;

}  // namespace vl::com
