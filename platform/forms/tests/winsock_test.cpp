// The TCP socket control over real loopback connections: a form with a listening array and a
// client, and plain sockets (in this process or a child) as peers where the bytes on the wire
// matter.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/tests/forms_fixture.h"
#include "platform/forms/winsock.h"
#include "platform/testing/child_process.h"
#include "platform/vb/error.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/unique_fd.h"

namespace forms_test {
namespace {

using namespace std::chrono_literals;
using f::Winsock;

// Element 0 listens; every request is accepted on a new element.
class frmSockets : public f::Form {
public:
    frmSockets() : Form(u"frmSockets") {}
    f::Array<Winsock> sock{*this, u"sock"};
    f::Ref<Winsock> client{*this, u"client"};
    std::vector<std::string> log;
    bool acceptRequests = true;

protected:
    void Design() override {
        AddElement<Winsock>(nullptr, u"sock", 0, {});
        Add<Winsock>(u"client", {});
        sock.Wire([this](Winsock& s, int index) {
            s.ConnectionRequest = [this, index](long requestID) {
                log.push_back("request " + std::to_string(index));
                if (!acceptRequests) return;
                const int next = sock.UBound() + 1;
                sock.Load(next).Accept(requestID);
            };
            s.DataArrival = [this, index](long bytes) {
                log.push_back("data " + std::to_string(index) + " " + std::to_string(bytes));
            };
            s.CloseEvent = [this, index] { log.push_back("close " + std::to_string(index)); };
        });
    }
};

bool PumpUntil(const std::function<bool()>& done) {
    return vl::win::PumpUntil(done, vl::win::CurrentClock().Now() + 10s);
}

// A plain socket connected to 127.0.0.1:port.
vl::win::UniqueFd ConnectTo(int port) {
    vl::win::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return {};
    return fd;
}

std::string ReadSome(int fd) {
    char buffer[256];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

int IntOption(int fd, int level, int option) {
    int value = 0;
    socklen_t length = sizeof value;
    ::getsockopt(fd, level, option, &value, &length);
    return value;
}

class WinsockTest : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        form = f::New<frmSockets>();
        form->Load();
        form->sock(0).LocalPort(0);
        form->sock(0).Listen();
        port = form->sock(0).LocalPort();
    }
    // Connects a plain peer and waits until element `index` has accepted it.
    vl::win::UniqueFd Peer(int index) {
        vl::win::UniqueFd peer = ConnectTo(port);
        EXPECT_TRUE(PumpUntil([&] { return form->sock.UBound() >= index; }));
        return peer;
    }
    std::shared_ptr<frmSockets> form;
    int port = 0;
};

TEST_F(WinsockTest, AcceptedPeerExchangesWindows1252TextAndIsToldOfTheClose) {
    EXPECT_NE(port, 0);
    EXPECT_EQ(form->sock(0).State(), f::kSckListening);
    vl::win::UniqueFd peer = Peer(1);
    Winsock& s = form->sock(1);
    EXPECT_EQ(s.State(), f::kSckConnected);
    EXPECT_EQ(s.RemoteHostIP(), u"127.0.0.1");
    EXPECT_EQ(s.RemoteUserId(), ::getuid());
    EXPECT_GE(s.SocketHandle(), 0);

    s.SendData(u"caf\u00e9 \u20ac");
    EXPECT_EQ(ReadSome(peer.get()), "caf\xe9 \x80");

    // Told once; not again until it reads, and then it gets everything.
    ASSERT_EQ(::send(peer.get(), "\xe9t\xe9", 3, 0), 3);
    ASSERT_TRUE(PumpUntil([&] { return !form->log.empty() && form->log.back() == "data 1 3"; }));
    ASSERT_EQ(::send(peer.get(), "!", 1, 0), 1);
    ASSERT_TRUE(PumpUntil([&] { return s.BytesReceived() == 4; }));
    vl::win::DoEvents();
    EXPECT_EQ(form->log, (std::vector<std::string>{"request 0", "data 1 3"}));
    EXPECT_EQ(s.GetData(), u"\u00e9t\u00e9!");
    EXPECT_EQ(s.GetData(), u"");

    peer.reset();
    ASSERT_TRUE(PumpUntil([&] { return form->log.back() == "close 1"; }));
    EXPECT_EQ(s.State(), f::kSckClosing);
    EXPECT_THROW(s.SendData(u"x"), vl::vb::RuntimeError);
    s.Close();
    EXPECT_EQ(s.State(), f::kSckClosed);
    EXPECT_EQ(s.SocketHandle(), -1);
}

TEST_F(WinsockTest, ControlConnectsToControl) {
    Winsock& c = *form->client;
    bool connected = false;
    std::u16string received;
    c.ConnectEvent = [&] { connected = true; };
    c.DataArrival = [&](long) { received += c.GetData(); };
    c.Connect(u"127.0.0.1", port);
    EXPECT_EQ(c.State(), f::kSckConnecting);
    ASSERT_TRUE(PumpUntil([&] { return connected && form->sock.UBound() == 1; }));
    EXPECT_EQ(c.State(), f::kSckConnected);
    form->sock(1).SendData(u"CY");
    ASSERT_TRUE(PumpUntil([&] { return received == u"CY"; }));
    c.SendData(u"back");
    ASSERT_TRUE(PumpUntil([&] { return form->log.back() == "data 1 4"; }));
    EXPECT_EQ(form->sock(1).GetData(), u"back");
}

TEST_F(WinsockTest, ErrorsOfMembersAndOfTheConnection) {
    const auto errorOf = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const vl::vb::RuntimeError& e) {
            return std::make_pair(e.number(), e.description());
        }
        return std::make_pair(0, std::u16string());
    };
    Winsock& c = *form->client;
    // A port another socket listens on.
    c.LocalPort(port);
    EXPECT_EQ(errorOf([&] { c.Listen(); }),
              std::make_pair(std::int32_t(f::kSckAddressInUse), std::u16string(u"Address in use")));
    EXPECT_EQ(c.State(), f::kSckClosed);
    EXPECT_EQ(errorOf([&] { form->sock(0).Listen(); }).first, f::kSckInvalidOp);
    EXPECT_EQ(errorOf([&] { c.SendData(u"x"); }).first, f::kSckBadState);
    EXPECT_EQ(errorOf([&] { c.Accept(12345); }).first, f::kSckInvalidOp);
    EXPECT_EQ(errorOf([&] { c.LocalPort(65536); }).first, vl::vb::kInvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { c.Connect(u"no.such.host", 1); }).first, f::kSckHostNotFound);

    // Nobody listens any more: the refusal arrives as the Error event.
    form->sock(0).Close();
    std::int32_t number = 0;
    c.Error = [&](std::int32_t n, const std::u16string&) { number = n; };
    c.Connect(u"localhost", port);
    ASSERT_TRUE(PumpUntil([&] { return number != 0; }));
    EXPECT_EQ(number, f::kSckConnectionRefused);
    EXPECT_EQ(c.State(), f::kSckError);
}

TEST_F(WinsockTest, ARequestNobodyAcceptsIsClosed) {
    form->acceptRequests = false;
    vl::win::UniqueFd peer = ConnectTo(port);
    ASSERT_TRUE(PumpUntil([&] { return !form->log.empty(); }));
    EXPECT_EQ(ReadSome(peer.get()), "");  // the end of the stream
    EXPECT_EQ(form->sock.UBound(), 0);
}

TEST_F(WinsockTest, SocketOptionsReachTheAcceptedSocket) {
    vl::win::UniqueFd peer = Peer(1);
    Winsock& s = form->sock(1);
    EXPECT_EQ(s.SetNoDelay(true), 0);
    EXPECT_EQ(s.SetLinger(true, 5), 0);
    const int fd = static_cast<int>(s.SocketHandle());
    EXPECT_NE(IntOption(fd, IPPROTO_TCP, TCP_NODELAY), 0);
    linger l{};
    socklen_t length = sizeof l;
    ::getsockopt(fd, SOL_SOCKET, SO_LINGER, &l, &length);
    EXPECT_EQ(l.l_onoff, 1);
    EXPECT_EQ(l.l_linger, 5);
    s.Close();
    EXPECT_EQ(s.SetNoDelay(true), f::kSckNotConnected);
}

TEST_F(WinsockTest, PeerOfAnotherUserIsToldApart) {
    if (::getuid() != 0) GTEST_SKIP() << "starting a peer as another user needs root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t nobodyUid = nobody->pw_uid;
    const gid_t nobodyGid = nobody->pw_gid;
    vl::testing::PipeSignal done;
    vl::testing::ChildProcess child([&, port = port] {
        if (::setgid(nobodyGid) != 0 || ::setuid(nobodyUid) != 0) return 2;
        vl::win::UniqueFd fd = ConnectTo(port);
        if (!fd) return 3;
        done.WaitFor();
        return 0;
    });
    ASSERT_TRUE(PumpUntil([&] { return form->sock.UBound() == 1; }));
    EXPECT_EQ(form->sock(1).RemoteUserId(), nobodyUid);
    done.Notify();
    EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
}  // namespace forms_test
