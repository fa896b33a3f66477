// Which user a loopback peer runs as: the kernel asked for the peer's one socket, over real
// connections; and the table of TCP sockets read where the kernel cannot be asked.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/win/tcp_peer_user.h"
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
    EXPECT_EQ(vl::win::LoopbackPeerUserId(c.accepted.get()), ::getuid());
    // Closed by its program, the peer's socket has no owner left: the kernel's uid 0 for it is
    // not taken for root's.
    c.client.reset();
    EXPECT_EQ(vl::win::LoopbackPeerUserId(c.accepted.get()), std::nullopt);
    // Nor is a socket without a peer at all.
    EXPECT_EQ(vl::win::LoopbackPeerUserId(c.listener.get()), std::nullopt);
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
    // The same ends in the IPv6 table (/proc/net/tcp6): a dual-stack peer's mapped addresses.
    const char* kPeer6 = "0000000000000000FFFF00000100007F:9C40";
    const char* kOurs6 = "0000000000000000FFFF00000100007F:10BA";
    using vl::win::PeerFamily;
    struct Case {
        const char* why;
        std::string rows;
        std::optional<uid_t> user;
        PeerFamily family = PeerFamily::IPv4;
    };
    const Case cases[] = {
        {"an open connection", row(kPeer, kOurs, "01", 1000, 4711), 1000},
        {"our own end is not the peer's", row(kOurs, kPeer, "01", 1000, 4711), std::nullopt},
        {"a closing socket whose program is gone (no inode)", row(kPeer, kOurs, "05", 0, 0),
         std::nullopt},
        {"TIME_WAIT", row(kPeer, kOurs, "06", 0, 0), std::nullopt},
        {"a connection elsewhere, then the peer's",
         row("0100007F:9C41", kOurs, "01", 7, 1) + row(kPeer, kOurs, "01", 1001, 9), 1001},
        {"a dual-stack peer in the IPv6 table", row(kPeer6, kOurs6, "01", 1002, 12), 1002,
         PeerFamily::MappedIPv6},
        {"the IPv6 table's row only in it", row(kPeer6, kOurs6, "01", 1002, 12), std::nullopt},
        {"TIME_WAIT in the IPv6 table", row(kPeer6, kOurs6, "06", 0, 0), std::nullopt,
         PeerFamily::MappedIPv6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vl::win::PeerUserIdInTable(heading + c.rows, ours, peer, c.family), c.user)
            << c.why;
}

// A client of this user from an IPv6 socket to ::ffff:127.0.0.1 (a dual-stack client): the
// kernel holds the peer as an IPv6 socket with mapped addresses, and lists it only in its IPv6
// table.
TEST(TcpPeerUser, ADualStackPeerIsFoundAsTheKernelHoldsIt) {
    Connection c = Connect();
    ASSERT_TRUE(c.accepted);
    UniqueFd client(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!client) GTEST_SKIP() << "this machine makes no IPv6 sockets";
    sockaddr_in listening{};
    socklen_t length = sizeof listening;
    ASSERT_EQ(::getsockname(c.listener.get(), reinterpret_cast<sockaddr*>(&listening), &length), 0);
    sockaddr_in6 mapped{};
    mapped.sin6_family = AF_INET6;
    mapped.sin6_port = listening.sin_port;
    ASSERT_EQ(::inet_pton(AF_INET6, "::ffff:127.0.0.1", &mapped.sin6_addr), 1);
    ASSERT_EQ(::connect(client.get(), reinterpret_cast<sockaddr*>(&mapped), sizeof mapped), 0);
    const UniqueFd accepted(::accept4(c.listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_TRUE(accepted);
    EXPECT_EQ(vl::win::LoopbackPeerUserId(accepted.get()), ::getuid());

    sockaddr_in ours{}, peer{};
    length = sizeof ours;
    ASSERT_EQ(::getsockname(accepted.get(), reinterpret_cast<sockaddr*>(&ours), &length), 0);
    length = sizeof peer;
    ASSERT_EQ(::getpeername(accepted.get(), reinterpret_cast<sockaddr*>(&peer), &length), 0);
    const auto table = vl::win::PeerTableScope::Table("/proc/net/tcp");
    const auto table6 = vl::win::PeerTableScope::Table("/proc/net/tcp6");
    ASSERT_TRUE(table && table6);
    EXPECT_EQ(vl::win::PeerUserIdInTable(*table, ours, peer), std::nullopt);
    EXPECT_EQ(vl::win::PeerUserIdInTable(*table6, ours, peer, vl::win::PeerFamily::MappedIPv6),
              ::getuid());
}

// The tables are read once a scope (a listener's turn): the connections of the turn cost one read.
TEST(TcpPeerUser, ATableIsReadOnceInAScope) {
    const std::string path = ::testing::TempDir() + "tcp_peer_user_table";
    const auto write = [&](const char* text) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs(text, f);
        std::fclose(f);
    };
    using vl::win::PeerTableScope;
    write("first");
    {
        const PeerTableScope turn;
        EXPECT_EQ(*PeerTableScope::Table(path.c_str()), "first");
        write("second");
        EXPECT_EQ(*PeerTableScope::Table(path.c_str()), "first") << "read once in the scope";
        {
            const PeerTableScope inner;  // a handler that pumps: a turn of its own
            EXPECT_EQ(*PeerTableScope::Table(path.c_str()), "second");
        }
        EXPECT_EQ(*PeerTableScope::Table(path.c_str()), "first");
    }
    write("third");
    EXPECT_EQ(*PeerTableScope::Table(path.c_str()), "third") << "without a scope, read each time";
    std::remove(path.c_str());
}

}  // namespace tcp_peer_user_test
