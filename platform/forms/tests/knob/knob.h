// The test control for hosting: a knob with a value, a method that takes its argument by
// reference, an event with a by-reference argument the host may set, and an error it raises.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/error_info.h"
#include "platform/com/object.h"

inline constexpr GUID LIBID_VlFormsKnobLib = MakeGuid("{5B0F2C71-8E43-4D6A-B1C9-2A7E44D90C30}");
inline constexpr CLSID CLSID_Knob = MakeGuid("{5B0F2C71-8E43-4D6A-B1C9-2A7E44D90C31}");

struct IKnob : IDispatch {
    virtual HRESULT get_Value(LONG* value) = 0;
    virtual HRESULT put_Value(LONG value) = 0;
    // Adds the step to *value, fires Turned(*value, cancel) and, unless a sink set cancel,
    // takes *value as the knob's value.
    virtual HRESULT Turn(LONG step, LONG* value) = 0;
    // Fails with the knob's own error 1001 and the given description.
    virtual HRESULT Jam(BSTR description) = 0;
};
VL_DEFINE_IID(IKnob, "{5B0F2C71-8E43-4D6A-B1C9-2A7E44D90C32}");

// Events: Turned(value, VARIANT_BOOL* cancel) is DISPID 1.
struct _DKnobEvents : IDispatch {};
VL_DEFINE_IID(_DKnobEvents, "{5B0F2C71-8E43-4D6A-B1C9-2A7E44D90C33}");

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IKnob>() {
    using M = DispatchMembers<IKnob>;
    static const DispatchTable table{
        M::Get(u"Value", 1, &IKnob::get_Value), M::Put(u"Value", 1, &IKnob::put_Value),
        M::Method(u"Turn", 2, &IKnob::Turn), M::Method(u"Jam", 3, &IKnob::Jam)};
    return table;
}

class Knob final : public vl::com::Object<vl::com::Dual<IKnob>, vl::com::SupportErrorInfoFor<IKnob>,
                                          vl::com::ConnectionPointContainer> {
public:
    HRESULT get_Value(LONG* value) override;
    HRESULT put_Value(LONG value) override;
    HRESULT Turn(LONG step, LONG* value) override;
    HRESULT Jam(BSTR description) override;

private:
    LONG value_ = 0;
    vl::com::ConnectionPoint events_{*this, IID__DKnobEvents};
};
