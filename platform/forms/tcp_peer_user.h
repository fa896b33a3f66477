// Which user a loopback TCP peer runs as. Both ends of a loopback connection are sockets of this
// machine, so the kernel knows the peer's end and the user that owns it: the socket whose local
// address is our remote one and whose remote address is ours.
//
// The kernel is asked for that one socket (socket diagnostics over netlink, as `ss` asks), at a
// cost that does not grow with the machine's connections. Only where the kernel cannot answer for
// sockets (it finds not even ours) is its table of TCP sockets (/proc/net/tcp) read instead, whose
// length is every connection of the machine. A socket that its program has closed has lost its
// owner: in TIME_WAIT, or closing with no inode (an orphan), the kernel says uid 0, which is not
// believed (it would pass for root's); nor is a listening socket (another on the peer's port).
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <optional>
#include <string_view>

namespace vl::forms {

// The peer's user of the connected socket `fd`; nullopt when the peer's socket is not there (not
// connected, not on this machine, already gone).
std::optional<uid_t> LoopbackPeerUserId(int fd);

// What the kernel says of the TCP socket whose local end is `local` and remote end `remote`:
// found, with its state (TCP_ESTABLISHED ...) and user; not found; or the errno of a failure to
// ask. A kernel without socket diagnostics answers "not found" too (ENOENT) or fails.
struct SocketInKernel {
    bool found = false;
    unsigned state = 0;
    uid_t user = 0;
    unsigned long inode = 0;  // 0: no program holds the socket any more
    int error = 0;
};
SocketInKernel FindSocketInKernel(const sockaddr_in& local, const sockaddr_in& remote);

// The same over a table's text (the format of /proc/net/tcp), for the two ends' addresses.
std::optional<uid_t> PeerUserIdInTable(std::string_view table, const sockaddr_in& ours,
                                       const sockaddr_in& peer);

}  // namespace vl::forms
