// The test extension against a listening socket control: it records the commands it reads (split
// by their forms when they run together), and answers from its script, one message per send.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/firefox/BridgeMessage.h"
#include "app/firefox/HexUtf8.h"
#include "app/firefox/SpeechTextCleaning.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/winsock.h"
#include "platform/testing/program_process.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

namespace {

using namespace std::chrono_literals;
using vl::forms::Winsock;
using vl::testing::ProgramProcess;

class frmListener : public vl::forms::Form {
public:
    frmListener() : Form(u"frmListener") {}
    vl::forms::Array<Winsock> sock{*this, u"sock"};
    std::vector<std::u16string> received;
    std::vector<int> closed;

protected:
    void Design() override {
        AddElement<Winsock>(nullptr, u"sock", 0, {});
        sock.Wire([this](Winsock& s, int index) {
            s.ConnectionRequest = [this](long id) { sock.Load(sock.UBound() + 1).Accept(id); };
            s.DataArrival = [this, &s](long) { received.push_back(s.GetData()); };
            s.CloseEvent = [this, index] { closed.push_back(index); };
        });
    }
};

bool PumpUntil(const std::function<bool()>& done) {
    return vl::win::PumpUntil(done, vl::win::CurrentClock().Now() + 10s);
}

// The commands of the "cmd N MS TEXT" lines of connection `connection`, without their times.
std::vector<std::string> Commands(const std::vector<std::string>& lines, int connection = 1) {
    std::vector<std::string> commands;
    const std::string prefix = "cmd " + std::to_string(connection) + " ";
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) != 0) continue;
        commands.push_back(line.substr(line.find(' ', prefix.size()) + 1));
    }
    return commands;
}

class FfExtensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = vl::forms::New<frmListener>();
        form->sock(0).LocalPort(0);
        form->sock(0).Listen();
        peer = std::make_unique<ProgramProcess>(
            FF_EXTENSION_PROGRAM,
            std::vector<std::string>{"--port", std::to_string(form->sock(0).LocalPort())});
        ASSERT_TRUE(peer->WaitForLine("connected 1"));
        ASSERT_TRUE(PumpUntil([&] { return form->sock.UBound() == 1; }));
    }
    void TearDown() override {
        peer.reset();
        form->Unload();
    }
    // Runs a script line and waits until the peer has taken it.
    void Script(const std::string& line) {
        const std::string verb = line.substr(0, line.find(' '));
        peer->ClearLines();
        peer->Send(line);
        ASSERT_TRUE(peer->WaitForLine("ok " + verb)) << line;
    }
    // Sends a command and waits for the reply it brings.
    std::u16string Ask(const std::u16string& command) {
        form->received.clear();
        form->sock(1).SendData(command);
        EXPECT_TRUE(PumpUntil([&] { return !form->received.empty(); }));
        return form->received.empty() ? u"" : form->received.front();
    }
    std::shared_ptr<frmListener> form;
    std::unique_ptr<ProgramProcess> peer;
};

TEST_F(FfExtensionTest, RecordsCommandsThatRunTogetherOneByOne) {
    peer->ClearLines();
    form->sock(1).SendData(
        u"SCNDoSelection:-2Backcolor:FF0000,0000FFJS:$ql_doReturn(document.location.href);"
        u"DoSelection:12GetBodyText");
    ASSERT_TRUE(peer->ReadUntil(
        [](const std::vector<std::string>& lines) { return Commands(lines).size() == 7; }));
    EXPECT_EQ(Commands(peer->lines()),
              (std::vector<std::string>{"S", "CN", "DoSelection:-2", "Backcolor:FF0000,0000FF",
                                        "JS:$ql_doReturn(document.location.href);",
                                        "DoSelection:12", "GetBodyText"}));
}

TEST_F(FfExtensionTest, AnswersFromItsScript) {
    using namespace vl::app::firefox;
    Script("on GetSelectedText text h\xc3\xa9llo");
    Script("on DoSelection:-1 speech one two");
    Script("on DoSelection:-1 stop");
    Script("on JS:* text http://a.example/HStop");

    EXPECT_EQ(DecodeMessage(Ask(u"GetSelectedText")), u"h\u00e9llo");
    EXPECT_EQ(DecodeMessage(Ask(u"JS:$ql_doReturn(document.location.href);")),
              u"http://a.example/HStop");
    const BridgeMessage speech = ReadMessage(Ask(u"DoSelection:-1"), false, false);
    ASSERT_EQ(speech.kind, MessageKind::SpeechText);
    EXPECT_EQ(CleanSpeechText(speech.text), u"one two");
    // The last rule for a command stays.
    EXPECT_EQ(ReadMessage(Ask(u"DoSelection:-1"), false, false).kind, MessageKind::Stop);
    EXPECT_EQ(ReadMessage(Ask(u"DoSelection:-1"), false, false).kind, MessageKind::Stop);
}

TEST_F(FfExtensionTest, SendsNoticesSplitMessagesAndMoreConnections) {
    form->received.clear();
    Script("send nav http://b.example/");
    ASSERT_TRUE(PumpUntil([&] { return form->received.size() == 1; }));
    EXPECT_EQ(form->received[0], u"0nav:http://b.example/;");
    Script("send head 4 text AB");
    ASSERT_TRUE(PumpUntil([&] { return form->received.size() == 2; }));
    Script("send tail 4 text AB");
    ASSERT_TRUE(PumpUntil([&] { return form->received.size() == 3; }));
    EXPECT_EQ(form->received[1], u"[41 ");
    EXPECT_EQ(form->received[2], u"42]");

    Script("connect");
    ASSERT_TRUE(PumpUntil([&] { return form->sock.UBound() == 2; }));
    Script("close 2");
    ASSERT_TRUE(PumpUntil([&] { return !form->closed.empty(); }));
    EXPECT_EQ(form->closed, std::vector<int>{2});
    form->sock(2).Close();
    form->sock(1).Close();
    EXPECT_TRUE(peer->WaitForLine("closed 1"));
}

TEST_F(FfExtensionTest, JoinsSplitsAndHoldsAsARealExtensionMay) {
    using namespace vl::app::firefox;
    // What the peer's sends have brought so far, reads joined.
    const auto arrived = [&] {
        std::u16string all;
        for (const auto& read : form->received)
            all += read;
        return all;
    };
    const auto arrives = [&](const std::u16string& expected) {
        EXPECT_TRUE(PumpUntil([&] { return arrived().size() >= expected.size(); }));
        EXPECT_EQ(arrived(), expected);
        form->received.clear();
    };
    Script("send text A && stop");
    arrives(u"[41][7E 48 53 74 6F 70]");
    Script("send split 3 10 text ABC");
    arrives(u"[41 42 43]");
    Script("send words 8");
    ASSERT_TRUE(PumpUntil([&] { return arrived().ends_with(u"]"); }));
    const BridgeMessage words = ReadMessage(arrived(), false, false);
    ASSERT_EQ(words.kind, MessageKind::SpeechText);
    EXPECT_EQ(CleanSpeechText(words.text), u"w0 w1 w2 w3 w4 w5 w6. w7");
    form->received.clear();
    // A burst: one speech text after another, each ended by its "]".
    Script("send burst 3");
    ASSERT_TRUE(PumpUntil([&] { return std::ranges::count(arrived(), u']') == 3; }));
    std::vector<std::u16string> burst;
    const std::u16string all = arrived();
    for (std::u16string_view rest = all; !rest.empty();) {
        const std::size_t end = rest.find(u']') + 1;
        burst.push_back(CleanSpeechText(ReadMessage(rest.substr(0, end), false, false).text));
        rest.remove_prefix(end);
    }
    EXPECT_EQ(burst, (std::vector<std::u16string>{u"w0", u"w1", u"w2"}));
    form->received.clear();

    // Commands wait while the peer holds its connection; one cut off by the end of a read is
    // completed by the next.
    Script("hold 1");
    form->sock(1).SendData(u"GetSel");
    Script("read 1");
    form->sock(1).SendData(u"ectedTextDoSelection:");
    form->sock(1).SendData(u"12");
    ASSERT_TRUE(peer->ReadUntil(
        [](const std::vector<std::string>& lines) { return Commands(lines).size() == 2; }));
    EXPECT_EQ(Commands(peer->lines()),
              (std::vector<std::string>{"GetSelectedText", "DoSelection:12"}));
}

}  // namespace
