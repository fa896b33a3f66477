// libs: vl_com
// The cost of late binding and of cross-apartment calls: a call by DISPID through Invoke against
// the same call through the vtable (their ratio: the baseline is the virtual call), and a call
// through the Global Interface Table into an object whose owner thread pumps messages (the round
// trip).
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bench/side_by_side.h"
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

// A table as large as a control's, whose call lands on its last member.
struct WideTable {
    static constexpr DISPID kMembers = 64;
    static const vl::com::DispatchTable& DispatchTable() {
        static const vl::com::DispatchTable table = [] {
            using M = DispatchMembers<IAdder>;
            std::vector<DispatchMember> members;
            for (DISPID id = 2; id <= kMembers; ++id)
                members.push_back(
                    M::Function(u"Other" + std::u16string(1, char16_t(id)), id, &IAdder::Add));
            members.push_back(M::Function(u"Add", 1, &IAdder::Add));
            return vl::com::DispatchTable(std::move(members));
        }();
        return table;
    }
};

class WideAdder final : public Object<TableDispatch<IAdder, IAdder, WideTable>> {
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

// Both in one run, in turns of a thousand calls each: nanoseconds per call and the ratio Invoke /
// vtable, through a table of one member and through one of 64.
void BM_InvokeToVtableRatio(benchmark::State& state) {
    auto adder = state.range(0) == 1 ? Make<Adder>().As<IAdder>() : Make<WideAdder>().As<IAdder>();
    auto dispatch = adder.As<IDispatch>();
    IAdder* volatile target = adder.get();
    constexpr int kCalls = 1000;
    vl::bench::SideBySide timing;
    LONG sum = 0;
    for (auto _ : state) {
        timing.Round(
            [&] {
                for (LONG i = 0; i < kCalls; ++i)
                    InvokeCall(dispatch.get(), i, sum);
            },
            [&] {
                for (LONG i = 0; i < kCalls; ++i)
                    VtableCall(target, i, sum);
            });
        benchmark::DoNotOptimize(sum);
    }
    timing.Report(state, vl::bench::Unit::Nanoseconds, kCalls);
}
BENCHMARK(BM_InvokeToVtableRatio)
    ->Arg(1)
    ->Arg(WideTable::kMembers)
    ->ComputeStatistics("min", vl::bench::Min);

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
