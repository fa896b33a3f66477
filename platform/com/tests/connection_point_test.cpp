/*
 * Runs events from a source object, Ticker, through its connection points into sinks of two kinds:
 * vtable sinks called through ITickEvents and dispatch sinks called by member number. A test finds
 * a point by its interface, advises a sink to get a cookie, fires with Tick and reads what the
 * sink recorded in `seen`. The tests also cover refused calls, changes to the connections while an
 * event is being delivered, enumeration, and the lifetime that points share with their object.
 */
#include "platform/com/connection_point.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"

namespace {

using namespace vl::com;

struct ITickEvents : IUnknown {
    virtual HRESULT OnTick(LONG value) = 0;
};
VL_DEFINE_IID(ITickEvents, "6C2F0E3A-1B4D-4E8F-9A7C-2D5E8F1A3B01");

// A dispatch-only event interface: sinks implement IDispatch and answer its identity.
struct _DTickEvents : IDispatch {};
VL_DEFINE_IID(_DTickEvents, "6C2F0E3A-1B4D-4E8F-9A7C-2D5E8F1A3B02");

// The event source. It can report its own destruction through a flag, which must outlive it; the
// lifetime test uses this to see when the last reference goes.
class Ticker final : public Object<ConnectionPointContainer> {
public:
    explicit Ticker(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    ~Ticker() override {
        if (destroyed_) *destroyed_ = true;
    }
    void Tick(LONG value) {
        // Vtable sinks are served before dispatch sinks. The 1 passed to FireDispatch is the
        // number under which DispatchSink's table lists OnTick.
        vtable.ForEach<ITickEvents>([&](ITickEvents& sink) { sink.OnTick(value); });
        dispatch.FireDispatch(1, {Variant(value)});
    }
    // Both points take the Ticker as their container. The enumeration test expects the dispatch
    // point second, matching the order of declaration here.
    ConnectionPoint vtable{*this, IID_ITickEvents};
    ConnectionPoint dispatch{*this, IID__DTickEvents};

private:
    bool* destroyed_;
};

// Records each value before running `during`, so a test can change the connections from inside the
// call and still see that the call arrived.
class VtableSink final : public Object<ITickEvents> {
public:
    HRESULT OnTick(LONG value) override {
        seen.push_back(value);
        if (during) during();
        return S_OK;
    }
    std::vector<LONG> seen;
    std::function<void()> during;
};

// Receives events through IDispatch: the table ties member 1 to OnTick, which is an ordinary
// method here and not an override of an interface method.
class DispatchSink final : public Object<Dispinterface<_DTickEvents, DispatchSink>> {
public:
    static const vl::com::DispatchTable& DispatchTable() {
        static const vl::com::DispatchTable table{
            DispatchMembers<DispatchSink>::Method(u"OnTick", 1, &DispatchSink::OnTick)};
        return table;
    }
    HRESULT OnTick(LONG value) {
        seen.push_back(value);
        return S_OK;
    }
    std::vector<LONG> seen;
};

class ConnectionPointTest : public ::testing::Test {
protected:
    // Returns an owned reference to the ticker's point for `iid`. The fixture, and so the ticker,
    // is new for each test, which is why cookies can be expected to start at 1.
    ComPtr<IConnectionPoint> Point(REFIID iid) {
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(ticker->FindConnectionPoint(iid, point.put()), S_OK);
        return point;
    }
    ComPtr<Ticker> ticker = Make<Ticker>();
};

TEST_F(ConnectionPointTest, BothKindsOfSinksReceiveEvents) {
    auto vtableSink = Make<VtableSink>();
    auto dispatchSink = Make<DispatchSink>();
    DWORD c1 = 0, c2 = 0;
    ASSERT_EQ(Point(IID_ITickEvents)->Advise(vtableSink->Identity(), &c1), S_OK);
    ASSERT_EQ(Point(IID__DTickEvents)->Advise(dispatchSink->Identity(), &c2), S_OK);
    EXPECT_EQ(c1, 1u);
    EXPECT_EQ(c2, 1u);  // cookies count per point
    ticker->Tick(5);
    EXPECT_EQ(vtableSink->seen, std::vector<LONG>{5});
    EXPECT_EQ(dispatchSink->seen, std::vector<LONG>{5});
    ASSERT_EQ(Point(IID_ITickEvents)->Unadvise(c1), S_OK);
    ticker->Tick(6);
    EXPECT_EQ(vtableSink->seen, std::vector<LONG>{5});
}

TEST_F(ConnectionPointTest, AdviseAndUnadviseErrors) {
    auto point = Point(IID_ITickEvents);
    auto wrongKind = Make<DispatchSink>();
    DWORD cookie = 99;
    // This sink answers for _DTickEvents but not for ITickEvents, so the point refuses it and
    // overwrites the 99 in `cookie` with 0.
    EXPECT_EQ(point->Advise(wrongKind->Identity(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
    EXPECT_EQ(point->Unadvise(42), CONNECT_E_NOCONNECTION);
    ComPtr<IConnectionPoint> none;
    // A point is found by its exact event interface: _DTickEvents derives from IDispatch, yet
    // asking for IDispatch finds nothing.
    EXPECT_EQ(ticker->FindConnectionPoint(IID_IDispatch, none.put()), CONNECT_E_NOCONNECTION);
    // Cookies are never reused.
    auto sink = Make<VtableSink>();
    DWORD a, b, c;
    point->Advise(sink->Identity(), &a);
    point->Unadvise(a);
    point->Advise(sink->Identity(), &b);
    point->Advise(sink->Identity(), &c);
    // The first connection was already removed when the second was made, yet its number is not
    // handed out again: a stale cookie cannot remove a later sink.
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
}

TEST_F(ConnectionPointTest, SinksMayUnadviseThemselvesOrOthersDuringAnEvent) {
    auto point = Point(IID_ITickEvents);
    auto first = Make<VtableSink>(), second = Make<VtableSink>(), third = Make<VtableSink>(),
         late = Make<VtableSink>();
    DWORD c1, c2, c3, c4 = 0;
    point->Advise(first->Identity(), &c1);
    point->Advise(second->Identity(), &c2);
    point->Advise(third->Identity(), &c3);
    // The first sink removes itself and the second, drops its own reference, and advises a new one.
    ComPtr<VtableSink> firstHeld = first;
    first->during = [&] {
        point->Unadvise(c1);
        point->Unadvise(c2);
        // The test's last reference to the first sink goes here, while the sink's own `during` is
        // still running. Were the sink destroyed now, the function being executed would go with
        // it.
        firstHeld.reset();
        point->Advise(late->Identity(), &c4);
    };
    first.reset();  // only the point's snapshot keeps it during the event
    ticker->Tick(1);
    EXPECT_TRUE(second->seen.empty());  // removed before its turn
    EXPECT_EQ(third->seen, std::vector<LONG>{1});
    EXPECT_TRUE(late->seen.empty());  // joined during the event
    // The second event sees the changed list: the first two sinks are gone, the third receives its
    // second value, and the late one its first.
    ticker->Tick(2);
    EXPECT_EQ(third->seen, (std::vector<LONG>{1, 2}));
    EXPECT_EQ(late->seen, std::vector<LONG>{2});
    EXPECT_EQ(point->Unadvise(c4), S_OK);
}

TEST_F(ConnectionPointTest, EnumerationsAndSharedLifetime) {
    auto sink = Make<VtableSink>();
    DWORD cookie;
    auto point = Point(IID_ITickEvents);
    point->Advise(sink->Identity(), &cookie);
    ComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(connections.put()), S_OK);
    CONNECTDATA data[2];
    ULONG fetched = 0;
    // Asking for two when one connection exists gives S_FALSE with `fetched` at 1, so only data[0]
    // may be read.
    EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(data[0].dwCookie, cookie);
    EXPECT_TRUE(SameObject(data[0].pUnk, sink->Identity()));
    // Next hands out a counted reference in pUnk, which the caller must release.
    data[0].pUnk->Release();

    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(ticker->EnumConnectionPoints(points.put()), S_OK);
    IConnectionPoint* found[3];
    EXPECT_EQ(points->Next(3, found, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    IID iid;
    found[1]->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, IID__DTickEvents);
    // Only the two fetched entries hold references; found[2] was never filled and must not be
    // touched.
    found[0]->Release();
    found[1]->Release();

    // A point shares its object's reference count: holding it keeps the object.
    bool destroyed = false;
    auto other = Make<Ticker>(&destroyed);
    ComPtr<IConnectionPoint> held;
    other->FindConnectionPoint(IID_ITickEvents, held.put());
    // Drops the test's direct reference, leaving `held` as the only thing that keeps the Ticker.
    other.reset();
    EXPECT_FALSE(destroyed);
    ComPtr<IConnectionPointContainer> container;
    EXPECT_EQ(held->GetConnectionPointContainer(container.put()), S_OK);
    // The container pointer is a counted reference too, so both it and `held` must go before the
    // Ticker is destroyed.
    container.reset();
    held.reset();
    EXPECT_TRUE(destroyed);
}

}  // namespace
