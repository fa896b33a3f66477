// The TCP socket control over real loopback connections: a form with a listening array and a
// client, and plain sockets (in this process or a child) as peers where the bytes on the wire
// matter.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/text.h"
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
    std::function<void()> afterAccept;  // runs inside the request's event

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
                if (auto after = afterAccept) after();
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

// At the descriptor limit the socket may still be made while the thread's wait for it cannot: the
// control raises "too many sockets" and stays closed, rather than holding a socket that never
// reports.
TEST_F(WinsockTest, ASocketTheThreadCannotWatchRaisesTooManySockets) {
    vl::testing::ChildProcess child([&]() -> int {
        // A forked child watches with a descriptor set of its own, made at its first watch. Every
        // descriptor below the limit is taken but one, which the socket takes.
        constexpr int kLimit = 256;
        std::vector<vl::win::UniqueFd> taken;
        for (;;) {
            vl::win::UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            if (!fd) return 10;
            if (fd.get() >= kLimit - 1) break;  // closed: 0 .. kLimit - 2 are taken
            taken.push_back(std::move(fd));
        }
        // The undefined-behaviour sanitizer checks an object's dynamic type the first time
        // through a pipe of its own, which cannot be made at the limit: the error the control
        // raises is checked once before.
        try {
            vl::vb::Raise(f::kSckTooManySockets);
        } catch (const vl::vb::RuntimeError&) {
        }
        const rlimit low{kLimit, kLimit};
        if (::setrlimit(RLIMIT_NOFILE, &low) != 0) return 11;
        try {
            form->client->Listen();
        } catch (const vl::vb::RuntimeError& e) {
            if (e.number() != f::kSckTooManySockets) return 12;
            return form->client->State() == f::kSckClosed ? 0 : 13;
        }
        return 14;
    });
    EXPECT_EQ(child.Wait(), 0);
}

TEST_F(WinsockTest, ARequestsHandlerThatPumpsLetsTheRequestsBehindItIn) {
    // As a greeting that waits on the new peer's answer does: the requests that came meanwhile
    // are served inside that wait, not after it.
    bool servedInside = false;
    form->afterAccept = [&] {
        form->afterAccept = nullptr;
        servedInside = PumpUntil([&] { return form->sock.UBound() >= 3; });
    };
    vl::win::UniqueFd first = ConnectTo(port), second = ConnectTo(port), third = ConnectTo(port);
    ASSERT_TRUE(PumpUntil([&] { return form->sock.UBound() >= 3; }));
    EXPECT_TRUE(servedInside);
}

TEST_F(WinsockTest, ARequestNobodyAcceptsIsReset) {
    form->acceptRequests = false;
    vl::win::UniqueFd peer = ConnectTo(port);
    ASSERT_TRUE(PumpUntil([&] { return !form->log.empty(); }));
    char byte = 0;
    EXPECT_EQ(::recv(peer.get(), &byte, 1, 0), -1);
    EXPECT_EQ(errno, ECONNRESET);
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

// A connection whose peer does not read: small buffers on both ends, so that they fill after a
// few kilobytes.
class StalledPeerTest : public WinsockTest {
protected:
    void SetUp() override {
        WinsockTest::SetUp();
        peer = Peer(1);
        const int small = 4096;
        ::setsockopt(peer.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        ::setsockopt(Fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        socket().Error = [this](std::int32_t number, const std::u16string&) {
            errors.push_back(number);
        };
    }
    Winsock& socket() { return form->sock(1); }
    int Fd() { return static_cast<int>(socket().SocketHandle()); }
    // Sends numbered kilobytes until the socket queues some; answers what was sent.
    std::string FillUntilQueued() {
        std::string sent;
        while (socket().BytesQueued() == 0) {
            EXPECT_LT(sent.size(), 16u << 20) << "the socket never filled";
            if (sent.size() >= 16u << 20) break;
            std::string block = std::to_string(sent.size() / 1024) + ":";
            block.resize(1024, '.');
            socket().SendData(vl::text::FromAnsi(block));
            sent += block;
        }
        return sent;
    }
    // What the peer reads until `count` bytes have come, the connection ends, or ten real seconds
    // pass. The form's messages (the queue's sends among them) run between reads: the peer is
    // this thread, so no message wakes it when the last bytes reach it.
    std::string PeerReads(std::size_t count) {
        std::string read;
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (read.size() < count && std::chrono::steady_clock::now() < until) {
            vl::win::DoEvents();
            pollfd readable{peer.get(), POLLIN, 0};
            if (::poll(&readable, 1, 10) <= 0) continue;
            char buffer[65536];
            const ssize_t n = ::recv(peer.get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) break;
            read.append(buffer, static_cast<std::size_t>(n));
        }
        return read;
    }
    vl::win::UniqueFd peer;
    std::vector<std::int32_t> errors;
};

TEST_F(StalledPeerTest, SendingNeverWaitsAndWhatWasQueuedFollowsInOrderOnceThePeerReads) {
    std::string sent = FillUntilQueued();
    // Behind the queue, in order, also when the socket would have room by now.
    socket().SendData(u"and the rest");
    sent += "and the rest";
    EXPECT_GT(socket().BytesQueued(), 0);
    EXPECT_EQ(PeerReads(sent.size()), sent);
    EXPECT_EQ(socket().BytesQueued(), 0);
    EXPECT_EQ(socket().State(), f::kSckConnected);
    EXPECT_TRUE(errors.empty());
}

TEST_F(StalledPeerTest, APeerThatTakesNothingWhileBytesWaitIsDropped) {
    vl::win::ScopedVirtualClock clock;
    const std::string sent = FillUntilQueued();
    clock->Advance(Winsock::kSendStallLimit - 1ms);
    vl::win::DoEvents();
    // The peer takes it all: the queue empties, and the next wait is timed afresh.
    EXPECT_EQ(PeerReads(sent.size()), sent);
    FillUntilQueued();
    clock->Advance(Winsock::kSendStallLimit - 1ms);
    vl::win::DoEvents();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(socket().State(), f::kSckConnected);

    clock->Advance(1ms);
    vl::win::DoEvents();
    EXPECT_EQ(errors, std::vector<std::int32_t>{f::kSckConnectAborted});
    EXPECT_EQ(socket().State(), f::kSckError);
    EXPECT_EQ(socket().BytesQueued(), 0);
    EXPECT_THROW(socket().SendData(u"x"), vl::vb::RuntimeError);
    // The peer is told at once: after what reached it, a reset rather than an orderly end.
    char buffer[65536];
    ssize_t n;
    while ((n = ::recv(peer.get(), buffer, sizeof buffer, 0)) > 0) {
    }
    EXPECT_EQ(n, -1);
    EXPECT_EQ(errno, ECONNRESET);
}

TEST_F(StalledPeerTest, ASendThatWouldPassTheQueuesLimitFailsAndDropsTheConnection) {
    FillUntilQueued();
    const std::u16string tooMuch(Winsock::kSendQueueLimit, u'x');
    try {
        socket().SendData(tooMuch);
        ADD_FAILURE() << "the send succeeded";
    } catch (const vl::vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), f::kSckNoBufferSpace);
    }
    EXPECT_EQ(socket().State(), f::kSckError);
    EXPECT_EQ(socket().SocketHandle(), -1);
}

TEST_F(WinsockTest, CloseDoesNotLingerAndWhatTheSystemHoldsStillReachesThePeer) {
    vl::win::UniqueFd peer = Peer(1);
    Winsock& s = form->sock(1);
    const int small = 4096, large = 1 << 20;
    ::setsockopt(peer.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ::setsockopt(static_cast<int>(s.SocketHandle()), SOL_SOCKET, SO_SNDBUF, &large, sizeof large);
    EXPECT_EQ(s.SetLinger(true, 60), 0);
    // More than the peer's window: the rest waits in the system's buffer, and lingering would
    // hold this thread in Close for its whole minute, as the peer reads nothing meanwhile.
    std::string sent;
    for (int block = 0; block < 64; ++block) {
        std::string text = std::to_string(block) + ":";
        text.resize(1024, '.');
        s.SendData(vl::text::FromAnsi(text));
        sent += text;
    }
    ASSERT_EQ(s.BytesQueued(), 0);
    const auto closing = std::chrono::steady_clock::now();
    s.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 30s) << "Close waited for the peer";
    std::string read;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(peer.get(), buffer, sizeof buffer, 0)) > 0;)
        read.append(buffer, static_cast<std::size_t>(n));
    EXPECT_EQ(read, sent) << "everything, then the orderly end";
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
