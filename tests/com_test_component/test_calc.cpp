/*
 * Implements a small calculator object that stores a name, adds numbers, passes fired values to
 * its event sinks and reports errors on request.
 */
#include "tests/com_test_component/test_calc.h"

#include "platform/win/message_queue.h"

HRESULT TestCalc::get_Name(BSTR* name) {
    if (!name) return E_POINTER;
    return name_.CopyTo(name);
}

HRESULT TestCalc::put_Name(BSTR name) {
    name_ = vl::com::Bstr::CopyOf(name);
    return S_OK;
}

HRESULT TestCalc::Add(LONG a, LONG b, LONG* sum) {
    if (!sum) return E_POINTER;
    *sum = a + b;
    return S_OK;
}

HRESULT TestCalc::Fire(LONG value) {
    // What a sink returns is ignored, so a failing sink does not change the S_OK that Fire gives.
    // Vtable sinks are called before dispatch sinks.
    vtableEvents_.ForEach<ITestEvents>([&](ITestEvents& sink) { sink.OnValue(value); });
    dispatchEvents_.FireDispatch(1, {vl::com::Variant(value)});
    return S_OK;
}

HRESULT TestCalc::Raise(BSTR description) {
    return vl::com::ReportError(TEST_E_RAISED,
                                {CLSID_TestCalc, u"VlComTest.TestCalc",
                                 std::u16string(vl::com::View(description)), u"", 0});
}

HRESULT TestCalc::get_ThreadId(LONG* thread) {
    if (!thread) return E_POINTER;
    *thread = static_cast<LONG>(vl::win::CurrentThreadId());
    return S_OK;
}
