// Connection points: how an object fires events to the sinks that clients advise.
//
// A class lists `ConnectionPointContainer` in its Object<...> and holds one `ConnectionPoint`
// member per outgoing interface:
//
//     class qlSpeechManager : public Object<Dual<IqlSpeechManager>, ConnectionPointContainer> {
//         ConnectionPoint dispatchEvents_{*this, DIID__IqlSpeechManagerEvents};
//         ConnectionPoint vtableEvents_{*this, IID_IqlVTBLSpeechEvents};
//     };
//
// A point lives inside its object and shares its reference count. Advise asks the sink for the
// point's interface and answers a cookie (1, 2, ... per point, never reused). Firing goes over a
// snapshot of the sinks, each held by a reference during its call, so a sink may unadvise itself
// or others, or advise new ones, while an event is fired: a sink unadvised meanwhile is not called
// again, the others are all called, and sinks advised meanwhile wait for the next event. Events
// are called on the firing thread.
//
// Unadvise and the events of other threads: every call into a sink goes through that sink's
// CallGate (call_gate.h), so once Unadvise has returned no call into the sink runs on another
// thread and none starts; the client may then destroy what the sink uses. Unadvise waits for a
// call of another thread that is running, serving work sent to its own thread meanwhile (an event
// that hops to the unadvising thread and waits there ends). Unadvised from inside its own event,
// a sink is not called again, and the call it is in ends as the sink returns to it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/com/call_gate.h"
#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"

struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
    virtual HRESULT Next(ULONG count, CONNECTDATA* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** out) = 0;
};
VL_DEFINE_IID(IEnumConnections, "B196B287-BAB4-101A-B69C-00AA00341D07");

struct IConnectionPointContainer;

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** out) = 0;
};
VL_DEFINE_IID(IConnectionPoint, "B196B286-BAB4-101A-B69C-00AA00341D07");

struct IEnumConnectionPoints : IUnknown {
    virtual HRESULT Next(ULONG count, IConnectionPoint** items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** out) = 0;
};
VL_DEFINE_IID(IEnumConnectionPoints, "B196B285-BAB4-101A-B69C-00AA00341D07");

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) = 0;
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) = 0;
};
VL_DEFINE_IID(IConnectionPointContainer, "B196B284-BAB4-101A-B69C-00AA00341D07");

namespace vl::com {

class ConnectionPoint;

// IConnectionPointContainer over the object's ConnectionPoint members, in declaration order.
class ConnectionPointContainer : public IConnectionPointContainer {
public:
    using Interface = IConnectionPointContainer;
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override;
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

private:
    friend class ConnectionPoint;
    std::vector<ConnectionPoint*> points_;
};

class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(ConnectionPointContainer& container, REFIID iid);
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return container_.AddRef(); }
    ULONG Release() override { return container_.Release(); }
    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** out) override;

    const IID& iid() const { return iid_; }
    std::size_t Count() const;

    // Calls `fire(Sink&)` for every sink of the snapshot still advised. `Sink` is the point's
    // interface (or IDispatch for a dispatch-only event interface).
    template <typename Sink, typename F>
    void ForEach(F&& fire) const {
        for (const auto& sink : Snapshot())
            if (const auto pass = sink->gate.Enter()) {
                // Released inside the pass: a sink that unadvised itself ends here.
                const ComPtr<IUnknown> held = sink->object;
                fire(*static_cast<Sink*>(held.get()));
            }
    }
    // Fires a dispatch event: Invoke(id, DISPATCH_METHOD) with the arguments in natural order on
    // every sink (which is an IDispatch for a dispatch-only interface). Sink results are ignored.
    void FireDispatch(DISPID id, const std::vector<Variant>& args) const;

private:
    // A sink as advised: the point's reference to its interface, and the gate its calls go
    // through. Snapshots share it and read `object` only inside a pass; Unadvise releases it once
    // the gate is closed, so a sink unadvised from another thread never ends on a firing thread.
    struct Advised {
        explicit Advised(ComPtr<IUnknown> sink) : object(std::move(sink)) {}
        ComPtr<IUnknown> object;
        CallGate gate;
    };
    std::vector<std::shared_ptr<Advised>> Snapshot() const;

    ConnectionPointContainer& container_;
    const IID iid_;
    mutable std::mutex mutex_;
    std::map<DWORD, std::shared_ptr<Advised>> sinks_;
    DWORD nextCookie_ = 1;
};

}  // namespace vl::com
