// The interfaces of the test component VlComTest: a calculator with a dual interface (also
// answered under an earlier identity), events to vtable and dispatch sinks, and an error object.
#pragma once

#include "platform/com/apartment_proxy.h"
#include "platform/com/dispatch_table.h"

inline constexpr GUID LIBID_VlComTestLib = MakeGuid("{A7E3C1D0-42B6-4F1E-9C3A-5D8B0E6F2A10}");
inline constexpr CLSID CLSID_TestCalc = MakeGuid("{A7E3C1D0-42B6-4F1E-9C3A-5D8B0E6F2A11}");
inline constexpr IID IID_ITestCalcEarlier = MakeGuid("{A7E3C1D0-42B6-4F1E-9C3A-5D8B0E6F2A12}");
inline constexpr HRESULT TEST_E_RAISED = HRESULT(0x80040301u);

struct ITestCalc : IDispatch {
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;
    // Fires OnValue(value) to every sink of both connection points.
    virtual HRESULT Fire(LONG value) = 0;
    // Fails with TEST_E_RAISED and an error object with this description.
    virtual HRESULT Raise(BSTR description) = 0;
    // The thread the call runs on.
    virtual HRESULT get_ThreadId(LONG* thread) = 0;
};
VL_DEFINE_IID(ITestCalc, "{A7E3C1D0-42B6-4F1E-9C3A-5D8B0E6F2A13}");

struct ITestEvents : IUnknown {
    virtual HRESULT OnValue(LONG value) = 0;
};
VL_DEFINE_IID(ITestEvents, "{A7E3C1D0-42B6-4F1E-9C3A-5D8B0E6F2A14}");

// Dispatch-only events: OnValue(value) is DISPID 1.
struct _DTestEvents : IDispatch {};
VL_DEFINE_IID(_DTestEvents, "{A7E3C1D0-42B6-4F1E-9C3A-5D8B0E6F2A15}");

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<ITestCalc>() {
    using M = DispatchMembers<ITestCalc>;
    static const DispatchTable table{
        M::Get(u"Name", 1, &ITestCalc::get_Name),  M::Put(u"Name", 1, &ITestCalc::put_Name),
        M::Function(u"Add", 2, &ITestCalc::Add),   M::Method(u"Fire", 3, &ITestCalc::Fire),
        M::Method(u"Raise", 4, &ITestCalc::Raise), M::Get(u"ThreadId", 5, &ITestCalc::get_ThreadId),
    };
    return table;
}

// Calls from other apartments through the vtable.
class TestCalcProxy final : public vl::com::ApartmentProxy<ITestCalc> {
public:
    using ApartmentProxy::ApartmentProxy;
    HRESULT get_Name(BSTR* name) override {
        return Call([=](ITestCalc& t) { return t.get_Name(name); });
    }
    HRESULT put_Name(BSTR name) override {
        return Call([=](ITestCalc& t) { return t.put_Name(name); });
    }
    HRESULT Add(LONG a, LONG b, LONG* sum) override {
        return Call([=](ITestCalc& t) { return t.Add(a, b, sum); });
    }
    HRESULT Fire(LONG value) override {
        return Call([=](ITestCalc& t) { return t.Fire(value); });
    }
    HRESULT Raise(BSTR description) override {
        return Call([=](ITestCalc& t) { return t.Raise(description); });
    }
    HRESULT get_ThreadId(LONG* thread) override {
        return Call([=](ITestCalc& t) { return t.get_ThreadId(thread); });
    }
};
inline const bool kTestCalcProxyRegistered = vl::com::RegisterProxy<TestCalcProxy>();
