// A greeting pumps (the options it sends, the pointer's nudge), so the other connections' events
// run inside it: their messages are raised, they close, their elements go to new connections.
// Over real loopback with the test extension as every peer: nothing the greeting's turn held is
// touched, no message is lost or raised twice, and a greeting's commands reach only the
// connection greeted.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/firefox/tests/bridge_fixture.h"
#include "app/firefox/tests/extension_peer.h"
#include "platform/forms/winsock.h"
#include "platform/win/clock.h"

// A namespace of its own: the tests of one library share unity batches.
namespace bridge_greeting_test {

using vl::app::firefox::testing::BridgeTest;
using vl::app::firefox::testing::ExtensionPeer;
using vl::app::firefox::testing::PumpUntil;
using vl::app::firefox::testing::U8;

constexpr int kBurst = 20;

class GreetingTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        // Each speech text raised, in order: the word of "burst" (w0, w1, ...).
        bridge.StopSpeech = [this] { spoken.push_back(U8(bridge.SpeechTextOriginal)); };
    }
    void TearDown() override {
        other.Stop();
        BridgeTest::TearDown();
    }
    // The extension's first connection, greeted and answering: element 1.
    void ExtensionServed() {
        Start();
        StartPeer();
        Script("on JS:* text http://page.example/");
        Connect(1);
        Served(1);
        other.Start(port);
        other.Script("on JS:* text http://page.example/");
    }
    // What the next greeting of element `index` does before its options go out.
    void BeforeOptionsOf(const std::string& index, std::function<void()> before) {
        bridge.Connection = [this, index, before, once = true](const std::u16string& info) mutable {
            events.push_back("Connection " + U8(info));
            if (once && U8(info).starts_with(index + " -- ")) {
                once = false;
                before();
            }
            bridge.SendSettings();
        };
    }
    bool Closing(int index) {
        return bridge.Winsock->sockMain(index).State() == vl::forms::kSckClosing;
    }
    std::vector<std::string> Burst() const {
        std::vector<std::string> words;
        for (int i = 0; i < kBurst; ++i)
            words.push_back("w" + std::to_string(i));
        return words;
    }

    ExtensionPeer other;
    std::vector<std::string> spoken;
};

// The extension sends a burst and closes while another connection is greeted; the greeting's
// pumping raises the first of them and sees the close, then a third connection arrives while the
// rest still wait. Its element is a new one: every message of the closed connection is raised,
// once and in order, and the new connection is greeted in its turn.
TEST_F(GreetingTest, AGreetingThatPumpsWhileAnotherConnectionsMessagesAndCloseWaitLosesNone) {
    ExtensionServed();
    BeforeOptionsOf("2", [&] {
        Script("send burst " + std::to_string(kBurst));
        Script("close 1");
        ASSERT_TRUE(PumpUntil([&] { return !spoken.empty() && Closing(1); }));
        ASSERT_LT(spoken.size(), std::size_t{kBurst}) << "the burst was raised before the close";
        other.Open(2);
    });
    other.Open(1);  // element 2, greeted once it has said nothing for a while
    ASSERT_TRUE(PumpUntil([&] {
        return spoken.size() >= std::size_t{kBurst} && Connections() == 3;
    })) << spoken.size()
        << " raised, " << Connections() << " greeted";
    EXPECT_EQ(spoken, Burst());
    EXPECT_EQ(bridge.Winsock->sockMain.UBound(), 3) << "the closed connection's element was taken";
    for (const std::string& line : log)
        EXPECT_EQ(line.find("were dropped"), std::string::npos) << line;
    // Each greeting reached its own connection only.
    ASSERT_TRUE(other.WaitForCommands(3, 2));
    EXPECT_EQ(other.Commands(1).size(), 3u);
    EXPECT_EQ(other.Commands(2).front(), "JS:$ql_doReturn(document.location.href);");
    EXPECT_EQ(Commands(1).size(), 3u) << "the extension heard another's greeting";
}

// The connection greeted closes in its greeting, and a new connection takes its element before
// the options go out: they are the greeting's, and go to nobody, not to the newcomer.
TEST_F(GreetingTest, AGreetingWhoseConnectionClosesSendsNothingToTheOneThatTakesItsElement) {
    ExtensionServed();
    BeforeOptionsOf("2", [&] {
        other.Script("close 1");
        ASSERT_TRUE(PumpUntil([&] { return Closing(2); }));
        other.Open(2);
        ASSERT_TRUE(PumpUntil([&] {
            return bridge.Winsock->sockMain(2).State() == vl::forms::kSckConnected;
        })) << "the newcomer did not take the closed element";
    });
    other.Open(1);
    ASSERT_TRUE(PumpUntil([&] { return Connections() == 3; }));
    ASSERT_TRUE(other.WaitForCommands(3, 2));
    EXPECT_EQ(
        other.Commands(2),
        (std::vector<std::string>{"JS:$ql_doReturn(document.location.href);", "CN", "Backcolor:,"}))
        << "the newcomer heard the closed connection's greeting";
    EXPECT_NE(Status().find("SEND DATA FAILED -- SOCKET NOT CONNECTED -- 2 DATA = CN"),
              std::string::npos);
}

// A new connection that says nothing waits for its greeting while a message's handler runs (a
// reading, which a busy machine may keep going for many seconds): the time it waits is the
// program's, not silence of its own, so it is greeted once the handler has returned, not closed.
TEST_F(GreetingTest, AConnectionWaitingForItsGreetingThroughALongHandlerIsGreetedAfterIt) {
    // Time moves on whenever every thread waits: the greetings' waits end so, as on the real
    // clock, and the handler below moves it on by hand.
    std::optional<vl::win::ScopedVirtualClock> clock(std::in_place,
                                                     vl::win::VirtualTime::AutoAdvance);
    ExtensionServed();
    bool handled = false;
    bridge.StopSpeech = [&] {
        if (std::exchange(handled, true)) return;
        other.Open(1);  // element 2
        ASSERT_TRUE(PumpUntil([&] {
            return bridge.Winsock->sockMain.UBound() >= 2 &&
                   bridge.Winsock->sockMain(2).State() == vl::forms::kSckConnected;
        }));
        // The bounds' checks run inside the handler, long after the connection came.
        for (int second = 0; second < 3 * 5; ++second) {
            (*clock)->Advance(std::chrono::seconds(1));
            vl::win::DoEvents();
        }
        EXPECT_EQ(bridge.Winsock->sockMain(2).State(), vl::forms::kSckConnected)
            << "closed for a silence that was the program's";
        // (the clock stays: what the bridge timed on it stays in order)
    };
    Script("send speech Read this");
    ASSERT_TRUE(PumpUntil([&] { return Connections() == 2; }));
    ASSERT_TRUE(other.WaitForCommands(1, 1));
    EXPECT_EQ(other.Commands(1).front(), "JS:$ql_doReturn(document.location.href);");
}

}  // namespace bridge_greeting_test
