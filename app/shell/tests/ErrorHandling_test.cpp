// The error pattern every handler follows: trapped texts through gstrMessage, boundaries that
// nothing crosses, and flags that an error cannot leave set.
#include "app/shell/ErrorHandling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "app/shell/tests/program_fixture.h"
#include "platform/forms/form.h"
#include "platform/forms/timer.h"
#include "platform/forms/winsock.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

namespace vl::app::testing {
namespace {

using ErrorPattern = ProgramTest;

// Raises one error of each kind through the boundaries: one with its own source and text, a C++
// exception that is no vb error, and one with a number alone. Each must give one log line that
// begins with the handler's name.
TEST_F(ErrorPattern, ABoundaryLogsWhatReachesItAndLetsNothingThrough) {
    EXPECT_NO_THROW(Contained(program, u"tmrFocus_Timer",
                              [] { vb::Raise(5, u"VLspeak4", u"Invalid procedure call"); }));
    EXPECT_NO_THROW(Contained(program, u"OnSpeech", [] { throw std::runtime_error("not ours"); }));
    const HRESULT hr =
        ContainedCall(program, u"SettingsChanged", [] { vb::Raise(vb::kObjectRequired); });
    EXPECT_EQ(hr, S_OK) << "the component that fired is not told";
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0], u"tmrFocus_Timer: error 5 (VLspeak4): Invalid procedure call");
    // Only the beginning is compared: a foreign exception is logged as error 51, and the rest of
    // its line is left open.
    EXPECT_EQ(logged[1].rfind(u"OnSpeech: error 51", 0), 0u) << "an internal error";
    // Raised by number alone, the error has no source, so the parentheses are empty, and its
    // description is the standard text for 424.
    EXPECT_EQ(logged[2], u"SettingsChanged: error 424 (): Object required");
}

// Error 53 is raised without a text, so "File not found" comes from the number. LogMessage must
// both keep the text in gstrMessage and log it.
TEST_F(ErrorPattern, ATrappedErrorIsLoggedThroughTheMessageText) {
    vb::OnErrorGoTo(
        [] { vb::Raise(53); },
        [&](const vb::ErrorInfo& e) { LogMessage(program, u"Form Load " + e.description); });
    EXPECT_EQ(program.state.modMain.gstrMessage, u"Form Load File not found");
    EXPECT_EQ(logged, std::vector<std::u16string>{u"Form Load File not found"});

    LogMessage(program, u"   ");
    EXPECT_EQ(logged.size(), 1u) << "a blank text is not logged";
}

// Checks both guards when an error leaves their scope: ScopedFlag under a handler that does
// nothing, and ScopeExit inside a boundary. Neither handler cleans up, so the clearing can only
// come from the guards' destructors.
TEST_F(ErrorPattern, AScopedFlagIsClearedHoweverTheScopeEnds) {
    auto& busy = program.state.modMain.gblnRetrieving;
    vb::OnErrorGoTo(
        [&] {
            ScopedFlag guard(busy);
            EXPECT_TRUE(busy);
            vb::Raise(91);
        },
        [](const vb::ErrorInfo&) {});
    EXPECT_FALSE(busy);
    int cleaned = 0;
    Contained(program, u"pass", [&] {
        ScopeExit cleanUp([&] { ++cleaned; });
        vb::Raise(13);
    });
    EXPECT_EQ(cleaned, 1);
}

// A plain form whose timer and listening socket have handlers that raise, with no trap of their
// own.
class frmPlain : public forms::Form {
public:
    frmPlain() : Form(u"frmPlain") {}
    // Each reference finds its control by name, so these names must match the ones Design gives to
    // Add.
    forms::Ref<forms::TimerControl> tmrPoll{*this, u"tmrPoll"};
    forms::Ref<forms::Winsock> sockListen{*this, u"sockListen"}, sockPeer{*this, u"sockPeer"};
    int ticks = 0, requests = 0;

protected:
    void Design() override {
        auto& timer = Add<forms::TimerControl>(u"tmrPoll", {});
        timer.Interval(50);
        // Off until the test enables it, so no tick is counted or logged during the socket part.
        timer.Enabled(false);
        timer.Timer = [this] {
            // Counted before the raise, or the test could not see that the handler ran.
            ++ticks;
            vb::Raise(5, u"frmPlain", u"Invalid procedure call");
        };
        Add<forms::Winsock>(u"sockListen", {}).ConnectionRequest = [this](long) {
            ++requests;
            vb::Raise(vb::kObjectRequired);
        };
        Add<forms::Winsock>(u"sockPeer", {});
    }
};

// Drives both failing handlers through the message loop. The errors must end at the form's own
// boundary, which logs them under form, control and event name, and the loop must keep delivering
// events.
TEST_F(ErrorPattern, AFormsTimerAndSocketErrorsAreLoggedAndTheProgramGoesOn) {
    auto form = forms::New<frmPlain>();
    // Port 0 lets the system pick a free port; it is read back after Listen for the peer to
    // connect to.
    form->sockListen->LocalPort(0);
    form->sockListen->Listen();
    form->sockPeer->Connect(u"127.0.0.1", form->sockListen->LocalPort());
    ASSERT_TRUE(win::PumpUntil([&] { return form->requests >= 1; },
                               win::CurrentClock().Now() + std::chrono::seconds(10)));
    PassTimeAtOnce();
    form->tmrPoll->Enabled(true);
    // The second tick is the point: the timer still fires after its handler raised once. Ten
    // seconds is the limit of the wait, not its usual length.
    ASSERT_TRUE(win::PumpUntil([&] { return form->ticks >= 2; },
                               win::CurrentClock().Now() + std::chrono::seconds(10)));
    form->Unload();
    const std::u16string tick =
        u"frmPlain.tmrPoll_Timer: error 5 (frmPlain): Invalid procedure call";
    const std::u16string request =
        u"frmPlain.sockListen_ConnectionRequest: error 424 (): Object required";
    // More ticks may arrive before the unload, so their number has only a lower bound; the single
    // connection gives exactly one request.
    EXPECT_GE(std::count(logged.begin(), logged.end(), tick), 2);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), request), 1);
}

}  // namespace
}  // namespace vl::app::testing
