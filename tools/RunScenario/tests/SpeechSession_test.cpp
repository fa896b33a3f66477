// Closing the speech session while a word event is on its way: the speech manager and the SAPI 5
// plug-in as the main program sets them up, speaking on the virtual audio device.
#include "tools/RunScenario/SpeechSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/com/apartment.h"
#include "platform/testing/signal.h"
#include "platform/win/message_queue.h"
#include "tools/RunScenario/MachineSetup.h"
#include "tools/RunScenario/RunScenarioConfig.h"

namespace {

using namespace vl::run;
namespace win = vl::win;

// The first word's event is held open at its end: it waits on the closing thread, which serves it
// while it closes. The close returns only after the event has returned, and nothing is called
// after it.
TEST(SpeechSession, ClosingWaitsForTheEventOnItsWayAndNothingIsCalledAfter) {
    std::string error;
    ASSERT_TRUE(SetUpMachine(DefaultMachineSetup(), &error)) << error;
    vl::com::ScopedApartment apartment;
    win::EnsureMessageQueue();
    const win::ThreadId self = win::CurrentThreadId();

    vl::testing::Signal entered;  // the event thread's word, waited for without pumping
    std::atomic<bool> closing{false}, closed{false}, hopped{false}, servedWhileClosing{false},
        returned{false};
    std::atomic<int> callsAfterClose{0};
    auto session = SpeechSession::Open(
        DataFolder(), u"American English",
        [&](long word, long) {
            if (closed) ++callsAfterClose;
            if (word != 0) return;
            entered.Raise();
            win::InvokeOnThread(self, [&] {
                hopped = true;
                servedWhileClosing = closing.load();
            });
            returned = true;
        },
        &error);
    ASSERT_TRUE(session) << error;
    ASSERT_EQ(session->Speak({u"held", u"open", u"while", u"the", u"session", u"closes"}, 1), S_OK);
    ASSERT_TRUE(entered.Wait()) << "the first word was never heard";

    closing = true;
    session.reset();
    closed = true;
    EXPECT_TRUE(returned) << "the close returned while the event was still running";
    EXPECT_TRUE(servedWhileClosing);
    // Had the close returned early, the event would still wait for this thread.
    win::PumpUntil([&] { return hopped.load(); }, win::DeadlineAfter(std::chrono::seconds(60)));
    // The session was the last holder of the engines: their event threads have ended.
    EXPECT_EQ(callsAfterClose, 0);
}

}  // namespace
