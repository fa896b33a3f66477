// Listens to an engine's word events on both kinds of sink, as the speech service does: the
// vtable interface IqlVTBLSpeechEvents and the engine's dispatch event interface (OnSpeech,
// DISPID 1) named by `DispatchEvents`. Events may arrive on any thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "interfaces/QLSPEECHCONTROLBASELib.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"

namespace vl::test {

using WordEvent = std::pair<LONG, LONG>;  // word, session

// Records every event twice, in one log per sink, so that a test can check that both kinds of
// listener heard the same events in the same order. Connect has to come before the speech of
// interest, as a log holds only what its sink hears once advised. WaitFor and OnEvent look at the
// vtable log alone: a successful WaitFor does not show that the dispatch sink has heard the event
// too.
template <typename DispatchEvents>
class EventRecorder {
public:
    // Advises both sinks on `source`'s connection points.
    void Connect(IUnknown* source) {
        com::ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(source->QueryInterface(IID_IConnectionPointContainer, container.put_void()),
                  S_OK);
        Advise(*container, IID_IqlVTBLSpeechEvents, vtable_.get());
        Advise(*container, com::IidOf<DispatchEvents>(), dispatch_.get());
    }

    std::vector<WordEvent> Vtable() const { return vtable_->Events(); }
    std::vector<WordEvent> Dispatch() const { return dispatch_->Events(); }
    // Waits until the vtable sink has heard `event`.
    bool WaitFor(WordEvent event, std::chrono::seconds timeout = std::chrono::seconds(30)) {
        return vtable_->WaitFor(event, timeout);
    }
    // Runs on the event's thread after the vtable sink recorded it.
    void OnEvent(std::function<void(WordEvent)> action) { vtable_->SetAction(std::move(action)); }

private:
    class Log {
    public:
        void Add(WordEvent event) {
            std::function<void(WordEvent)> action;
            {
                std::lock_guard lock(mutex_);
                events_.push_back(event);
                // Copied under the lock but run after it is released: an action may call Stop,
                // whose end event can come back into Add on the same thread, and std::mutex is not
                // recursive.
                action = action_;
            }
            // Waiters wake before the action runs, so WaitFor can return while the action for that
            // event is still under way.
            cv_.notify_all();
            if (action) action(event);
        }
        std::vector<WordEvent> Events() const {
            std::lock_guard lock(mutex_);
            return events_;
        }
        bool WaitFor(WordEvent event, std::chrono::seconds timeout) {
            std::unique_lock lock(mutex_);
            // The whole history is searched, so an event heard before the call counts at once. A
            // repeated word and session pair cannot be told from its first occurrence.
            return cv_.wait_for(lock, timeout, [&] {
                for (const auto& e : events_)
                    if (e == event) return true;
                return false;
            });
        }
        void SetAction(std::function<void(WordEvent)> action) {
            std::lock_guard lock(mutex_);
            action_ = std::move(action);
        }

    private:
        mutable std::mutex mutex_;
        std::condition_variable cv_;
        std::vector<WordEvent> events_;
        std::function<void(WordEvent)> action_;
    };

    class VtableSink final : public com::Object<IqlVTBLSpeechEvents>, public Log {
    public:
        HRESULT OnSpeech(LONG word, LONG session) override {
            this->Add({word, session});
            return S_OK;
        }
    };

    class DispatchSink final : public com::Object<com::Dispinterface<DispatchEvents, DispatchSink>>,
                               public Log {
    public:
        static const com::DispatchTable& DispatchTable() {
            static const com::DispatchTable table{com::DispatchMembers<DispatchSink>::Method(
                u"OnSpeech", 1, &DispatchSink::OnSpeech)};
            return table;
        }
        HRESULT OnSpeech(LONG word, LONG session) {
            this->Add({word, session});
            return S_OK;
        }
    };

    // A failed ASSERT_EQ leaves only this function, so Connect still goes on to advise the other
    // sink.
    static void Advise(IConnectionPointContainer& container, REFIID iid, IUnknown* sink) {
        com::ComPtr<IConnectionPoint> point;
        ASSERT_EQ(container.FindConnectionPoint(iid, point.put()), S_OK);
        DWORD cookie = 0;
        ASSERT_EQ(point->Advise(sink, &cookie), S_OK);
    }

    com::ComPtr<VtableSink> vtable_ = com::Make<VtableSink>();
    com::ComPtr<DispatchSink> dispatch_ = com::Make<DispatchSink>();
};

}  // namespace vl::test
