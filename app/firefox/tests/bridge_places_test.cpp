// Who the bridge serves, over real loopback with real peers: a connection is greeted only once it
// can be served, another user's is refused before anything is done for it, and while every place
// is held a new connection that begins with a message takes the place of the one silent longest.
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/firefox/WinSockHostForm.h"
#include "app/firefox/tests/bridge_fixture.h"
#include "platform/base/text.h"
#include "platform/forms/winsock.h"
#include "platform/win/clock.h"
#include "platform/win/debug_output.h"

// A namespace of its own: the tests of one library share unity batches.
namespace bridge_places_test {

using vl::app::firefox::WinSockHostForm;
using vl::app::firefox::testing::HostileSenderTest;
using vl::app::firefox::testing::PumpFor;
using vl::app::firefox::testing::PumpUntil;

// A web page's request is closed unread and never greeted: no command goes to it, none of the
// extension's connection is sent to it, and the pointer is not moved for it.
TEST_F(HostileSenderTest, AWebPagesRequestIsNeverGreeted) {
    Start();
    StartPeer();
    Script("on JS:* text http://real.example/");
    Connect(1);
    ASSERT_TRUE(WaitForCommands(1));
    // Time stands still: the request is told apart by its first bytes alone, never greeted for
    // having waited.
    vl::win::ScopedVirtualClock clock;
    Send({"post"});
    AwaitSent();
    ASSERT_TRUE(PumpFor(10, [&] { return SenderClosed() == 1; }));
    EXPECT_EQ(Connections(), 1u) << "the request was greeted";
    EXPECT_EQ(bridge.Winsock->NewestConnection(), 1);
    bridge.Highlightword(2);
    ASSERT_TRUE(WaitForCommands(2));
    EXPECT_EQ(Commands(), (std::vector<std::string>{"JS:$ql_doReturn(document.location.href);",
                                                    "DoSelection:2"}))
        << "the extension heard a greeting that was not its own";
}

// Four same-user connections that each send one navigation notice and then nothing hold every
// place. The extension reconnecting after a page reload begins with a notice of its own: it takes
// the place of the connection silent longest, which is closed, and is greeted and heard.
TEST_F(HostileSenderTest, AConnectionThatBeginsWithAMessageTakesThePlaceOfTheOneSilentLongest) {
    Start();
    const int limit = WinSockHostForm::kConnectionLimit;
    Send({"notices", std::to_string(limit)});
    AwaitSent();
    ASSERT_TRUE(PumpFor(10, [&] { return Connections() == std::size_t(limit); }));
    ASSERT_TRUE(PumpFor(10, [&] {
        return std::count_if(events.begin(), events.end(), [](const std::string& e) {
                   return e.rfind("Navigate ", 0) == 0;
               }) == limit;
    }));
    EXPECT_EQ(OpenConnections(), limit);

    StartPeer();
    Script("on JS:* text http://real.example/reloaded");
    ext.Open(1);
    Script("send nav http://real.example/reloaded");
    ASSERT_TRUE(PumpFor(10, [&] { return Connections() == std::size_t(limit + 1); }));
    ASSERT_TRUE(PumpFor(10, [&] { return SenderClosed() == 1; }));
    EXPECT_EQ(OpenConnections(), limit);
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& line) {
                               return line.ends_with(
                                   ": a newer connection took its place: it had been silent "
                                   "longest");
                           }),
              log.end());
    ASSERT_TRUE(WaitForCommands(1));
    EXPECT_EQ(Commands().front(), "JS:$ql_doReturn(document.location.href);");
    Script("send speech Heard after the reload");
    ASSERT_TRUE(PumpUntil([&] { return bridge.SpeechTextOriginal == u"Heard after the reload"; }));

    // A connection that says nothing while every place is held is closed once it has waited.
    ext.Open(2);
    ASSERT_TRUE(PumpFor(10, [&] {
        return log.back().ends_with(": every place was held and it sent no message in time");
    })) << log.back();
    EXPECT_TRUE(ext.process().WaitForLine("closed 2"));
}

// The extension reads on: while its first text is raised the rest wait, and meanwhile the other
// places are taken by connections of the same user that speak after its last read, and a newcomer
// begins with a notice. The extension's connection, whose messages wait and are being raised, is
// not the one silent longest: one of the others gives way, and every text is still raised.
TEST_F(HostileSenderTest, TheReadingConnectionKeepsItsPlaceWhileItsTextsWaitAndAreRaised) {
    Start();
    StartPeer();
    Script("on JS:* text http://real.example/");
    ext.Open(1);
    ASSERT_TRUE(PumpFor(10, [&] { return bridge.Winsock->NewestConnection() == 1; }));
    const int limit = WinSockHostForm::kConnectionLimit;
    constexpr int kTexts = 8;
    bool first = true;
    bridge.StopSpeech = [&] {
        if (!std::exchange(first, false)) return;
        Send({"notices", std::to_string(limit - 1)});
        AwaitSent();
        // Their notices read: they have spoken, after the extension's texts were read.
        ASSERT_TRUE(PumpFor(10, [&] { return OthersHaveSpoken(limit); }));
        ext.Open(2);
        Script("send nav http://real.example/reloaded");
        ASSERT_TRUE(PumpFor(10, [&] {
            return !log.empty() && log.back().ends_with(
                                       ": a newer connection took its place: it had been "
                                       "silent longest");
        }));
        EXPECT_EQ(bridge.Winsock->sockMain(1).State(), vl::forms::kSckConnected) << log.back();
    };
    Script("send burst " + std::to_string(kTexts));
    ASSERT_TRUE(PumpFor(30, [&] { return bridge.SpeechTextsReceived == kTexts; }))
        << bridge.SpeechTextsReceived << " texts raised";
    EXPECT_FALSE(first);
    EXPECT_EQ(bridge.SpeechTextOriginal, u"w" + vl::text::FromAnsi(std::to_string(kTexts - 1)));
}

// Every place is held by connections of the same user that have spoken: the extension's, whose
// text is being raised, two whose notices came meanwhile and wait for their turns, and one that
// was heard as late as they were, with nothing of it waiting (a message begun, not finished). A
// newcomer that begins with a notice takes the place of that last one, not of one whose messages
// wait, however alike their last bytes' times (the clock stands still); the notices are still
// raised, in the order they came.
TEST_F(HostileSenderTest, TheConnectionWhoseMessagesWaitIsNotTakenForTheOneSilentLongest) {
    Start();
    StartPeer();
    Script("on JS:* text http://real.example/");
    const int limit = WinSockHostForm::kConnectionLimit;
    for (int n = 1; n <= limit; ++n) {  // each greeted, its address reply raised
        bridge.ReadyToSpeakFlag = false;
        ext.Open(n);
        ASSERT_TRUE(PumpFor(10, [&] {
            return bridge.ReadyToSpeakFlag && bridge.Winsock->NewestConnection() == n;
        }));
    }
    vl::win::ScopedVirtualClock clock;
    bool first = true;
    bridge.StopSpeech = [&] {
        if (!std::exchange(first, false)) return;
        for (const int n : {2, 3}) {
            Script("sendto " + std::to_string(n) + " nav http://other.example/" +
                   std::to_string(n));
            ASSERT_TRUE(
                PumpFor(10, [&] { return bridge.Winsock->sockMain(n).BytesReceived() == 0; }));
        }
        Script("sendto 4 raw [41");
        ASSERT_TRUE(PumpFor(10, [&] { return bridge.Winsock->HeldCharacters(4) > 0; }));
        ext.Open(limit + 1);
        Script("send nav http://real.example/reloaded");
        ASSERT_TRUE(PumpFor(10, [&] {
            return !log.empty() && log.back().ends_with(
                                       ": a newer connection took its place: it had been "
                                       "silent longest");
        }));
        for (int n = 1; n <= limit; ++n)
            EXPECT_EQ(bridge.Winsock->sockMain(n).State() == vl::forms::kSckConnected, n != 4)
                << "connection " << n << ": " << log.back();
    };
    Script("sendto 1 speech Read while the others speak");
    const auto navigations = [&] {
        std::vector<std::string> urls;
        for (const std::string& e : events)
            if (e.rfind("Navigate ", 0) == 0) urls.push_back(e.substr(9, e.find(' ', 9) - 9));
        return urls;
    };
    ASSERT_TRUE(PumpFor(10, [&] { return navigations().size() == 3; })) << navigations().size();
    EXPECT_FALSE(first);
    EXPECT_EQ(navigations(),
              (std::vector<std::string>{"http://other.example/2", "http://other.example/3",
                                        "http://real.example/reloaded"}));
}

// The reading's connection keeps its place when nothing of it waits: its text was raised before
// the other places were taken by connections that spoke after it, and a newcomer that begins with
// a notice takes the place of one of those, not of the connection whose words are read.
TEST_F(HostileSenderTest, TheConnectionWhoseTextIsReadKeepsItsPlaceWhenNothingOfItWaits) {
    Start();
    StartPeer();
    Script("on JS:* text http://real.example/");
    ext.Open(1);
    ASSERT_TRUE(PumpFor(10, [&] { return bridge.Winsock->NewestConnection() == 1; }));
    Script("send speech Read before the others spoke");
    ASSERT_TRUE(
        PumpUntil([&] { return bridge.SpeechTextOriginal == u"Read before the others spoke"; }));
    const int limit = WinSockHostForm::kConnectionLimit;
    Send({"notices", std::to_string(limit - 1)});
    AwaitSent();
    ASSERT_TRUE(PumpFor(10, [&] { return OthersHaveSpoken(limit); }));
    ext.Open(2);
    Script("send nav http://real.example/reloaded");
    ASSERT_TRUE(PumpFor(10, [&] {
        return !log.empty() && log.back().ends_with(
                                   ": a newer connection took its place: it had been silent "
                                   "longest");
    }));
    EXPECT_EQ(bridge.Winsock->sockMain(1).State(), vl::forms::kSckConnected) << log.back();
}

// Another user's connections are refused before any element or state is made for them, and
// every refusal and closing goes to the debugger output as well as to the program's log.
TEST_F(HostileSenderTest, AnotherUsersConnectionsAreRefusedFirstAndTheRefusalsWrittenDown) {
    if (::getuid() != 0) GTEST_SKIP() << "starting a peer as another user needs root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    vl::win::DebugOutputCapture output;
    Start();
    const int elements = bridge.Winsock->sockMain.Count();
    StartPeer({"--user", "nobody"});
    for (std::size_t i = 1; i <= 3; ++i) {
        Script("connect");
        ASSERT_TRUE(PumpUntil([&] { return log.size() == i; }));
        ASSERT_TRUE(ext.process().WaitForLine("closed " + std::to_string(i)));
    }
    EXPECT_EQ(log,
              std::vector<std::string>(3, "Firefox bridge: refused a connection of another user"));
    EXPECT_EQ(bridge.Winsock->sockMain.Count(), elements) << "an element was made for one";
    EXPECT_EQ(Connections(), 0u);
    EXPECT_EQ(output.text(),
              u"Firefox bridge: refused a connection of another user\n"
              u"Firefox bridge: refused a connection of another user\n"
              u"Firefox bridge: refused a connection of another user\n");
}

}  // namespace bridge_places_test
