// One event connection of a sink to a source's connection point, for the scope of the object that
// holds it: Connect advises, the destructor (or Disconnect) unadvises. It keeps the source's point,
// and with it the source, alive while connected; it keeps no reference to the sink beyond what
// the point holds.
//
//     auto events = EventConnection::Connect(menu, IID___clsMenu, sink.get());
//     if (!events) return events.error();
#pragma once

#include <utility>

#include "platform/base/result.h"
#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch.h"

namespace vl::com {

// The IDispatch of an event sink that its source calls by dispatch identifier alone: it names no
// members and offers no type information, and the sink writes Invoke. A class lists
// `EventSink<Events>` in its Object<...>.
template <typename EventInterface>
class EventSink : public WithoutTypeInfo<EventInterface> {
public:
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
};

class [[nodiscard]] EventConnection {
public:
    EventConnection() = default;
    ~EventConnection() { Disconnect(); }
    EventConnection(EventConnection&& other) noexcept
        : point_(std::move(other.point_)), cookie_(std::exchange(other.cookie_, 0)) {}
    EventConnection& operator=(EventConnection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            point_ = std::move(other.point_);
            cookie_ = std::exchange(other.cookie_, 0);
        }
        return *this;
    }
    EventConnection(const EventConnection&) = delete;
    EventConnection& operator=(const EventConnection&) = delete;

    // Advises `sink` on the connection point of `source` for the events `iid`; the failure of
    // the step that failed (no container, no such point, the advise refused).
    static Result<EventConnection, HRESULT> Connect(IUnknown* source, REFIID iid, IUnknown* sink) {
        if (!source || !sink) return Failure(E_POINTER);
        ComPtr<IConnectionPointContainer> container;
        if (const HRESULT hr =
                source->QueryInterface(IID_IConnectionPointContainer, container.put_void());
            FAILED(hr))
            return Failure(hr);
        EventConnection connection;
        if (const HRESULT hr = container->FindConnectionPoint(iid, connection.point_.put());
            FAILED(hr))
            return Failure(hr);
        if (const HRESULT hr = connection.point_->Advise(sink, &connection.cookie_); FAILED(hr)) {
            connection.point_.reset();
            return Failure(hr);
        }
        return connection;
    }

    // Unadvises now; nothing when not connected. The source's answer is not the caller's concern.
    // With a source of this layer's connection points, it returns once no event runs into the
    // sink on another thread (connection_point.h).
    void Disconnect() noexcept {
        if (point_) point_->Unadvise(cookie_);
        point_.reset();
        cookie_ = 0;
    }

    // Leaves the sink advised for as long as the source lives, for a sink whose source holds the
    // only reference to it and goes with its holder: the connection lets the source go unadvised.
    void KeepForSourceLife() noexcept {
        point_.reset();
        cookie_ = 0;
    }

    bool connected() const { return static_cast<bool>(point_); }

private:
    ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

}  // namespace vl::com
