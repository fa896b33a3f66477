/*
 * Implements a control that stores one number, lets event sinks veto a change to it, and can raise
 * an error on request.
 */
#include "platform/forms/tests/knob/knob.h"

HRESULT Knob::get_Value(LONG* value) {
    if (!value) return E_POINTER;
    *value = value_;
    return S_OK;
}

HRESULT Knob::put_Value(LONG value) {
    value_ = value;
    return S_OK;
}

HRESULT Knob::Turn(LONG step, LONG* value) {
    if (!value) return E_POINTER;
    *value += step;
    VARIANT_BOOL cancel = 0;
    // Sinks run before value_ changes, so one that reads the property still sees the old number.
    events_.FireDispatch(1, {vl::com::Variant(*value), vl::com::Variant::ByRef(VT_BOOL, &cancel)});
    if (!cancel) value_ = *value;
    return S_OK;
}

HRESULT Knob::Jam(BSTR description) {
    return vl::com::ReportError(
        HRESULT(0x800A03E9u),  // the control's own error 1001
        {CLSID_Knob, u"VlFormsTest.Knob", std::u16string(vl::com::View(description)), u"", 0});
}
