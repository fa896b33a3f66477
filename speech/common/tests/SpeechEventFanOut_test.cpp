/*
 * Checks the delivery order with a bare engine object and two kinds of sink. The sinks append to
 * one shared log, so a single list shows the order across both connection points. Since each sink
 * returns E_FAIL, the expected list also shows that a failing sink does not keep the event from
 * the next one.
 */
#include "speech/common/SpeechEventFanOut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/object.h"

namespace {

using namespace vl::com;

struct _ITestEngineEvents : IDispatch {};
VL_DEFINE_IID(_ITestEngineEvents, "0c2f4d1e-7a3b-4e59-9d61-2b8f0a7c5e14");

// An engine object with nothing but its events.
class Engine final : public Object<ConnectionPointContainer> {
public:
    // The engine hands itself over as the container; its base is already constructed when this
    // member is initialised.
    vl::speech::SpeechEventFanOut events{*this, IID__ITestEngineEvents};
};

using Log = std::vector<std::string>;

class DispatchSink final : public Object<Dispinterface<_ITestEngineEvents, DispatchSink>> {
public:
    explicit DispatchSink(Log& log) : log_(log) {}
    static const vl::com::DispatchTable& DispatchTable() {
        // Built once and shared by the sinks of this class. The id 1 must stay the one that Fire
        // invokes, or the event would not reach OnSpeech.
        static const vl::com::DispatchTable table{
            DispatchMembers<DispatchSink>::Method(u"OnSpeech", 1, &DispatchSink::OnSpeech)};
        return table;
    }
    HRESULT OnSpeech(LONG word, LONG session) {
        log_.push_back("dispatch " + std::to_string(word) + " " + std::to_string(session));
        return E_FAIL;  // ignored
    }

private:
    // Held by reference, so the log must live as long as events are fired at the sink.
    Log& log_;
};

class VtableSink final : public Object<IqlVTBLSpeechEvents> {
public:
    VtableSink(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    HRESULT OnSpeech(LONG word, LONG session) override {
        log_.push_back(name_ + " " + std::to_string(word) + " " + std::to_string(session));
        return E_FAIL;  // ignored
    }

private:
    Log& log_;
    std::string name_;
};

// Connects a sink as a client would, by looking up the point for the interface first. The point
// holds its own reference, so the caller's temporary pointer may end with the statement.
DWORD Advise(Engine& engine, REFIID iid, IUnknown* sink) {
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(engine.FindConnectionPoint(iid, point.put()), S_OK);
    DWORD cookie = 0;
    EXPECT_EQ(point->Advise(sink, &cookie), S_OK);
    return cookie;
}

TEST(SpeechEventFanOut, DispatchSinksFirstThenVtableSinksEachInConnectionOrder) {
    auto engine = Make<Engine>();
    Log log;
    // Vtable sinks connected first still hear the event after the dispatch sinks.
    Advise(*engine, IID_IqlVTBLSpeechEvents, Make<VtableSink>(log, "vtable1")->Identity());
    Advise(*engine, IID_IqlVTBLSpeechEvents, Make<VtableSink>(log, "vtable2")->Identity());
    Advise(*engine, IID__ITestEngineEvents, Make<DispatchSink>(log)->Identity());

    // Two events show that the order holds per event: the three sinks all hear -2 before the first
    // of them hears 0.
    engine->events.Fire(-2, 7);
    engine->events.Fire(0, 7);
    const Log expected = {"dispatch -2 7", "vtable1 -2 7", "vtable2 -2 7",
                          "dispatch 0 7",  "vtable1 0 7",  "vtable2 0 7"};
    EXPECT_EQ(log, expected);

    // The points are the object's, dispatch first; nothing else is offered.
    ComPtr<IConnectionPoint> other;
    EXPECT_NE(engine->FindConnectionPoint(IID_IDispatch, other.put()), S_OK);
}

}  // namespace
