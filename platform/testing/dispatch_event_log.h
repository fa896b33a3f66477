// An event sink for tests of COM objects that raise dispatch events: it answers the event
// interface it is made for, records every event (DISPID and arguments in their natural order,
// by-reference ones read through), and runs a handler that may set by-reference arguments.
//
//     vl::testing::DispatchEventLog log(object.get(), IID__DVl4trayEvents);
//     log.handler = [](DISPID id, DISPPARAMS& params) {
//         *vl::testing::DispatchEventLog::Arg(params, 3).pboolVal = VARIANT_TRUE;  // Cancel
//     };
//     ... log.ids() == std::vector<DISPID>{1, 2}
//
// It advises at construction and unadvises at destruction (advised() says whether it could).
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/variant.h"

namespace vl::testing {

class DispatchEventLog {
public:
    struct Event {
        DISPID id = 0;
        std::vector<com::Variant> args;  // natural order
    };
    using Handler = std::function<void(DISPID, DISPPARAMS&)>;

    // `object`: any interface of the object, or the object's class itself.
    template <typename T>
    DispatchEventLog(T* object, const IID& events)
        : sink_(com::Adopt<IDispatch>(new Sink(*this, events))) {
        com::ComPtr<IConnectionPointContainer> container;
        if (!object ||
            FAILED(object->QueryInterface(IID_IConnectionPointContainer, container.put_void())))
            return;
        if (FAILED(container->FindConnectionPoint(events, point_.put()))) return;
        if (FAILED(point_->Advise(sink_.get(), &cookie_))) point_.reset();
    }
    ~DispatchEventLog() {
        if (point_) point_->Unadvise(cookie_);
        static_cast<Sink*>(sink_.get())->owner = nullptr;
    }
    DispatchEventLog(const DispatchEventLog&) = delete;
    DispatchEventLog& operator=(const DispatchEventLog&) = delete;

    bool advised() const { return point_ != nullptr; }
    std::vector<DISPID> ids() const {
        std::vector<DISPID> out;
        for (const auto& e : events)
            out.push_back(e.id);
        return out;
    }
    // Argument `index` of an event in natural order (DISPPARAMS holds them last first).
    static VARIANTARG& Arg(DISPPARAMS& params, unsigned index) {
        return params.rgvarg[params.cArgs - 1 - index];
    }

    std::vector<Event> events;
    Handler handler;

private:
    class Sink final : public IDispatch {
    public:
        Sink(DispatchEventLog& log, const IID& events) : owner(&log), events_(events) {}
        HRESULT QueryInterface(REFIID iid, void** out) override {
            if (!out) return E_POINTER;
            *out = nullptr;
            if (iid != IID_IUnknown && iid != IID_IDispatch && iid != events_) return E_NOINTERFACE;
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        ULONG AddRef() override { return ++references_; }
        ULONG Release() override {
            const ULONG left = --references_;
            if (left == 0) delete this;
            return left;
        }
        HRESULT GetTypeInfoCount(UINT* count) override {
            if (count) *count = 0;
            return S_OK;
        }
        HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
            return DISP_E_UNKNOWNNAME;
        }
        HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                       UINT*) override {
            if (!owner || !params) return S_OK;
            Event event{id, {}};
            for (UINT i = params->cArgs; i-- > 0;) {
                VARIANT copy;
                VariantInit(&copy);
                VariantCopyInd(&copy, &params->rgvarg[i]);
                event.args.push_back(com::Variant::Adopt(copy));
            }
            owner->events.push_back(std::move(event));
            if (owner->handler) owner->handler(id, *params);
            return S_OK;
        }

        DispatchEventLog* owner;

    private:
        const IID events_;
        std::atomic<ULONG> references_{1};
    };

    com::ComPtr<IDispatch> sink_;  // holds the first reference
    com::ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

}  // namespace vl::testing
