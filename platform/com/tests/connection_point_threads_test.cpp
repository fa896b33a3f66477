// Connection points whose events are fired on another thread than the one that unadvises: the
// call running into a sink is waited for, none starts after Unadvise, the unadvising thread
// serves an event that hops to it, and a sink that unadvises itself is closed without waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/com/call_gate.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "platform/testing/signal.h"
#include "platform/win/message_queue.h"

// Named: the test programs are built as one unit, beside connection_point_test.cpp's own types.
namespace point_threads_test {

using namespace vl::com;
using namespace std::chrono_literals;
namespace win = vl::win;

struct ITickEvents : IUnknown {
    virtual HRESULT OnTick(LONG value) = 0;
};
VL_DEFINE_IID(ITickEvents, "6C2F0E3A-1B4D-4E8F-9A7C-2D5E8F1A3B11");

class Ticker final : public Object<ConnectionPointContainer> {
public:
    void Tick(LONG value) {
        events.ForEach<ITickEvents>([&](ITickEvents& sink) { sink.OnTick(value); });
    }
    ConnectionPoint events{*this, IID_ITickEvents};
};

// A sink that runs `during` in each call and tells on which thread it ended.
class Sink final : public Object<ITickEvents> {
public:
    explicit Sink(std::function<void(LONG)> during, std::atomic<win::ThreadId>* endedOn = nullptr)
        : during_(std::move(during)), endedOn_(endedOn) {}
    ~Sink() override {
        if (endedOn_) *endedOn_ = win::CurrentThreadId();
    }
    HRESULT OnTick(LONG value) override {
        during_(value);
        return S_OK;
    }

private:
    std::function<void(LONG)> during_;
    std::atomic<win::ThreadId>* endedOn_;
};

class PointThreadsTest : public ::testing::Test {
protected:
    void SetUp() override { win::EnsureMessageQueue(); }
    ComPtr<IConnectionPoint> Point() {
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(ticker->FindConnectionPoint(IID_ITickEvents, point.put()), S_OK);
        return point;
    }
    ComPtr<Ticker> ticker = Make<Ticker>();
    const win::ThreadId self = win::CurrentThreadId();
};

// The event, held open at its end, waits on the unadvising thread: Unadvise serves it, returns
// only once the call has returned, and releases the sink on its own thread.
TEST_F(PointThreadsTest, UnadviseWaitsForTheRunningCallAndServesWhatItSendsBack) {
    vl::testing::Signal entered;
    std::atomic<bool> unadvising{false}, hopped{false}, servedWhileUnadvising{false},
        returned{false};
    std::atomic<win::ThreadId> endedOn{0};
    auto sink = Make<Sink>(
        [&](LONG) {
            entered.Raise();
            win::InvokeOnThread(self, [&] {
                hopped = true;
                servedWhileUnadvising = unadvising.load();
            });
            returned = true;
        },
        &endedOn);
    DWORD cookie = 0;
    ASSERT_EQ(Point()->Advise(sink->Identity(), &cookie), S_OK);
    sink.reset();  // the point holds the only reference

    std::thread firing([&] { ticker->Tick(1); });
    ASSERT_TRUE(entered.Wait());
    unadvising = true;
    EXPECT_EQ(Point()->Unadvise(cookie), S_OK);
    EXPECT_TRUE(returned);
    EXPECT_TRUE(servedWhileUnadvising);
    EXPECT_EQ(endedOn, self) << "the sink ended on the firing thread";
    // Had Unadvise returned early, the event would still wait for this thread.
    win::PumpUntil([&] { return hopped.load(); }, win::DeadlineAfter(std::chrono::seconds(60)));
    firing.join();
}

// Ticks race Unadvise: whatever the interleaving, no call begins once Unadvise has returned.
TEST_F(PointThreadsTest, NoCallStartsAfterUnadviseHasReturned) {
    std::atomic<bool> unadvised{false};
    std::atomic<int> calls{0}, callsAfter{0};
    vl::testing::Signal called;
    auto sink = Make<Sink>([&](LONG) {
        if (unadvised) ++callsAfter;
        if (++calls == 1) called.Raise();
    });
    DWORD cookie = 0;
    ASSERT_EQ(Point()->Advise(sink->Identity(), &cookie), S_OK);
    std::atomic<bool> stop{false};
    std::thread firing([&] {
        for (int i = 0; i < 1'000'000 && !stop; ++i)
            ticker->Tick(i);
    });
    ASSERT_TRUE(called.Wait());
    EXPECT_EQ(Point()->Unadvise(cookie), S_OK);
    unadvised = true;
    const int callsAtUnadvise = calls;
    stop = true;
    firing.join();
    EXPECT_EQ(callsAfter, 0);
    EXPECT_EQ(calls, callsAtUnadvise);
}

// Unadvised from inside its own event, the sink is not waited for (that would never end), is not
// called again, and lives to the end of the call it is in.
TEST_F(PointThreadsTest, ASinkUnadvisedFromInsideItsEventEndsAfterTheEvent) {
    DWORD cookie = 0;
    std::atomic<win::ThreadId> endedOn{0};
    std::atomic<int> calls{0};
    bool aliveAtItsEnd = false;
    auto sink = Make<Sink>(
        [&](LONG) {
            ++calls;
            EXPECT_EQ(Point()->Unadvise(cookie), S_OK);
            aliveAtItsEnd = endedOn == 0;
        },
        &endedOn);
    ASSERT_EQ(Point()->Advise(sink->Identity(), &cookie), S_OK);
    sink.reset();

    std::thread firing([&] {
        ticker->Tick(1);
        ticker->Tick(2);
    });
    firing.join();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(aliveAtItsEnd);
    EXPECT_NE(endedOn, 0u);
    EXPECT_NE(endedOn, self);
}

// The event hops to another thread, whose work unadvises the sink: the event waits for that
// work, so Unadvise there does not wait for it (it would never end), and the sink is not called
// again.
TEST_F(PointThreadsTest, UnadvisedFromAThreadTheEventWaitsOnItIsNotWaitedFor) {
    DWORD cookie = 0;
    std::atomic<int> calls{0};
    std::atomic<bool> unadvised{false};
    auto sink = Make<Sink>([&](LONG) {
        ++calls;
        win::InvokeOnThread(self, [&] {
            EXPECT_EQ(Point()->Unadvise(cookie), S_OK);
            unadvised = true;
        });
    });
    ASSERT_EQ(Point()->Advise(sink->Identity(), &cookie), S_OK);
    std::thread firing([&] {
        ticker->Tick(1);
        ticker->Tick(2);
    });
    EXPECT_TRUE(win::PumpUntil([&] { return unadvised.load(); },
                               win::DeadlineAfter(std::chrono::seconds(60))));
    firing.join();
    EXPECT_EQ(calls, 1);
}

// The gate alone: closing from inside a call refuses the next without waiting for its own; a
// gate reopened lets calls in again.
TEST(CallGate, ClosingFromInsideACallAndReopening) {
    CallGate gate;
    {
        const auto outer = gate.Enter();
        ASSERT_TRUE(outer);
        gate.Close();  // returns: the only call running is this thread's
        EXPECT_FALSE(gate.Enter());
    }
    EXPECT_FALSE(gate.Enter());
    gate.Reopen();
    EXPECT_TRUE(gate.Enter());

    CallGate closed(CallGate::State::Closed);
    EXPECT_FALSE(closed.Enter());
    closed.Close();  // nothing to wait for
}

}  // namespace point_threads_test
