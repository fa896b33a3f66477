// The bridge over real loopback: SocketManager with its listener form in this process, the test
// extension as the peer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/firefox/MessageAssembler.h"
#include "app/firefox/SocketManager.h"
#include "app/firefox/tests/bridge_fixture.h"
#include "app/firefox/tests/extension_peer.h"
#include "platform/base/text.h"
#include "platform/forms/form.h"
#include "platform/testing/program_process.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"
#include "platform/win/unique_fd.h"

namespace {

using namespace std::chrono_literals;
using vl::app::firefox::SocketManager;
using vl::app::firefox::testing::BridgeTest;
using vl::app::firefox::testing::Count;
using vl::app::firefox::testing::HostileSenderTest;
using vl::app::firefox::testing::PumpFor;
using vl::app::firefox::testing::PumpUntil;
using vl::app::firefox::testing::ResidentMiB;
using vl::app::firefox::testing::U8;

TEST_F(BridgeTest, NewConnectionHearsAddressScriptHoverAndColours) {
    Start();
    bridge.HoverOnOff = true;
    bridge.FgColor = u"FF0000";
    bridge.BgColor = u"0000FF";
    StartPeer();
    Script("on JS:* text http://first.example/HStop");
    Connect(1);
    ASSERT_TRUE(WaitForCommands(3));
    EXPECT_EQ(Commands(), (std::vector<std::string>{"JS:$ql_doReturn(document.location.href);",
                                                    "CY", "Backcolor:FF0000,0000FF"}));
    EXPECT_EQ(events.front().rfind("Connection 1 -- URL = ", 0), 0u) << events.front();
    ASSERT_TRUE(PumpUntil([&] { return !bridge.WaitingOnURL; }));
    EXPECT_EQ(bridge.CurrentURL, u"http://first.example/");
    EXPECT_TRUE(bridge.ReadyToSpeakFlag);
    EXPECT_NE(Status().find("Connected to Socket 1: 127.0.0.1\r\n"), std::string::npos);
}

TEST_F(BridgeTest, RequestsAndReplies) {
    Start();
    StartPeer();
    Script("on JS:* text http://page.example/");
    Script("on GetSelectedText text h\xc3\xa9llo");
    Script("on GetBodyText text it\xe2\x80\x99s  a.www");
    Script("on P speech Hello world");
    Script("on DoSelection:-1 stop");
    Connect(1);
    Served(1);

    // Text replies are taken as they stand.
    bridge.GetText();
    ASSERT_TRUE(PumpUntil([&] { return !bridge.WaitingOnText; }));
    EXPECT_EQ(bridge.SelectionText, u"h\u00e9llo");
    EXPECT_TRUE(bridge.ReadyToSpeakFlag);
    bridge.ReadyToSpeakFlag = false;
    bridge.GetPageAsText();
    ASSERT_TRUE(PumpUntil([&] { return !bridge.WaitingOnText; }));
    EXPECT_EQ(bridge.SelectionText, u"it\u2019s  a.www");

    // A speech text stops the current speech and is cleaned into its words.
    events.clear();
    bridge.ReadyToSpeakFlag = false;
    bridge.GetTextPlaySelection();
    ASSERT_TRUE(PumpUntil([&] { return bridge.ReadyToSpeakFlag; }));
    EXPECT_EQ(bridge.SpeechTextOriginal, u"Hello world");
    EXPECT_NE(bridge.SpeechText.find(u"<bookmark mark="), std::u16string::npos);
    EXPECT_TRUE(bridge.MovingForward);
    EXPECT_TRUE(bridge.StopSpeechOnly);
    EXPECT_TRUE(bridge.WaitingOnText) << "a speech text answers no text request";
    EXPECT_EQ(events, std::vector<std::string>{"StopSpeech"});
    EXPECT_EQ(bridge.getWordCount(), 3);
    EXPECT_EQ(bridge.getSpeechTextArrayEntry(0), u"Hello ");
    EXPECT_EQ(bridge.getSpeechTextArrayEntry(1), u"world ");
    EXPECT_EQ(bridge.getSpeechTextArrayEntry(2), u"");
    EXPECT_EQ(bridge.getSpeechTextArrayEntry(-1), u"");

    // No next sentence: the stop is acted on and the highlight removed.
    events.clear();
    bridge.MovingForward = bridge.NotMovingForward = false;
    bridge.cmdSend(u"DoSelection:-1");
    ASSERT_TRUE(PumpUntil([&] { return bridge.NotMovingForward; }));
    EXPECT_EQ(events, std::vector<std::string>{"StopEv"});
    ASSERT_TRUE(WaitForCommands(8));
    EXPECT_EQ(Commands().back(), "DoSelection:-2");

    // With the text reader window in use a stop message changes nothing.
    textReader = true;
    events.clear();
    bridge.NotMovingForward = false;
    Script("send stop");
    ASSERT_TRUE(PumpUntil([&] { return Count(Status(), "~HStop\r\n") == 2; }));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(bridge.NotMovingForward);
}

// The words the test extension's "words N" speaks: "w0" to "w<N-1>", a full stop after every
// seventh.
std::u16string NumberedWords(int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += u' ';
        text += u"w" + vl::text::FromAnsi(std::to_string(i)) + (i % 7 == 6 ? u"." : u"");
    }
    return text;
}

// However the peer's sends reach the program (two in one read, one over several), each message
// is handled whole, once, in order.
TEST_F(BridgeTest, MessagesAreHandledWholeWhateverTheReadsHold) {
    Start();
    StartPeer();
    Connect(1);
    struct Case {
        const char* why;
        std::string send;
        std::function<bool()> handled;
        std::function<void()> check;
    };
    const auto speechTexts = [&] { return bridge.SpeechTextsReceived; };
    std::uint32_t before = 0;
    const Case cases[] = {
        {"an address reply and a speech text in one send",
         "text http://a.example/ && speech Read this", [&] { return speechTexts() > before; },
         [&] {
             EXPECT_EQ(bridge.CurrentURL, u"http://a.example/");
             EXPECT_EQ(bridge.SpeechTextOriginal, u"Read this");
         }},
        {"a speech text and a stop in one send", "speech One two && stop",
         [&] { return bridge.NotMovingForward; },
         [&] {
             EXPECT_EQ(speechTexts(), before + 1);
             EXPECT_EQ(bridge.SpeechTextOriginal, u"One two");
             EXPECT_EQ(events.back(), "StopEv");
         }},
        {"a navigation notice and a speech text in one send",
         "nav http://b.example/next && speech Next page", [&] { return speechTexts() > before; },
         [&] {
             EXPECT_EQ(events.front(), "Navigate http://b.example/next http://b.example/next");
             EXPECT_EQ(bridge.SpeechTextOriginal, u"Next page");
         }},
        {"a speech text over five sends with pauses", "split 5 40 speech Slowly but surely",
         [&] { return speechTexts() > before; },
         [&] { EXPECT_EQ(bridge.SpeechTextOriginal, u"Slowly but surely"); }},
        {"a speech text of 5,000 words in one send", "words 5000",
         [&] { return speechTexts() > before; },
         [&] {
             EXPECT_EQ(bridge.SpeechTextOriginal, NumberedWords(5000));
             EXPECT_EQ(bridge.getWordCount(), 5001);
             EXPECT_EQ(bridge.getSpeechTextArrayEntry(4999), u"w4999 ");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        events.clear();
        before = speechTexts();
        bridge.WaitingOnURL = true;
        bridge.MovingForward = bridge.NotMovingForward = false;
        Script("send " + c.send);
        ASSERT_TRUE(PumpUntil(c.handled));
        vl::win::DoEvents();  // anything more that came would be handled now
        c.check();
        EXPECT_TRUE(log.empty()) << log.front();
    }
}

TEST_F(BridgeTest, AMessageThatIsNeverFinishedIsDroppedWithALogLine) {
    Start();
    StartPeer();
    Connect(1);
    const auto held = [&](int connection) { return bridge.Winsock->HeldCharacters(connection); };
    // The connection ends in the middle of one; the next connection starts afresh.
    Script("send head 40 speech Cut off");
    ASSERT_TRUE(PumpUntil([&] { return held(1) == 40; }));
    Script("close 1");
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }));
    EXPECT_EQ(log, std::vector<std::string>{"Firefox bridge: an incomplete message from "
                                            "connection 1 was dropped (40 characters): its "
                                            "connection ended"});
    Connect(2);  // on the element the first one left
    Script("send speech Again");
    ASSERT_TRUE(PumpUntil([&] { return bridge.SpeechTextsReceived == 1; }));
    EXPECT_EQ(bridge.SpeechTextOriginal, u"Again");

    // Nothing more comes of one: dropped on its bound, counted from its first character.
    log.clear();
    std::optional<vl::win::ScopedVirtualClock> clock(std::in_place);
    Script("send head 40 speech Never finished");
    ASSERT_TRUE(PumpUntil([&] { return held(1) == 40; }));
    (*clock)->Advance(vl::app::firefox::MessageAssembler::kIncompleteLimit - 1ms);
    vl::win::DoEvents();
    EXPECT_EQ(held(1), 40u);
    (*clock)->Advance(1ms);
    vl::win::DoEvents();
    EXPECT_EQ(held(1), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "Firefox bridge: an incomplete message from connection 1 was dropped (40 "
                       "characters): it was not finished in time",
                       "Firefox bridge: closed connection 1: it left a message unfinished"}));
    EXPECT_TRUE(ext.process().WaitForLine("closed 2"));
    clock.reset();  // the greeting pauses on the clock
    Connect(3);
    Script("send speech Then this");
    ASSERT_TRUE(PumpUntil([&] { return bridge.SpeechTextsReceived == 2; }));
    EXPECT_EQ(bridge.SpeechTextOriginal, u"Then this");
}

TEST_F(BridgeTest, APeerThatStopsReadingIsDroppedWhileTheProgramGoesOn) {
    Start();
    StartPeer({"--buffer", "4096"});
    // The first peer answers the greeting, as the extension does, so that only its reading is
    // bounded here: a connection that says nothing is closed on its own bound.
    Script("on JS:* text http://first.example/");
    Connect(1);
    ASSERT_TRUE(WaitForCommands(3));  // the greeting
    ASSERT_TRUE(PumpUntil([&] { return !bridge.WaitingOnURL; }));
    Script("hold 1");
    // Time passes whenever the program waits: the first peer's bound runs out as soon as nothing
    // else is to be done.
    std::optional<vl::win::ScopedVirtualClock> clock(std::in_place,
                                                     vl::win::VirtualTime::AutoAdvance);
    // Every send returns at once; once the system's buffers are full, the rest waits. The
    // program's buffer is fixed, as the peer's are: the system would otherwise grow it as it
    // likes, and take what waits after all.
    auto& first = bridge.Winsock->sockMain(1);
    const int small = 4096;
    ::setsockopt(static_cast<int>(first.SocketHandle()), SOL_SOCKET, SO_SNDBUF, &small,
                 sizeof small);
    for (int sends = 0; first.BytesQueued() == 0; ++sends) {
        ASSERT_LT(sends, 1000) << "the buffers never filled";
        bridge.cmdSend(std::u16string(65536, u'x'));
    }
    ASSERT_TRUE(PumpUntil([&] {
        return Status().find("SOCKET ERROR -- 1 ERROR = Connection aborted by the local system") !=
               std::string::npos;
    }));
    // The program goes on: the next peer is greeted and served. (Connected only now, and on the
    // real clock: had it come while the first one's bound ran, its own silence bound would have
    // run out with it, before its answer to the greeting came.)
    clock.reset();
    Connect(2);
    ASSERT_TRUE(WaitForCommands(3, 2));
    Script("read 1");
    EXPECT_TRUE(ext.process().WaitForLine("closed 1"));
    Served(1);  // on the element the first one left; it answered its greeting too
    bridge.Highlightword(4);
    ASSERT_TRUE(WaitForCommands(4, 2));
    EXPECT_EQ(Commands(2).back(), "DoSelection:4");
}

TEST_F(BridgeTest, NavigationNoticeSetsTheAddressBeforeItIsRaised) {
    Start();
    StartPeer();
    Connect(1);
    bridge.CurrentURL = u"http://old.example/";
    bridge.ReadyToSpeakFlag = true;
    events.clear();
    Script("send nav http://next.example/");
    ASSERT_TRUE(PumpUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{
                          "Navigate http://next.example/ http://next.example/", "ReadyToSpeak 0"}));
    EXPECT_FALSE(bridge.ReadyToSpeakFlag);
    EXPECT_NE(Status().find("NAVIGATE - http://next.example/\r\n"), std::string::npos);
}

// An extension that connects again answers its greeting's address command with the page it shows.
// Another page than the one known changed while no connection could tell: the answer is told as
// a navigation, before the text the connection sends after it. The same page, or the first
// address known, is no navigation.
TEST_F(BridgeTest, AGreetingsAnswerNamingAnotherPageIsANavigation) {
    Start();
    StartPeer();
    struct Case {
        const char* why;
        std::string answer;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"the first address known", "http://first.example/", {"StopSpeech"}},
        {"the same page again", "http://first.example/", {"StopSpeech"}},
        {"another page",
         "http://second.example/",
         {"Navigate http://second.example/ http://second.example/", "StopSpeech"}},
    };
    int connection = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Script("off JS:*");
        Script("on JS:* text " + c.answer);
        events.clear();
        Connect(++connection);
        Served(connection);
        Script("send speech After the greeting");
        ASSERT_TRUE(
            PumpUntil([&] { return bridge.SpeechTextsReceived == std::uint32_t(connection); }));
        std::erase_if(events, [](const std::string& e) { return e.starts_with("Connection "); });
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(bridge.CurrentURL, vl::text::FromAnsi(c.answer));
    }
}

TEST_F(BridgeTest, HoverCommands) {
    Start();
    StartPeer();
    Script("on JS:* text http://page.example/");
    Connect(1);
    ASSERT_TRUE(WaitForCommands(3));  // the greeting
    Served(1);
    bridge.Hover();
    bridge.KillHover();
    bridge.Hover();  // hover is still on as far as the bridge knows: nothing is sent
    bridge.Highlightword(3);
    bridge.FastForward();
    ASSERT_TRUE(WaitForCommands(3 + 6));
    const std::vector<std::string> commands = Commands();
    EXPECT_EQ(std::vector<std::string>(commands.begin() + 3, commands.end()),
              (std::vector<std::string>{"CY", "S", "CN", "DoSelection:-2", "DoSelection:3", "F"}));
}

TEST_F(BridgeTest, NewestConnectionThenTheOlderOneAndClosedElementsAreReused) {
    Start();
    bridge.Winsock->SendData(u"CY");
    EXPECT_NE(Status().find("SEND DATA FAILED -- SOCKET NOT CONNECTED -- 0 DATA = CY\r\n"),
              std::string::npos);
    StartPeer();
    Script("on JS:* text http://page.example/");
    Connect(1);
    Served(1);
    Connect(2);
    Served(2);
    bridge.FastForward();
    ASSERT_TRUE(WaitForCommands(4, 2));
    EXPECT_EQ(Commands(2).back(), "F");

    Script("close 2");
    ASSERT_TRUE(
        PumpUntil([&] { return bridge.Winsock->sockMain(2).State() == vl::forms::kSckClosing; }));
    bridge.Highlightword(7);
    ASSERT_TRUE(WaitForCommands(4, 1));
    EXPECT_EQ(Commands(1).back(), "DoSelection:7");
    EXPECT_NE(Status().find("SEND DATA FAILED -- SOCKET NOT CONNECTED -- 2 DATA = DoSelection:7"),
              std::string::npos);

    Connect(3);  // takes the closed element
    EXPECT_EQ(bridge.Winsock->sockMain.UBound(), 2);
    Served(2);
    bridge.FastForward();
    ASSERT_TRUE(WaitForCommands(4, 3));
    EXPECT_EQ(Commands(3).back(), "F");
}

// A browser opens connections that say nothing (a pre-connection for a page): one is greeted as
// any connection, but the reading neither goes to it nor waits on it until it has spoken.
TEST_F(BridgeTest, AConnectionThatSaysNothingIsGreetedButTheReadingGoesToTheExtension) {
    Start();
    StartPeer();
    Script("on JS:* text http://page.example/");
    Connect(1);
    ASSERT_TRUE(WaitForCommands(3));  // the greeting, answered
    ASSERT_TRUE(PumpUntil([&] { return bridge.Winsock->HasConnection(); }));
    Script("off JS:*");
    Connect(2);  // says nothing
    ASSERT_TRUE(WaitForCommands(3, 2));
    EXPECT_EQ(Commands(2), (std::vector<std::string>{"JS:$ql_doReturn(document.location.href);",
                                                     "CN", "Backcolor:,"}));
    EXPECT_EQ(bridge.Winsock->NewestConnection(), 1);
    bridge.Highlightword(5);
    bridge.FastForward();
    ASSERT_TRUE(WaitForCommands(5, 1));
    EXPECT_EQ(Commands(1).back(), "F");
    EXPECT_EQ(Commands(2).size(), 3u) << Commands(2).back();

    // With the extension's connection gone only the silent one is open: nothing is sent to it,
    // and no request waits for its answer.
    Script("close 1");
    ASSERT_TRUE(
        PumpUntil([&] { return bridge.Winsock->sockMain(1).State() == vl::forms::kSckClosing; }));
    EXPECT_FALSE(bridge.Winsock->HasConnection());
    EXPECT_FALSE(bridge.Connected());
    bridge.Highlightword(6);
    // Once it speaks (the extension's next connection, say), it is served.
    Script("send nav http://page.example/next");
    ASSERT_TRUE(PumpUntil([&] { return bridge.Winsock->HasConnection(); }));
    EXPECT_EQ(bridge.Winsock->NewestConnection(), 2);
    bridge.Highlightword(7);
    ASSERT_TRUE(WaitForCommands(4, 2));
    EXPECT_EQ(Commands(2).back(), "DoSelection:7");
}

// A client of the program's own user from an IPv6 socket to ::ffff:127.0.0.1 is greeted as any.
TEST_F(BridgeTest, ADualStackClientOfTheSameUserIsGreeted) {
    Start();
    const vl::win::UniqueFd client(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!client) GTEST_SKIP() << "this machine makes no IPv6 sockets";
    sockaddr_in6 mapped{};
    mapped.sin6_family = AF_INET6;
    mapped.sin6_port = htons(static_cast<std::uint16_t>(port));
    ASSERT_EQ(::inet_pton(AF_INET6, "::ffff:127.0.0.1", &mapped.sin6_addr), 1);
    ASSERT_EQ(::connect(client.get(), reinterpret_cast<sockaddr*>(&mapped), sizeof mapped), 0);
    ASSERT_TRUE(PumpUntil([&] { return Connections() == 1; })) << (log.empty() ? "" : log[0]);
    EXPECT_TRUE(log.empty()) << log.front();
    // Its greeting reaches it.
    const timeval limit{10, 0};
    ::setsockopt(client.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string heard;
    char chunk[256];
    while (heard.find("Backcolor:") == std::string::npos) {
        const ssize_t got = ::recv(client.get(), chunk, sizeof chunk, 0);
        ASSERT_GT(got, 0) << heard;
        heard.append(chunk, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(heard.rfind("JS:$ql_doReturn(document.location.href);", 0), 0u) << heard;
}

// A malformed message ends its own handling: "0nav" with no address, alone in its send or
// followed at once by the next message, changes nothing, and the speech text after it is read.
TEST_F(BridgeTest, ANavigationNoticeWithoutAnAddressChangesNothingAndTheNextMessageIsRead) {
    Start();
    StartPeer();
    Connect(1);
    const char* const notices[] = {"raw 0nav", "raw 0nav;"};
    for (const char* notice : notices) {
        SCOPED_TRACE(notice);
        bridge.CurrentURL = u"http://page.example/";
        bridge.ReadyToSpeakFlag = true;
        events.clear();
        const std::uint32_t before = bridge.SpeechTextsReceived;
        Script(std::string("send ") + notice);
        Script("send speech Read on");
        ASSERT_TRUE(PumpUntil([&] { return bridge.SpeechTextsReceived == before + 1; }));
        EXPECT_EQ(bridge.SpeechTextOriginal, u"Read on");
        EXPECT_EQ(bridge.CurrentURL, u"http://page.example/");
        EXPECT_EQ(events, std::vector<std::string>{"StopSpeech"});
        Script(std::string("send ") + notice + " && speech And on");
        ASSERT_TRUE(PumpUntil([&] { return bridge.SpeechTextsReceived == before + 2; }));
        EXPECT_EQ(bridge.SpeechTextOriginal, u"And on");
        EXPECT_EQ(bridge.CurrentURL, u"http://page.example/");
        EXPECT_TRUE(log.empty()) << log.front();
    }
}

TEST_F(BridgeTest, PeerOfAnotherUserIsRefusedAndLogged) {
    if (::getuid() != 0) GTEST_SKIP() << "starting a peer as another user needs root";
    Start();
    StartPeer({"--user", "nobody"});
    Script("connect");
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }));
    EXPECT_EQ(log,
              std::vector<std::string>{"Firefox bridge: refused a connection of another user"});
    EXPECT_TRUE(ext.process().WaitForLine("closed 1"));
    EXPECT_EQ(Connections(), 0u);
    EXPECT_EQ(bridge.Winsock->NewestConnection(), 0);
}

TEST_F(BridgeTest, StatusLogKeepsItsNewestWholeLines) {
    Start();
    for (int i = 0; i < 2000; ++i)
        bridge.Winsock->AddStatus(u"line " + vl::text::FromAnsi(std::to_string(i)));
    const std::string status = Status();
    EXPECT_LE(status.size(), vl::app::firefox::WinSockHostForm::kStatusLimit);
    EXPECT_GT(status.size(), vl::app::firefox::WinSockHostForm::kStatusLimit - 20);
    EXPECT_EQ(status.rfind("line ", 0), 0u);
    EXPECT_TRUE(status.ends_with("\r\nline 1999\r\n"));
}

TEST_F(BridgeTest, FailedListenIsLogged) {
    Start();
    SocketManager second;
    second.ListenPort = port;
    second.Log = [this](std::u16string_view line) { log.push_back(U8(line)); };
    second.Init();
    EXPECT_EQ(log, std::vector<std::string>{"Firefox bridge: cannot listen on port " +
                                            std::to_string(port) + ": Address in use"});
    second.Winsock->Unload();
}

TEST_F(BridgeTest, DiagnosticWindowListensOnItsPort) {
    ASSERT_EQ(vl::win::files::WriteAll(u"C:\\ShowWindow.txt", ""), 0);
    Start();
    auto& form = *bridge.Winsock;
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(form.Caption(), u"Form2");

    // Its port text starts as 4281, not the bridge's port.
    form.cmdListen->Value(true);
    EXPECT_EQ(form.sockMain(0).LocalPort(), 4281);
    EXPECT_EQ(form.sockMain(0).State(), vl::forms::kSckListening);
    form.txtPort->Text(u"not a port");
    form.cmdListen->Value(true);
    EXPECT_NE(Status().find("LISTEN FAILED -- not a port ERROR"), std::string::npos);
    form.SendData(u"CY");
    const std::filesystem::path dir = VL_FIREFOX_REVIEW_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(vl::forms::SaveAsPng(form, dir / "WinSockHostForm.png"));
}

// A burst of speech texts: each is handled once, in order, from one loop (a handler that pumps
// meets no further message), while the thread's timers keep their turns.
TEST_F(HostileSenderTest, ABurstOfMessagesIsHandledInOrderWithAFlatStack) {
    Start();
    constexpr int kBurst = 5'000;
    int handled = 0, outOfOrder = 0;
    std::uintptr_t lowest = UINTPTR_MAX, highest = 0;
    bridge.StopSpeech = [&] {
        const char local = 0;
        lowest = std::min(lowest, reinterpret_cast<std::uintptr_t>(&local));
        highest = std::max(highest, reinterpret_cast<std::uintptr_t>(&local));
        outOfOrder +=
            bridge.SpeechTextOriginal != u"w" + vl::text::FromAnsi(std::to_string(handled));
        ++handled;
        vl::win::DoEvents();  // as the program's handlers pump
    };
    int ticks = 0;
    const auto timer = vl::win::SetTimer(
        0, 0, 1, [&](vl::win::HWND, vl::win::UINT_PTR, std::uint32_t) { ++ticks; });
    const long before = ResidentMiB();
    Send({"burst", std::to_string(kBurst)});
    const bool done = PumpFor(60, [&] { return handled == kBurst; });
    vl::win::KillTimer(0, timer);
    bridge.StopSpeech = nullptr;
    ASSERT_TRUE(done) << handled;
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_LT(highest - lowest, 64u * 1024) << "messages were handled inside each other";
    EXPECT_GT(ticks, 0) << "the timers were held off";
    EXPECT_LT(ResidentMiB() - before, 100);
    ExtensionIsServed();
}

// A message that never ends, sent as fast as loopback allows: the connection is closed once it
// passes the bound, and the memory it took is bounded by it.
TEST_F(HostileSenderTest, AMessageThatNeverEndsClosesItsConnection) {
    Start();
    const long before = ResidentMiB();
    long peak = before;
    bridge.Winsock->sockMain.Elements();  // the form is loaded
    Send({"stream", std::to_string(256 << 20)});
    ASSERT_TRUE(PumpFor(60,
                        [&] {
                            peak = std::max(peak, ResidentMiB());
                            return SenderClosed() == 1 || !sender->lines().empty();
                        }))
        << (log.empty() ? std::string("nothing logged") : log.back()) << " held "
        << bridge.Winsock->HeldCharacters(1) << " open " << OpenConnections();
    AwaitSent();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Firefox bridge: closed connection 1: it sent a message longer than the "
                        "limit"),
              log.end());
    EXPECT_LT(peak - before, 100) << "MiB taken while the message grew";
    ExtensionIsServed();
}

// "[41 41 ... 41]" of `length` characters: tokens of one digit make up the rest.
std::string Encoded41(std::size_t length) {
    std::string tokens;
    const std::size_t oneDigit = (3 - (length - 1) % 3) % 3;
    const std::size_t count = (length - 1 + oneDigit) / 3;
    for (std::size_t i = 0; i < count; ++i)
        tokens += std::string(i == 0 ? "" : " ") + (i < oneDigit ? "4" : "41");
    return "[" + tokens + "]";
}

// The bound on one message counts its characters from its opening character to its closing one,
// whatever the reads it comes in: a message of the limit's length is raised and its connection
// goes on; one longer is dropped, and its connection closed, the message after it with it.
TEST_F(BridgeTest, AMessageIsTakenUpToTheLimitFromItsOpeningToItsClosingCharacter) {
    using vl::app::firefox::MessageAssembler;
    constexpr std::size_t kLimit = MessageAssembler::kMessageLimit;
    const auto message = Encoded41;
    struct Case {
        const char* why;
        std::size_t length;
        bool taken;
    };
    const Case cases[] = {
        {"the limit", kLimit, true},
        {"one character more", kLimit + 1, false},
        {"six more", kLimit + 6, false},
    };
    Start();
    StartPeer();  // leaves the address command unanswered: only the test's messages are raised
    std::vector<std::size_t> raised;
    const auto handler = bridge.Winsock->DataArrived;
    bridge.Winsock->DataArrived = [&](const std::u16string& m) {
        raised.push_back(m.size());
        handler(m);
    };
    // The connections closed for a message past the limit so far.
    const auto closings = [&] {
        return std::count_if(log.begin(), log.end(), [](const std::string& line) {
            return line.ends_with(": it sent a message longer than the limit");
        });
    };
    int connection = 0;
    for (const Case& c : cases) {
        ext.Open(++connection);
        raised.clear();
        const auto closedBefore = closings();
        const std::string sent = message(c.length);
        ASSERT_EQ(sent.size(), c.length) << c.why;
        // Not waited on: the peer's send needs this thread to read.
        ext.process().Send("send raw " + sent + " && raw [41 42]");
        const auto closed = [&] { return closings() > closedBefore; };
        ASSERT_TRUE(PumpFor(60, [&] { return raised.size() == 2 || closed(); })) << c.why;
        if (c.taken) {
            EXPECT_EQ(raised, (std::vector<std::size_t>{c.length, 7})) << c.why;
            EXPECT_FALSE(closed()) << c.why;
        } else {
            EXPECT_TRUE(raised.empty()) << c.why;
            EXPECT_TRUE(ext.process().WaitForLine("closed " + std::to_string(connection))) << c.why;
        }
    }
}

// A message past the limit whose end comes in one read with a whole message after it: the whole
// message goes with it and its connection, and the log says so.
TEST_F(BridgeTest, WholeMessagesThatCameAfterOnePastTheLimitAreDroppedWithALogLine) {
    constexpr std::size_t kLimit = vl::app::firefox::MessageAssembler::kMessageLimit;
    Start();
    StartPeer();  // leaves the address command unanswered: only the test's messages are raised
    std::vector<std::size_t> raised;
    const auto handler = bridge.Winsock->DataArrived;
    bridge.Winsock->DataArrived = [&](const std::u16string& m) {
        raised.push_back(m.size());
        handler(m);
    };
    ext.Open(1);
    // Six characters past the limit, then a whole message.
    const std::string past = Encoded41(kLimit + 6);
    ASSERT_EQ(past.size(), kLimit + 6);
    const std::string reply = "raw " + past + "[41 42]";
    // All but its last characters first, held; then the rest with the whole message, in one read.
    constexpr std::size_t kFirst = kLimit - 10;
    ext.process().Send("send head " + std::to_string(kFirst) + " " + reply);
    ASSERT_TRUE(PumpFor(60, [&] { return bridge.Winsock->HeldCharacters(1) == kFirst; }));
    ext.process().Send("send tail " + std::to_string(kFirst) + " " + reply);
    ASSERT_TRUE(PumpFor(60, [&] { return log.size() >= 3; })) << log.size() << " log lines";
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(log, (std::vector<std::string>{
                       "Firefox bridge: an incomplete message from connection 1 was dropped (" +
                           std::to_string(kLimit + 6) + " characters): it passed the size limit",
                       "Firefox bridge: 1 whole messages from connection 1 that came after it in "
                       "the same read were dropped with it",
                       "Firefox bridge: closed connection 1: it sent a message longer than the "
                       "limit"}));
}

// The program is busy with one connection's messages (each handler takes six seconds, while the
// other connection's data waits in its socket) and reads another connection's long message a
// chunk a turn: the time is the program's, not the sender's, so the message is raised whole, not
// dropped as unfinished.
TEST_F(BridgeTest, ALongMessageThatWaitsForTheProgramIsNotDroppedAsUnfinished) {
    Start();
    StartPeer();
    Script("on JS:* text http://page.example/");
    vl::app::firefox::testing::ExtensionPeer other;
    other.Start(port);
    other.Script("on JS:* text http://page.example/");
    Connect(1);
    Served(1);
    const std::size_t before = Connections();
    other.Open(1);
    ASSERT_TRUE(PumpUntil([&] { return Connections() > before; }));
    Served(2);
    std::optional<vl::win::ScopedVirtualClock> clock(std::in_place);  // after the greetings' pauses
    int handled = 0;
    std::vector<std::size_t> raised;
    bool longRaised = false;
    bridge.StopSpeech = [&] {
        // Busy until the long message's sender has had its data taken by the system (a second
        // of real time at most: its last part may have come already).
        const auto until = std::chrono::steady_clock::now() + 1s;
        while (!longRaised && bridge.Winsock->sockMain(1).BytesReceived() == 0 &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        (*clock)->Advance(6s);
        ++handled;
    };
    const auto handler = bridge.Winsock->DataArrived;
    std::string longMessage = "[41";
    while (longMessage.size() < (std::size_t{1} << 20))
        longMessage += " 41";
    longMessage += "]";
    bridge.Winsock->DataArrived = [&](const std::u16string& m) {
        raised.push_back(m.size());
        longRaised = longRaised || m.size() == longMessage.size();
        handler(m);
    };
    constexpr int kTexts = 20;
    other.Script("send burst " + std::to_string(kTexts));
    ext.process().Send("send raw " + longMessage);  // not waited on: its send needs this thread
    ASSERT_TRUE(PumpFor(60, [&] { return (handled == kTexts && longRaised) || !log.empty(); }));
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(handled, kTexts);
    EXPECT_TRUE(longRaised);
    other.Stop();
}

// Connections that trickle out a message hold their place no longer than the bound from their
// first byte; beyond kConnectionLimit, kContenderLimit more wait as contenders, which send no
// whole message and are closed after kGreetingDelay, and the others are refused at once.
TEST_F(HostileSenderTest, SlowConnectionsAreBoundedInNumberAndTime) {
    Start();
    const long before = ResidentMiB();
    const int limit = vl::app::firefox::WinSockHostForm::kConnectionLimit;
    const int contenders = vl::app::firefox::WinSockHostForm::kContenderLimit;
    {
        vl::win::ScopedVirtualClock clock;
        Send({"slow", "16", "3"});
        AwaitSent();
        ASSERT_TRUE(PumpFor(10, [&] { return SenderClosed() == 16 - limit - contenders; }));
        EXPECT_EQ(OpenConnections(), limit + contenders);
        clock->Advance(vl::app::firefox::WinSockHostForm::kGreetingDelay);
        ASSERT_TRUE(PumpFor(10, [&] { return SenderClosed() == 16 - limit; }));
        EXPECT_EQ(OpenConnections(), limit);
        clock->Advance(vl::app::firefox::MessageAssembler::kIncompleteLimit);
        vl::win::DoEvents();
        EXPECT_EQ(OpenConnections(), 0);
        ASSERT_TRUE(PumpFor(10, [&] { return SenderClosed() == 16; }));
    }
    EXPECT_LT(ResidentMiB() - before, 100);
    ExtensionIsServed();
}

// A flood of silent connections: never more than kConnectionLimit held and kContenderLimit
// contenders, the rest refused at once, the contenders closed once their kGreetingDelay has passed
// without a message, the silent ones on their bound, and then the real extension is served.
TEST_F(HostileSenderTest, AFloodOfSilentConnectionsLeavesRoomForTheExtension) {
    Start();
    constexpr int kFlood = 1100;
    const int limit = vl::app::firefox::WinSockHostForm::kConnectionLimit;
    const int contenders = vl::app::firefox::WinSockHostForm::kContenderLimit;
    {
        vl::win::ScopedVirtualClock clock;
        Send({"flood", std::to_string(kFlood)});
        AwaitSent();
        ASSERT_TRUE(PumpFor(60, [&] { return SenderClosed() == kFlood - limit - contenders; }))
            << SenderClosed() << " closed, " << OpenConnections() << " open; "
            << sender->lines().front();
        EXPECT_EQ(OpenConnections(), limit + contenders);
        clock->Advance(vl::app::firefox::WinSockHostForm::kGreetingDelay);
        ASSERT_TRUE(PumpFor(10, [&] { return SenderClosed() == kFlood - limit; }));
        EXPECT_EQ(OpenConnections(), limit);
        // Each held one is greeted in its turn, and its silence counts from its greeting.
        ASSERT_TRUE(PumpFor(10, [&] { return static_cast<int>(Connections()) >= limit; }));
        clock->Advance(vl::app::firefox::WinSockHostForm::kSilenceLimit);
        vl::win::DoEvents();
        EXPECT_EQ(OpenConnections(), 0);
        ASSERT_TRUE(PumpFor(10, [&] { return SenderClosed() == kFlood; }));
    }
    ExtensionIsServed();
}

// A web page can have the browser post to the bridge's port: the request is no extension message,
// and its connection is closed unread.
TEST_F(HostileSenderTest, AnHttpRequestIsClosedUnread) {
    Start();
    Send({"post"});
    AwaitSent();
    ASSERT_TRUE(PumpFor(10, [&] { return SenderClosed() == 1; }));
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Firefox bridge: closed connection 1: it spoke HTTP, not the extension's "
                        "messages"),
              log.end());
    EXPECT_EQ(bridge.SpeechTextsReceived, 0u);
    ExtensionIsServed();
}

}  // namespace
