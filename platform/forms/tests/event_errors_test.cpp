// Errors that a timer's or a socket's handler lets out, on a plain form: each ends at its event,
// is reported with the event's name, and the loop goes on (the timer ticks again, the listener
// takes the next request).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/forms/control_array.h"
#include "platform/forms/event_errors.h"
#include "platform/forms/form.h"
#include "platform/forms/tests/forms_fixture.h"
#include "platform/forms/timer.h"
#include "platform/forms/winsock.h"
#include "platform/vb/error.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

namespace forms_test {
namespace {

using namespace std::chrono_literals;

// A timer and a listening socket whose handlers raise, as a handler without a trap does.
class frmFaulty : public f::Form {
public:
    frmFaulty() : Form(u"frmFaulty") {}
    // Each holder finds its control by the name given here, so these names must match the ones
    // Design adds the controls under.
    f::Ref<f::TimerControl> tmrPoll{*this, u"tmrPoll"};
    f::Array<f::Winsock> sock{*this, u"sock"};
    f::Ref<f::Winsock> first{*this, u"first"}, second{*this, u"second"};
    // Counted in the handlers before they raise, so a test can wait for a handler that ended in an
    // error.
    int ticks = 0, requests = 0;

protected:
    // The timer starts disabled so that no tick comes before a test holds its receiver and
    // switches it on.
    void Design() override {
        auto& timer = Add<f::TimerControl>(u"tmrPoll", {});
        timer.Interval(100);
        timer.Enabled(false);
        timer.Timer = [this] {
            ++ticks;
            vl::vb::Raise(5, u"frmFaulty", u"tick " + vl::text::FromUtf8(std::to_string(ticks)));
        };
        AddElement<f::Winsock>(nullptr, u"sock", 0, {});
        sock.Wire([this](f::Winsock& s, int) {
            s.ConnectionRequest = [this](long) {
                ++requests;
                // Only the number is given: the description in the report, "Object variable or
                // With block variable not set", is the standard one for 91.
                vl::vb::Raise(91);
            };
        });
        Add<f::Winsock>(u"first", {});
        Add<f::Winsock>(u"second", {});
    }
};

class EventErrors : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        form = f::New<frmFaulty>();
        form->Load();
    }
    // Serves messages until done holds, for ten seconds at most on the clock current at the call.
    // A test that wants virtual time must therefore install its clock first.
    bool PumpUntil(const std::function<bool()>& done) {
        return vl::win::PumpUntil(done, vl::win::CurrentClock().Now() + 10s);
    }
    // A receiver that writes "<where>: <number> <description>".
    std::shared_ptr<void> Receive(std::vector<std::string>& into) {
        // The receiver stays in force while the returned pointer is held. It writes through a
        // reference to the caller's vector, so the vector must be declared before the pointer and
        // outlive it.
        return f::ReportEventErrors([&into](std::u16string_view where, const vl::vb::ErrorInfo& e) {
            into.push_back(vl::text::ToUtf8(where) + ": " + std::to_string(e.number) + " " +
                           vl::text::ToUtf8(e.description));
        });
    }
    std::shared_ptr<frmFaulty> form;
};

TEST_F(EventErrors, ATimersErrorIsReportedAndTheTimerTicksOn) {
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    std::vector<std::string> reports;
    const auto reporting = Receive(reports);
    form->tmrPoll->Enabled(true);
    ASSERT_TRUE(PumpUntil([&] { return form->ticks >= 3; }));
    form->tmrPoll->Enabled(false);
    EXPECT_EQ(reports, (std::vector<std::string>{"frmFaulty.tmrPoll_Timer: 5 tick 1",
                                                 "frmFaulty.tmrPoll_Timer: 5 tick 2",
                                                 "frmFaulty.tmrPoll_Timer: 5 tick 3"}));
}

TEST_F(EventErrors, ASocketsErrorIsReportedAndTheListenerTakesTheNextRequest) {
    std::vector<std::string> reports;
    const auto reporting = Receive(reports);
    // Port 0 asks the system for a free port, so the number can be read only after Listen.
    form->sock(0).LocalPort(0);
    form->sock(0).Listen();
    const int port = form->sock(0).LocalPort();
    form->first->Connect(u"127.0.0.1", port);
    // The first request is awaited before the second client connects, so the second one reaches a
    // listener whose handler has already failed once.
    ASSERT_TRUE(PumpUntil([&] { return form->requests >= 1; }));
    form->second->Connect(u"127.0.0.1", port);
    ASSERT_TRUE(PumpUntil([&] { return form->requests >= 2; }));
    EXPECT_EQ(form->sock(0).State(), f::kSckListening);
    const std::string line =
        "frmFaulty.sock(0)_ConnectionRequest: 91 Object variable or With "
        "block variable not set";
    EXPECT_EQ(reports, (std::vector<std::string>{line, line}));
}

TEST_F(EventErrors, TheNewestReceiverHeldTakesTheReport) {
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    std::vector<std::string> older, newer;
    const auto olderReporting = Receive(older);
    auto newerReporting = Receive(newer);
    form->tmrPoll->Enabled(true);
    ASSERT_TRUE(PumpUntil([&] { return form->ticks >= 1; }));
    // Dropping the newer receiver hands the reports back to the older one: tick 1 is in newer
    // alone, tick 2 in older alone.
    newerReporting.reset();
    ASSERT_TRUE(PumpUntil([&] { return form->ticks >= 2; }));
    form->tmrPoll->Enabled(false);
    EXPECT_EQ(newer, std::vector<std::string>{"frmFaulty.tmrPoll_Timer: 5 tick 1"});
    EXPECT_EQ(older, std::vector<std::string>{"frmFaulty.tmrPoll_Timer: 5 tick 2"});
}

}  // namespace
}  // namespace forms_test
