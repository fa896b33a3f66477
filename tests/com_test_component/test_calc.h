// TestCalc: the test component's one class.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/connection_point.h"
#include "platform/com/error_info.h"
#include "platform/com/object.h"
#include "tests/com_test_component/test_component.h"

// AlsoAnswers lets the earlier id return the ITestCalc pointer, so both ids share one vtable and a
// change to its layout affects callers of either.
class TestCalc final
    : public vl::com::Object<vl::com::AlsoAnswers<vl::com::Dual<ITestCalc>, IID_ITestCalcEarlier>,
                             vl::com::SupportErrorInfoFor<ITestCalc>,
                             vl::com::ConnectionPointContainer> {
public:
    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT Add(LONG a, LONG b, LONG* sum) override;
    HRESULT Fire(LONG value) override;
    HRESULT Raise(BSTR description) override;
    HRESULT get_ThreadId(LONG* thread) override;

private:
    vl::com::Bstr name_;
    // FindConnectionPoint selects a point by the id given here. Both are members built on *this,
    // so they live no longer than their container.
    vl::com::ConnectionPoint vtableEvents_{*this, IID_ITestEvents};
    vl::com::ConnectionPoint dispatchEvents_{*this, IID__DTestEvents};
};
