// libs: vl_com
// The cost of late binding and of cross-apartment calls: a call by DISPID through Invoke against
// the same call through the vtable (and their ratio), and a call through the Global Interface
// Table into an object whose owner thread pumps messages (the round trip).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/com/apartment_proxy.h"
#include "platform/com/creation.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/global_interface_table.h"
#include "platform/com/invoke.h"
#include "platform/com/object.h"

namespace {

using namespace vl::com;

struct IAdder : IDispatch {
    virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;
};
VL_DEFINE_IID(IAdder, "E1B3A9C4-6D2F-4A85-9E7B-1C3D5F7A9B01");

}  // namespace

template <>
inline const DispatchTable& vl::com::DispatchTableOf<IAdder>() {
    static const DispatchTable table{DispatchMembers<IAdder>::Function(u"Add", 1, &IAdder::Add)};
    return table;
}

namespace {

class Adder final : public Object<Dual<IAdder>> {
public:
    HRESULT Add(LONG a, LONG b, LONG* sum) override {
        *sum = a + b;
        return S_OK;
    }
};

class AdderProxy final : public ApartmentProxy<IAdder> {
public:
    using ApartmentProxy::ApartmentProxy;
    HRESULT Add(LONG a, LONG b, LONG* sum) override {
        return Call([=](IAdder& t) { return t.Add(a, b, sum); });
    }
};
const bool kAdderProxyRegistered = RegisterProxy<AdderProxy>();

// One call through the vtable; `adder` is reached through a pointer the optimiser cannot see
// through.
void VtableCall(IAdder* adder, LONG i, LONG& sum) {
    adder->Add(i, 1, &sum);
}

void InvokeCall(IDispatch* dispatch, LONG i, LONG& sum) {
    VARIANT args[2];
    args[0].vt = VT_I4;  // last argument first
    args[0].lVal = 1;
    args[1].vt = VT_I4;
    args[1].lVal = i;
    DISPPARAMS params{args, nullptr, 2, 0};
    Variant result;
    dispatch->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr,
                     nullptr);
    sum = result.lVal;
}

void BM_VtableCall(benchmark::State& state) {
    auto adder = Make<Adder>().As<IAdder>();
    IAdder* volatile target = adder.get();
    LONG sum = 0, i = 0;
    for (auto _ : state) {
        VtableCall(target, ++i, sum);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_VtableCall);

void BM_InvokeByDispid(benchmark::State& state) {
    auto dispatch = Make<Adder>().As<IDispatch>();
    LONG sum = 0, i = 0;
    for (auto _ : state) {
        InvokeCall(dispatch.get(), ++i, sum);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_InvokeByDispid);

// Both in one run, reported as nanoseconds per call and the ratio Invoke / vtable.
void BM_InvokeToVtableRatio(benchmark::State& state) {
    auto adder = Make<Adder>().As<IAdder>();
    auto dispatch = adder.As<IDispatch>();
    IAdder* volatile target = adder.get();
    constexpr int kCalls = 1000;
    double vtableNs = 0, invokeNs = 0;
    LONG sum = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (LONG i = 0; i < kCalls; ++i)
            VtableCall(target, i, sum);
        const auto t1 = std::chrono::steady_clock::now();
        for (LONG i = 0; i < kCalls; ++i)
            InvokeCall(dispatch.get(), i, sum);
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sum);
        vtableNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        invokeNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double calls = double(state.iterations()) * kCalls;
    state.counters["vtable_ns"] = vtableNs / calls;
    state.counters["invoke_ns"] = invokeNs / calls;
    state.counters["ratio"] = vtableNs > 0 ? invokeNs / vtableNs : 0;
}
BENCHMARK(BM_InvokeToVtableRatio);

// An owner thread in its STA, pumping messages until told to stop.
class PumpingOwner {
public:
    PumpingOwner() {
        thread_ = std::thread([this] {
            ScopedApartment sta;
            id_ = vl::win::CurrentThreadId();
            auto adder = Make<Adder>();
            ComPtr<IGlobalInterfaceTable> git;
            CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IGlobalInterfaceTable, git.put_void());
            git->RegisterInterfaceInGlobal(adder->Identity(), IID_IAdder, &cookie_);
            ready_ = true;
            vl::win::PumpUntil([this] { return stop_.load(); }, std::nullopt);
            git->RevokeInterfaceFromGlobal(cookie_);
        });
        while (!ready_)
            std::this_thread::yield();
    }
    ~PumpingOwner() {
        stop_ = true;
        vl::win::PostThreadMessage(id_, vl::win::WM_NULL, 0, 0);
        thread_.join();
    }
    DWORD cookie() const { return cookie_; }

private:
    std::thread thread_;
    std::atomic<bool> ready_{false}, stop_{false};
    std::atomic<vl::win::ThreadId> id_{0};
    DWORD cookie_ = 0;
};

void GitRoundTrip(benchmark::State& state, REFIID iid) {
    PumpingOwner owner;
    ScopedApartment mta(ApartmentKind::MultiThreaded);
    ComPtr<IGlobalInterfaceTable> git;
    CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                     IID_IGlobalInterfaceTable, git.put_void());
    ComPtr<IUnknown> proxy;
    if (FAILED(git->GetInterfaceFromGlobal(owner.cookie(), iid, proxy.put_void()))) {
        state.SkipWithError("no proxy");
        return;
    }
    LONG sum = 0, i = 0;
    for (auto _ : state) {
        if (iid == IID_IAdder)
            static_cast<IAdder*>(proxy.get())->Add(++i, 1, &sum);
        else
            InvokeCall(static_cast<IDispatch*>(proxy.get()), ++i, sum);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_GitRoundTripVtable(benchmark::State& state) {
    GitRoundTrip(state, IID_IAdder);
}
BENCHMARK(BM_GitRoundTripVtable)->UseRealTime();

void BM_GitRoundTripInvoke(benchmark::State& state) {
    GitRoundTrip(state, IID_IDispatch);
}
BENCHMARK(BM_GitRoundTripInvoke)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
