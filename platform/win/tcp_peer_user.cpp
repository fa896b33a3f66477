#include "platform/win/tcp_peer_user.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "platform/win/files.h"
#include "platform/win/unique_fd.h"

namespace vl::win {

namespace {

// An address as the table writes it: the 32-bit address as stored (network order) and the port
// (host order), both upper-case hexadecimal; for the IPv6 table, the mapped address's four 32-bit
// words so.
std::string TableAddress(const sockaddr_in& a, PeerFamily family) {
    char text[48];
    if (family == PeerFamily::IPv4)
        std::snprintf(text, sizeof text, "%08X:%04X", unsigned(a.sin_addr.s_addr),
                      unsigned(ntohs(a.sin_port)));
    else
        std::snprintf(text, sizeof text, "%08X%08X%08X%08X:%04X", 0u, 0u, unsigned(htonl(0xffff)),
                      unsigned(a.sin_addr.s_addr), unsigned(ntohs(a.sin_port)));
    return text;
}

std::atomic<bool> gFromTable = false;
thread_local PeerTableScope* tPeerTables = nullptr;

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

// Whether an address the kernel answers (four 32-bit words: an IPv4 socket's in the first, an IPv6
// socket's all four) is `a`'s, as the socket's family holds it.
bool SameAddress(std::uint8_t family, const std::uint32_t (&words)[4], const sockaddr_in& a) {
    if (family == AF_INET) return words[0] == a.sin_addr.s_addr;
    return family == AF_INET6 && words[0] == 0 && words[1] == 0 && words[2] == htonl(0xffff) &&
           words[3] == a.sin_addr.s_addr;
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
        !SameAddress(found->idiag_family, found->id.idiag_src, local) ||
        !SameAddress(found->idiag_family, found->id.idiag_dst, remote))
        return {};
    return {.found = true,
            .state = found->idiag_state,
            .user = found->idiag_uid,
            .inode = found->idiag_inode};
}

// `a`'s address in the request's four words: as an IPv4 socket holds it, or mapped.
void RequestAddress(std::uint32_t (&words)[4], const sockaddr_in& a, PeerFamily family) {
    if (family == PeerFamily::IPv4) {
        words[0] = a.sin_addr.s_addr;
        return;
    }
    words[0] = words[1] = 0;
    words[2] = htonl(0xffff);
    words[3] = a.sin_addr.s_addr;
}

SocketInKernel AskKernel(const sockaddr_in& local, const sockaddr_in& remote, PeerFamily family) {
    // One socket of the thread's for its questions: a flood of connections asks once each.
    thread_local UniqueFd diag;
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
    ask.request.sdiag_family = family == PeerFamily::IPv4 ? AF_INET : AF_INET6;
    ask.request.sdiag_protocol = IPPROTO_TCP;
    ask.request.idiag_states = ~0u;
    ask.request.id.idiag_sport = local.sin_port;
    ask.request.id.idiag_dport = remote.sin_port;
    RequestAddress(ask.request.id.idiag_src, local, family);
    RequestAddress(ask.request.id.idiag_dst, remote, family);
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

}  // namespace

SocketInKernel FindSocketInKernel(const sockaddr_in& local, const sockaddr_in& remote) {
    const SocketInKernel found = AskKernel(local, remote, PeerFamily::IPv4);
    if (found.found || found.error != 0) return found;
    // A dual-stack socket: an IPv6 socket whose ends are mapped IPv4 addresses. A kernel without
    // IPv6 may fail the question: the socket is not there.
    const SocketInKernel mapped = AskKernel(local, remote, PeerFamily::MappedIPv6);
    return mapped.error != 0 ? found : mapped;
}

std::optional<uid_t> PeerUserIdInTable(std::string_view table, const sockaddr_in& ours,
                                       const sockaddr_in& peer, PeerFamily family) {
    // The peer's row: its local end is our remote one, and its remote end ours. Only such rows
    // are parsed: the table holds every connection of the machine.
    const std::string ends = TableAddress(peer, family) + " " + TableAddress(ours, family);
    for (std::size_t at = table.find(ends); at != std::string_view::npos;
         at = table.find(ends, at + 1)) {
        if (at == 0 || table[at - 1] != ' ') continue;  // the local address follows the slot
        const std::size_t from = at + ends.size();
        const std::size_t end = table.find('\n', from);
        // st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ...
        std::istringstream fields{std::string(table.substr(from, end - from))};
        std::string state, queues, timer, retransmits;
        long long uid = -1, timeout = 0, inode = 0;
        if (!(fields >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
            continue;
        if (state != kTimeWait && uid >= 0 && inode != 0) return static_cast<uid_t>(uid);
    }
    return std::nullopt;
}

PeerTableScope::PeerTableScope() : outer_(tPeerTables) {
    tPeerTables = this;
}

PeerTableScope::~PeerTableScope() {
    tPeerTables = outer_;
}

std::shared_ptr<const std::string> PeerTableScope::Table(const char* path) {
    const auto read = [path]() -> std::shared_ptr<const std::string> {
        auto text = files::ReadHostFile(path);
        return text ? std::make_shared<const std::string>(std::move(*text)) : nullptr;
    };
    PeerTableScope* scope = tPeerTables;
    if (!scope) return read();
    for (const Read& done : scope->reads_)
        if (std::string_view(done.path) == path) return done.text;
    return scope->reads_.emplace_back(Read{path, read()}).text;
}

bool PeerUsersFromTables() {
    return gFromTable.load(std::memory_order_relaxed);
}

bool FirstLookupFromTable() {
    static std::atomic<bool> told = false;
    return gFromTable.load(std::memory_order_relaxed) && !told.exchange(true);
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
    gFromTable.store(true, std::memory_order_relaxed);
    if (const auto table = PeerTableScope::Table("/proc/net/tcp"))
        if (const auto user = PeerUserIdInTable(*table, ours, peer)) return user;
    // A dual-stack peer is listed with the IPv6 sockets.
    const auto table6 = PeerTableScope::Table("/proc/net/tcp6");
    if (!table6) return std::nullopt;
    return PeerUserIdInTable(*table6, ours, peer, PeerFamily::MappedIPv6);
}

}  // namespace vl::win
