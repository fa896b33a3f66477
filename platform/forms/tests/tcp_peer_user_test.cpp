// Which user a loopback peer runs as: the kernel asked for the peer's one socket, over real
// connections; and the table of TCP sockets read where the kernel cannot be asked.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/forms/tcp_peer_user.h"
#include "platform/win/unique_fd.h"

// A namespace of its own: the tests of one library share unity batches.
namespace tcp_peer_user_test {

using vl::win::UniqueFd;

struct Connection {
    UniqueFd listener, client, accepted;
};

// A loopback connection: a listener on a port of its own, a client and the accepted end.
Connection Connect() {
    Connection c;
    c.listener.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (::bind(c.listener.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(c.listener.get(), 4) != 0 ||
        ::getsockname(c.listener.get(), reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return c;
    c.client.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::connect(c.client.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return c;
    c.accepted.reset(::accept4(c.listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    return c;
}

TEST(TcpPeerUser, TheKernelTellsThePeersUserWhileItHoldsItsSocket) {
    Connection c = Connect();
    ASSERT_TRUE(c.accepted);
    EXPECT_EQ(vl::forms::LoopbackPeerUserId(c.accepted.get()), ::getuid());
    // Closed by its program, the peer's socket has no owner left: the kernel's uid 0 for it is
    // not taken for root's.
    c.client.reset();
    EXPECT_EQ(vl::forms::LoopbackPeerUserId(c.accepted.get()), std::nullopt);
    // Nor is a socket without a peer at all.
    EXPECT_EQ(vl::forms::LoopbackPeerUserId(c.listener.get()), std::nullopt);
}

sockaddr_in Address(const char* ip, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// The table's rows for the peer's socket (local 127.0.0.1:40000, remote 127.0.0.1:4282), the
// way /proc/net/tcp writes them.
TEST(TcpPeerUser, TheTableIsBelievedOnlyForASocketThatStillHasAnOwner) {
    const sockaddr_in ours = Address("127.0.0.1", 4282), peer = Address("127.0.0.1", 40000);
    const std::string heading =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode\n";
    const auto row = [](const char* local, const char* remote, const char* state, int uid,
                        long inode) {
        return "   0: " + std::string(local) + " " + remote + " " + state +
               " 00000000:00000000 00:00000000 00000000 " + std::to_string(uid) + " 0 " +
               std::to_string(inode) + " 1 0000000000000000 20 4 30 10 -1\n";
    };
    const char* kPeer = "0100007F:9C40";
    const char* kOurs = "0100007F:10BA";
    struct Case {
        const char* why;
        std::string rows;
        std::optional<uid_t> user;
    };
    const Case cases[] = {
        {"an open connection", row(kPeer, kOurs, "01", 1000, 4711), 1000},
        {"our own end is not the peer's", row(kOurs, kPeer, "01", 1000, 4711), std::nullopt},
        {"a closing socket whose program is gone (no inode)", row(kPeer, kOurs, "05", 0, 0),
         std::nullopt},
        {"TIME_WAIT", row(kPeer, kOurs, "06", 0, 0), std::nullopt},
        {"a connection elsewhere, then the peer's",
         row("0100007F:9C41", kOurs, "01", 7, 1) + row(kPeer, kOurs, "01", 1001, 9), 1001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vl::forms::PeerUserIdInTable(heading + c.rows, ours, peer), c.user) << c.why;
}

}  // namespace tcp_peer_user_test
