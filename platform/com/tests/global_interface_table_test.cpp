/*
 * Checks how interface pointers travel between COM apartments by way of the global interface
 * table. A thread registers an object for a cookie, and another thread turns the cookie into a
 * pointer: the object itself in the owner's apartment, a proxy elsewhere. Calls on a proxy run on
 * the owner's thread, which must be pumping messages to receive them, so the worker helper keeps
 * the owner pumping until the worker is finished. Counter records the threads on which it is
 * called and destroyed, and the tests compare these with the owner.
 */
#include "platform/com/global_interface_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/com/apartment_proxy.h"
#include "platform/com/creation.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/error_info.h"
#include "platform/com/invoke.h"

namespace {

using namespace vl::com;
using vl::win::ThreadId;

// Reachable across apartments in two ways: by DISPID through its dispatch table, and by vtable
// through CounterProxy.
struct ICounter : IDispatch {
    virtual HRESULT Add(LONG amount, LONG* total) = 0;
    virtual HRESULT Fail() = 0;
};
VL_DEFINE_IID(ICounter, "3D7A1C02-5E4B-4F96-8B2A-6E1F0C9D4A01");

// Counter implements this interface, but no proxy is registered for it, so it works only inside
// the owner's apartment.
struct INoProxy : IUnknown {
    virtual HRESULT Touch() = 0;
};
VL_DEFINE_IID(INoProxy, "3D7A1C02-5E4B-4F96-8B2A-6E1F0C9D4A02");

}  // namespace

template <>
inline const DispatchTable& vl::com::DispatchTableOf<ICounter>() {
    using M = DispatchMembers<ICounter>;
    // Add returns its total through the last pointer and is therefore a Function. Fail has no
    // result to return.
    static const DispatchTable table{M::Function(u"Add", 1, &ICounter::Add),
                                     M::Method(u"Fail", 2, &ICounter::Fail)};
    return table;
}

namespace {

// Records the thread of every call and whether its owner was pumping then.
class Counter final : public Object<Dual<ICounter>, INoProxy> {
public:
    // `destroyedOn` may be null. Otherwise it must outlive the object, because the destructor
    // writes to it.
    Counter(std::atomic<ThreadId>* destroyedOn = nullptr) : destroyedOn_(destroyedOn) {}
    ~Counter() override {
        if (destroyedOn_) *destroyedOn_ = vl::win::CurrentThreadId();
    }
    HRESULT Add(LONG amount, LONG* total) override {
        calledOn = vl::win::CurrentThreadId();
        // Copies the flag at the moment of the call, since the helper clears it again before the
        // test can look.
        calledWhilePumping = ownerPumping.load();
        *total = (sum += amount);
        return S_OK;
    }
    HRESULT Fail() override {
        return ReportError(E_ACCESSDENIED, {IID_ICounter, u"Counter", u"no entry", u"", 0});
    }
    HRESULT Touch() override { return S_OK; }

    // Atomic so that even a call arriving on the wrong thread, which these tests look for, is
    // recorded without a data race.
    std::atomic<ThreadId> calledOn{0};
    std::atomic<bool> ownerPumping{false};
    std::atomic<bool> calledWhilePumping{false};

private:
    std::atomic<ThreadId>* destroyedOn_;
    // A plain LONG, because Add is meant to run on the owner's thread alone. It keeps growing
    // across calls on the same object.
    LONG sum = 0;
};

class CounterProxy final : public ApartmentProxy<ICounter> {
public:
    using ApartmentProxy::ApartmentProxy;
    HRESULT Add(LONG amount, LONG* total) override {
        // The lambda copies the pointer, not the variable, so the target writes straight into the
        // caller's LONG. That variable has to stay alive until the call has run on the owner.
        return Call([=](ICounter& target) { return target.Add(amount, total); });
    }
    HRESULT Fail() override {
        return Call([](ICounter& target) { return target.Fail(); });
    }
};
// Exists for its initialiser, which registers the proxy class during static initialisation, before
// the tests run.
const bool kCounterProxyRegistered = RegisterProxy<CounterProxy>();

// Worker threads call this themselves to get a table pointer in their own apartment.
// CoCreateInstance needs COM to be initialised on the calling thread first.
ComPtr<IGlobalInterfaceTable> Table() {
    ComPtr<IGlobalInterfaceTable> git;
    EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IGlobalInterfaceTable, git.put_void()),
              S_OK);
    return git;
}

// Runs `body` on a worker thread in its own apartment while this thread pumps its queue.
void OnWorkerWhilePumping(Counter* counter, ApartmentKind kind, const std::function<void()>& body) {
    std::atomic<bool> done{false};
    const ThreadId owner = vl::win::CurrentThreadId();
    std::thread worker([&] {
        {
            // The inner block makes the worker leave its apartment before `done` is set, so any
            // release that goes to the owner at that point still finds it pumping. A failed ASSERT
            // in `body` only returns from `body`, and the steps after it still run.
            ScopedApartment apartment(kind);
            body();
        }
        // Set before the message is posted. The message only wakes the owner to test the condition
        // again, and in the other order it could wake, see false and go back to waiting.
        done = true;
        vl::win::PostThreadMessage(owner, vl::win::WM_NULL, 0, 0);
    });
    if (counter) counter->ownerPumping = true;
    // There is no deadline, so a body that never returns blocks the test here.
    vl::win::PumpUntil([&] { return done.load(); }, std::nullopt);
    if (counter) counter->ownerPumping = false;
    // Joining comes after the pumping. Joining first would block the very thread that the worker's
    // calls need.
    worker.join();
}

class GlobalInterfaceTableTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the apartment is entered before
    // the table and the counter are created and left after both are released.
    ScopedApartment sta;
    ComPtr<IGlobalInterfaceTable> git = Table();
    ComPtr<Counter> counter = Make<Counter>();
    const ThreadId owner = vl::win::CurrentThreadId();
};

TEST_F(GlobalInterfaceTableTest, TheOwnersApartmentGetsTheObjectItself) {
    DWORD cookie = 0;
    ASSERT_EQ(git->RegisterInterfaceInGlobal(counter->Identity(), IID_ICounter, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    ComPtr<ICounter> same;
    ASSERT_EQ(git->GetInterfaceFromGlobal(cookie, IID_ICounter, same.put_void()), S_OK);
    EXPECT_EQ(same.get(), static_cast<ICounter*>(counter.get()));
    EXPECT_EQ(git->RevokeInterfaceFromGlobal(cookie), S_OK);
    // The cookie died with the first revocation, so both revoking it again and looking it up are
    // refused.
    EXPECT_EQ(git->RevokeInterfaceFromGlobal(cookie), E_INVALIDARG);
    EXPECT_EQ(git->GetInterfaceFromGlobal(cookie, IID_ICounter, same.put_void()), E_INVALIDARG);
    ComPtr<INoProxy> none;
    // Counter does not implement IErrorInfo, so the failure comes at registration and not at a
    // later lookup.
    EXPECT_EQ(git->RegisterInterfaceInGlobal(counter->Identity(), IID_IErrorInfo, &cookie),
              E_NOINTERFACE);
}

TEST_F(GlobalInterfaceTableTest, AnotherApartmentsCallsLandOnTheOwnerOnlyWhileItPumps) {
    DWORD cookie = 0;
    ASSERT_EQ(git->RegisterInterfaceInGlobal(counter->Identity(), IID_ICounter, &cookie), S_OK);
    for (const auto kind : {ApartmentKind::MultiThreaded, ApartmentKind::SingleThreaded}) {
        // Cleared so that the owner's id left by the first pass cannot satisfy the check of the
        // second.
        counter->calledOn = 0;
        LONG byDispid = 0, byVtable = 0;
        OnWorkerWhilePumping(counter.get(), kind, [&] {
            // By DISPID through the generic IDispatch proxy.
            ComPtr<IDispatch> dispatch;
            ASSERT_EQ(Table()->GetInterfaceFromGlobal(cookie, IID_IDispatch, dispatch.put_void()),
                      S_OK);
            // A different address shows that the worker got a proxy and not the object.
            EXPECT_NE(static_cast<void*>(dispatch.get()),
                      static_cast<void*>(static_cast<ICounter*>(counter.get())));
            Variant total;
            EXPECT_EQ(CallMethod(dispatch.get(), 1, {Variant(LONG(2))}, &total), S_OK);
            byDispid = total.lVal;
            // Through the vtable of the registered typed proxy.
            ComPtr<ICounter> typed;
            ASSERT_EQ(Table()->GetInterfaceFromGlobal(cookie, IID_ICounter, typed.put_void()),
                      S_OK);
            EXPECT_EQ(typed->Add(3, &byVtable), S_OK);
        });
        // Relative, because the counter keeps its sum between passes: the first gives 2 and 5, the
        // second 7 and 10. The helper's join makes both results visible to this thread.
        EXPECT_EQ(byVtable, byDispid + 3);
        EXPECT_EQ(counter->calledOn, owner);
        EXPECT_TRUE(counter->calledWhilePumping);
    }
}

TEST_F(GlobalInterfaceTableTest, ErrorsAndErrorObjectsComeBackToTheCaller) {
    DWORD cookie = 0;
    ASSERT_EQ(git->RegisterInterfaceInGlobal(counter->Identity(), IID_ICounter, &cookie), S_OK);
    OnWorkerWhilePumping(counter.get(), ApartmentKind::MultiThreaded, [&] {
        ComPtr<ICounter> typed;
        ASSERT_EQ(Table()->GetInterfaceFromGlobal(cookie, IID_ICounter, typed.put_void()), S_OK);
        EXPECT_EQ(typed->Fail(), E_ACCESSDENIED);
        // COM keeps error objects per thread. Fail sets one on the owner's thread, so finding it
        // here shows that it was carried over with the HRESULT.
        ErrorDetails details;
        ASSERT_TRUE(TakeErrorInfo(details));
        EXPECT_EQ(details.description, u"no entry");
        // An interface without a proxy is not handed across apartments.
        ComPtr<INoProxy> none;
        EXPECT_EQ(Table()->GetInterfaceFromGlobal(cookie, IID_INoProxy, none.put_void()),
                  E_NOINTERFACE);
    });
    // Uses the fixture's `git` because this thread has no apartment in which to create its own
    // table pointer.
    std::thread([&] {  // a thread that never initialised COM
        ComPtr<ICounter> typed;
        EXPECT_EQ(git->GetInterfaceFromGlobal(cookie, IID_ICounter, typed.put_void()),
                  CO_E_NOTINITIALIZED);
    })
        .join();
}

TEST_F(GlobalInterfaceTableTest, ReferencesEndOnTheOwnerThread) {
    std::atomic<ThreadId> destroyedOn{0};
    ComPtr<Counter> local = Make<Counter>(&destroyedOn);
    DWORD cookie = 0;
    ASSERT_EQ(git->RegisterInterfaceInGlobal(local->Identity(), IID_ICounter, &cookie), S_OK);
    local.reset();  // the table holds it now
    // No counter is passed, since `local` has already been reset and this test records only the
    // destruction.
    OnWorkerWhilePumping(nullptr, ApartmentKind::MultiThreaded, [&] {
        ComPtr<IDispatch> proxy;
        ASSERT_EQ(Table()->GetInterfaceFromGlobal(cookie, IID_IDispatch, proxy.put_void()), S_OK);
        // Once the table lets go, the proxy holds the last reference. It ends with this lambda, on
        // the worker's thread.
        EXPECT_EQ(Table()->RevokeInterfaceFromGlobal(cookie), S_OK);
        // The proxy keeps the object; its release is posted to the owner.
    });
    // The posted release may still be waiting in the queue when the helper returns, so the owner
    // pumps again. The ten-second limit turns a lost release into a failure instead of a hang.
    vl::win::PumpUntil([&] { return destroyedOn.load() != 0; },
                       vl::win::DeadlineAfter(std::chrono::seconds(10)));
    EXPECT_EQ(destroyedOn, owner);
}

TEST_F(GlobalInterfaceTableTest, TheOwnersEndReleasesItsEntriesAndDisconnectsProxies) {
    std::atomic<ThreadId> destroyedOn{0};
    DWORD cookie = 0;
    ComPtr<IDispatch> proxy;
    ThreadId ownerThread = 0;
    std::thread otherOwner([&] {
        ScopedApartment a;
        ownerThread = vl::win::CurrentThreadId();
        ComPtr<Counter> local = Make<Counter>(&destroyedOn);
        // The entry is deliberately not revoked. `local` is released before `a`, being declared
        // later, so the table's reference is the last one when the apartment ends.
        ASSERT_EQ(Table()->RegisterInterfaceInGlobal(local->Identity(), IID_ICounter, &cookie),
                  S_OK);
        ASSERT_EQ(Table()->GetInterfaceFromGlobal(cookie, IID_IDispatch, proxy.put_void()),
                  S_OK);  // its own: direct
        // The variable belongs to the outer function, so the reference is dropped here, while its
        // apartment still exists.
        proxy.reset();
    });
    otherOwner.join();
    EXPECT_EQ(destroyedOn, ownerThread);  // released when its apartment ended
    EXPECT_EQ(git->GetInterfaceFromGlobal(cookie, IID_IDispatch, proxy.put_void()), E_INVALIDARG);

    // A proxy taken while the owner lived is disconnected once it has ended.
    std::atomic<bool> registered{false}, release{false};
    std::atomic<ThreadId> shortLivedId{0};
    std::thread shortLived([&] {
        ScopedApartment a;
        shortLivedId = vl::win::CurrentThreadId();
        ComPtr<Counter> local = Make<Counter>();
        Table()->RegisterInterfaceInGlobal(local->Identity(), IID_ICounter, &cookie);
        // Set after the cookie and the thread id are written, so the waiting thread can read both
        // once it sees this flag.
        registered = true;
        // The owner stays alive and pumping while the other thread obtains its proxy.
        vl::win::PumpUntil([&] { return release.load(); }, std::nullopt);
    });
    while (!registered)
        std::this_thread::yield();
    ASSERT_EQ(git->GetInterfaceFromGlobal(cookie, IID_IDispatch, proxy.put_void()), S_OK);
    // The flag goes first and the wake-up message second, for the same reason as in the worker
    // helper.
    release = true;
    vl::win::PostThreadMessage(shortLivedId, vl::win::WM_NULL, 0, 0);
    shortLived.join();
    Variant total;
    // The owner's thread is gone, so the call has to fail at once rather than wait for a reply.
    EXPECT_EQ(CallMethod(proxy.get(), 1, {Variant(LONG(1))}, &total), RPC_E_DISCONNECTED);
}

}  // namespace
