#include "platform/forms/tcp_peer_user.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "platform/win/files.h"
#include "platform/win/unique_fd.h"

namespace vl::forms {

namespace {

// An address as the table writes it: the 32-bit address as stored (network order) and the port
// (host order), both upper-case hexadecimal.
std::string TableAddress(const sockaddr_in& a) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X:%04X", unsigned(a.sin_addr.s_addr),
                  unsigned(ntohs(a.sin_port)));
    return text;
}

constexpr std::string_view kTimeWait = "06";  // such rows have lost their owner (uid 0)

// The states in which a socket still belongs to the program that opened it: a peer's end of a
// connection, open or closing. Not TIME_WAIT (the owner is gone) nor LISTEN (another socket on
// that port, not the peer).
bool OwnedConnectionState(unsigned state) {
    switch (state) {
        case TCP_ESTABLISHED:
        case TCP_SYN_SENT:
        case TCP_FIN_WAIT1:
        case TCP_FIN_WAIT2:
        case TCP_CLOSE_WAIT:
        case TCP_LAST_ACK:
        case TCP_CLOSING:
            return true;
        default:
            return false;
    }
}

// The kernel's answer (one message) for the socket with the ends `local` and `remote`.
SocketInKernel Answer(const nlmsghdr& m, const sockaddr_in& local, const sockaddr_in& remote) {
    if (m.nlmsg_type == NLMSG_ERROR) {
        const int error = -static_cast<const nlmsgerr*>(NLMSG_DATA(&m))->error;
        return error == ENOENT ? SocketInKernel{} : SocketInKernel{.error = error};
    }
    if (m.nlmsg_type != SOCK_DIAG_BY_FAMILY || m.nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return {};
    const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(&m));
    // A lookup may answer a listening socket of the local port whatever the remote end.
    if (found->id.idiag_sport != local.sin_port || found->id.idiag_dport != remote.sin_port ||
        found->id.idiag_src[0] != local.sin_addr.s_addr ||
        found->id.idiag_dst[0] != remote.sin_addr.s_addr)
        return {};
    return {.found = true,
            .state = found->idiag_state,
            .user = found->idiag_uid,
            .inode = found->idiag_inode};
}

}  // namespace

SocketInKernel FindSocketInKernel(const sockaddr_in& local, const sockaddr_in& remote) {
    // One socket of the thread's for its questions: a flood of connections asks once each.
    thread_local win::UniqueFd diag;
    thread_local std::uint32_t asked = 0;
    if (!diag) diag.reset(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!diag) return {.error = errno};
    // One socket asked for by its two ends (no dump): the kernel looks it up by its addresses.
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST;
    ask.header.nlmsg_seq = ++asked;
    ask.request.sdiag_family = AF_INET;
    ask.request.sdiag_protocol = IPPROTO_TCP;
    ask.request.idiag_states = ~0u;
    ask.request.id.idiag_sport = local.sin_port;
    ask.request.id.idiag_dport = remote.sin_port;
    ask.request.id.idiag_src[0] = local.sin_addr.s_addr;
    ask.request.id.idiag_dst[0] = remote.sin_addr.s_addr;
    ask.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    ask.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(diag.get(), &ask, sizeof ask, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) != static_cast<ssize_t>(sizeof ask))
        return {.error = errno};
    // The kernel answers while it takes the request: the answer is there, or none comes. An
    // answer to an earlier question left unread (a failed read) is passed over, a few at most.
    alignas(nlmsghdr) char answer[8192];
    for (int read = 0; read < 16; ++read) {
        ssize_t got;
        do {
            got = ::recv(diag.get(), answer, sizeof answer, MSG_DONTWAIT);
        } while (got < 0 && errno == EINTR);
        if (got < 0) return {.error = errno};
        int length = static_cast<int>(got);
        for (auto* m = reinterpret_cast<nlmsghdr*>(answer); NLMSG_OK(m, length);
             m = NLMSG_NEXT(m, length)) {
            if (m->nlmsg_seq == ask.header.nlmsg_seq) return Answer(*m, local, remote);
        }
    }
    return {.error = EAGAIN};
}

std::optional<uid_t> PeerUserIdInTable(std::string_view table, const sockaddr_in& ours,
                                       const sockaddr_in& peer) {
    const std::string wantLocal = TableAddress(peer);
    const std::string wantRemote = TableAddress(ours);
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout
        // inode ...
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits;
        long long uid = -1, timeout = 0, inode = 0;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
              timeout >> inode))
            continue;
        if (local == wantLocal && remote == wantRemote && state != kTimeWait && uid >= 0 &&
            inode != 0)
            return static_cast<uid_t>(uid);
    }
    return std::nullopt;
}

std::optional<uid_t> LoopbackPeerUserId(int fd) {
    sockaddr_in ours{}, peer{};
    socklen_t length = sizeof ours;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ours), &length) != 0 ||
        ours.sin_family != AF_INET)
        return std::nullopt;
    length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return std::nullopt;
    const SocketInKernel theirs = FindSocketInKernel(peer, ours);
    if (theirs.found) {
        if (!OwnedConnectionState(theirs.state) || theirs.inode == 0) return std::nullopt;
        return theirs.user;
    }
    // Not found: the peer's socket is gone, unless the kernel cannot look sockets up at all,
    // which it shows by not finding ours either.
    if (theirs.error == 0 && FindSocketInKernel(ours, peer).found) return std::nullopt;
    const auto table = win::files::ReadHostFile("/proc/net/tcp");
    if (!table) return std::nullopt;
    return PeerUserIdInTable(*table, ours, peer);
}

}  // namespace vl::forms
