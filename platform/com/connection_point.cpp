/*
 * Keeps the sinks advised on each point in a table by cookie, and hands out enumerators over
 * points and connections. Advise adds an entry, firing walks the shared entries that Snapshot
 * copied, and Unadvise erases the entry first, then closes its gate and releases the sink. Table
 * and cookie counter are touched only under mutex_, which is free while events run, so a sink may
 * call back into the point.
 */
#include "platform/com/connection_point.h"

#include <algorithm>

#include "platform/com/invoke.h"
#include "platform/com/object.h"

namespace vl::com {
namespace {

// Enumerators over a fixed list, as the platform's are: Next hands out AddRef'ed items.
template <typename Enum, typename Item, typename Held>
class ListEnumerator final : public Object<Enum> {
public:
    // Owns its list, so sinks advised or unadvised later do not change a running enumeration.
    ListEnumerator(std::vector<Held> items, std::size_t position = 0)
        : items_(std::move(items)), position_(position) {}

    // With three items, Next(2) hands out two and answers S_OK; a second Next(2) hands out one,
    // sets `fetched` to 1 and answers S_FALSE. `fetched` may be null only for a count of 0 or 1,
    // where the result alone tells how many slots were filled.
    HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
        if (!out || (count > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        for (; n < count && position_ < items_.size(); ++n, ++position_)
            out[n] = HandOut(items_[position_]);
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        const std::size_t left = items_.size() - position_;
        // Clamped to the end, so position_ never passes size() and `left` cannot wrap: at 3 of 5,
        // Skip(4) moves to 5 and answers S_FALSE.
        position_ += std::min<std::size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        position_ = 0;
        return S_OK;
    }
    HRESULT Clone(Enum** out) override {
        if (!out) return E_POINTER;
        return CreateInstance<ListEnumerator>(IidOf<Enum>(), reinterpret_cast<void**>(out), items_,
                                              position_);
    }

private:
    static CONNECTDATA HandOut(const std::pair<DWORD, ComPtr<IUnknown>>& item) {
        item.second->AddRef();
        return {item.second.get(), item.first};
    }
    static IConnectionPoint* HandOut(const ComPtr<IConnectionPoint>& item) {
        item->AddRef();
        return item.get();
    }

    std::vector<Held> items_;
    std::size_t position_;
};

using ConnectionsEnumerator =
    ListEnumerator<IEnumConnections, CONNECTDATA, std::pair<DWORD, ComPtr<IUnknown>>>;
using PointsEnumerator =
    ListEnumerator<IEnumConnectionPoints, IConnectionPoint*, ComPtr<IConnectionPoint>>;

}  // namespace

HRESULT ConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** out) {
    if (!out) return E_POINTER;
    // AddRef on a point counts on its container, so the enumerator keeps the whole object alive.
    std::vector<ComPtr<IConnectionPoint>> points(points_.begin(), points_.end());
    return CreateInstance<PointsEnumerator>(IID_IEnumConnectionPoints,
                                            reinterpret_cast<void**>(out), std::move(points));
}

HRESULT ConnectionPointContainer::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (ConnectionPoint* point : points_)
        if (point->iid() == iid) {
            point->AddRef();
            *out = point;
            return S_OK;
        }
    return CONNECT_E_NOCONNECTION;
}

ConnectionPoint::ConnectionPoint(ConnectionPointContainer& container, REFIID iid)
    : container_(container), iid_(iid) {
    // Takes no reference: the point shares the container's count, and a reference held here would
    // keep the object alive for good.
    container_.points_.push_back(this);
}

ConnectionPoint::~ConnectionPoint() {
    std::erase(container_.points_, this);
}

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IConnectionPoint*>(this);
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    container_.AddRef();
    *out = &container_;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    ComPtr<IUnknown> asked;
    // Asked before the lock is taken, since the sink's own code runs here. The pointer kept is the
    // answer for iid_, which lets ForEach cast it straight to that interface.
    if (FAILED(sink->QueryInterface(iid_, asked.put_void())) || !asked)
        return CONNECT_E_CANNOTCONNECT;
    std::lock_guard lock(mutex_);
    *cookie = nextCookie_++;
    sinks_.emplace(*cookie, std::make_shared<Advised>(std::move(asked)));
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    std::shared_ptr<Advised> removed;
    {
        std::lock_guard lock(mutex_);
        const auto it = sinks_.find(cookie);
        if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
        // A second Unadvise of this cookie finds no entry, so a single caller closes the gate and
        // releases the sink.
        removed = std::move(it->second);
        sinks_.erase(it);
    }
    // Outside the lock, so that an event being fired can finish (and other sinks be advised or
    // unadvised) meanwhile. The sink is released here, after its last call and on this thread;
    // its end may call back.
    removed->gate.Close();
    removed->object.reset();
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** out) {
    if (!out) return E_POINTER;
    std::vector<std::pair<DWORD, ComPtr<IUnknown>>> connections;
    {
        // An entry still in the map holds its sink, because Unadvise erases it under this mutex
        // before resetting it.
        std::lock_guard lock(mutex_);
        for (const auto& [cookie, sink] : sinks_)
            connections.emplace_back(cookie, sink->object);
    }
    return CreateInstance<ConnectionsEnumerator>(
        IID_IEnumConnections, reinterpret_cast<void**>(out), std::move(connections));
}

std::size_t ConnectionPoint::Count() const {
    std::lock_guard lock(mutex_);
    return sinks_.size();
}

std::vector<std::shared_ptr<ConnectionPoint::Advised>> ConnectionPoint::Snapshot() const {
    std::vector<std::shared_ptr<Advised>> sinks;
    std::lock_guard lock(mutex_);
    sinks.reserve(sinks_.size());
    // The map is ordered by cookie, so sinks are called in the order they were advised.
    for (const auto& entry : sinks_)
        sinks.push_back(entry.second);
    return sinks;
}

// ForEach casts without asking, so the point's interface must be IDispatch or derive from it.
void ConnectionPoint::FireDispatch(DISPID id, const std::vector<Variant>& args) const {
    ForEach<IDispatch>([&](IDispatch& sink) { Invoke(&sink, id, DISPATCH_METHOD, args); });
}

}  // namespace vl::com
