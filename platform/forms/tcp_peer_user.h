// Which user a loopback TCP peer runs as. Both ends of a loopback connection are sockets of this
// machine, so the kernel's table of TCP sockets (/proc/net/tcp) lists the peer's end with the user
// that owns it: the row whose local address is our remote one and whose remote address is ours.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <optional>
#include <string_view>

namespace vl::forms {

// The peer's user of the connected socket `fd`; nullopt when it is not in the table.
std::optional<uid_t> LoopbackPeerUserId(int fd);

// The same over a table's text (the format of /proc/net/tcp), for the two ends' addresses.
std::optional<uid_t> PeerUserIdInTable(std::string_view table, const sockaddr_in& ours,
                                       const sockaddr_in& peer);

}  // namespace vl::forms
