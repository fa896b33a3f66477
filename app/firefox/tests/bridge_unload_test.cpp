// The listener form's end and its errors, over real loopback with the test extension as the peer:
// its unload takes its timer and its connections' state with it, nothing after loads it again, and
// an error raised in one of its events is reported and goes no further.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/firefox/WinSockHostForm.h"
#include "app/firefox/tests/bridge_fixture.h"
#include "platform/vb/error.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

// A namespace of its own: the tests of one library share unity batches.
namespace bridge_unload_test {

using namespace std::chrono_literals;
using vl::app::firefox::WinSockHostForm;
using vl::app::firefox::testing::BridgeTest;
using vl::app::firefox::testing::PumpUntil;

// The form unloaded (the bridge shut down) while a connection waits on its silence bound; a
// reading pass that outlived the shutdown then ends its unit (StopAndRemoveSelection), and the
// program pumps on past the bound: nothing throws, and the form stays unloaded.
TEST_F(BridgeTest, AnUnloadedListenerStaysUnloadedAndItsBoundsGoWithIt) {
    bridge.Connection = [this](const std::u16string& info) {
        events.push_back("Connection " + vl::app::firefox::testing::U8(info));
    };
    Start();
    StartPeer();
    vl::win::ScopedVirtualClock clock;
    ext.Open(1);  // it says nothing, nor answers the greeting: it waits on its silence bound
    const std::shared_ptr<WinSockHostForm> form = bridge.Winsock;
    ASSERT_TRUE(PumpUntil([&] { return form->sockMain.UBound() == 1; }));
    clock->Advance(WinSockHostForm::kGreetingDelay);
    ASSERT_TRUE(PumpUntil([&] { return Connections() == 1; }));
    ASSERT_EQ(form->Greetings(), 1u);
    ASSERT_TRUE(form->Unload());
    EXPECT_TRUE(ext.process().WaitForLine("closed 1"));

    form->StopAndRemoveSelection();
    bridge.Highlightword(3);
    EXPECT_FALSE(bridge.Connected());
    EXPECT_FALSE(form->IsLoaded()) << "a send loaded the form again";
    for (int i = 0; i < 70; ++i) {
        clock->Advance(100ms);
        ASSERT_NO_THROW(vl::win::DoEvents());
    }
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_EQ(form->NewestConnection(), 0);
    EXPECT_TRUE(log.empty()) << log.front();
}

// An error raised in the form's greeting of a connection is reported with where it was raised,
// and the bridge goes on: the connection's messages are still heard.
TEST_F(BridgeTest, AnErrorInAGreetingIsReportedAndTheBridgeGoesOn) {
    std::vector<std::string> errors;
    bridge.ErrorRaised = [&](std::u16string_view where, const vl::vb::ErrorInfo& error) {
        errors.push_back(vl::app::firefox::testing::U8(where) + ": " +
                         std::to_string(error.number));
    };
    Start();
    bridge.Winsock->Connection = [](const std::u16string&) {
        vl::vb::Raise(vl::vb::kInvalidProcedureCall);
    };
    StartPeer();
    ext.Open(1);
    ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<std::string>{"WinSockHostForm Connection: 5"});
    Script("send speech Still heard");
    ASSERT_TRUE(PumpUntil([&] { return bridge.SpeechTextOriginal == u"Still heard"; }));
}

// A message's handler pumps, and in its pumping the bridge is shut down (the program's exit, a
// timer's event): the form's unload lets its connections' queues go, and more of the connection's
// messages arrive meanwhile. The message the handler was given is its own, whole, until it
// returns (the memory the queues held is taken again at once, as the program's next allocations
// take it).
TEST_F(BridgeTest, AMessageOutlivesItsQueueWhenTheHandlerPumpsThroughAnUnload) {
    Start();
    StartPeer();
    Connect(1);
    const std::shared_ptr<WinSockHostForm> form = bridge.Winsock;
    const std::string first(200, 'a');
    std::vector<std::string> raised;
    form->DataArrived = [&](const std::u16string& message) {
        raised.push_back(vl::app::firefox::testing::U8(message));
        if (raised.size() > 1) return;
        try {  // the bridge would swallow what the handler lets out
            Script("send text " + std::string(200, 'b'));
            vl::win::PostClosure(vl::win::CurrentThreadId(), [&] { form->Unload(); });
            ASSERT_TRUE(PumpUntil([&] { return !form->IsLoaded(); }));
            EXPECT_EQ(vl::app::firefox::testing::U8(message), raised.front())
                << "the message changed under its handler";
            const std::vector<std::u16string> reuse(64,
                                                    std::u16string(raised.front().size(), u'x'));
            EXPECT_EQ(vl::app::firefox::testing::U8(message), raised.front())
                << "the message changed under its handler";
        } catch (...) {
            ADD_FAILURE() << "the message could not be read after the pump";
        }
    };
    Script("send text " + first);
    ASSERT_TRUE(PumpUntil([&] { return !raised.empty() && !form->IsLoaded(); }));
    ASSERT_EQ(raised.size(), 1u);
}

}  // namespace bridge_unload_test
