#include "platform/forms/tcp_peer_user.h"

#include <sys/socket.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "platform/win/files.h"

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

}  // namespace

std::optional<uid_t> PeerUserIdInTable(std::string_view table, const sockaddr_in& ours,
                                       const sockaddr_in& peer) {
    const std::string wantLocal = TableAddress(peer);
    const std::string wantRemote = TableAddress(ours);
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits;
        long long uid = -1;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid))
            continue;
        if (local == wantLocal && remote == wantRemote && state != kTimeWait && uid >= 0)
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
    const auto table = win::files::ReadHostFile("/proc/net/tcp");
    if (!table) return std::nullopt;
    return PeerUserIdInTable(*table, ours, peer);
}

}  // namespace vl::forms
