// Which user a loopback TCP peer runs as. Both ends of a loopback connection are sockets of this
// machine, so the kernel knows the peer's end and the user that owns it: the socket whose local
// address is our remote one and whose remote address is ours.
//
// The kernel is asked for that one socket (socket diagnostics over netlink, as `ss` asks), at a
// cost that does not grow with the machine's connections. Only where the kernel cannot answer for
// sockets (no netlink socket can be made, as in some sandboxes, or it finds not even ours) are its
// tables of TCP sockets (/proc/net/tcp, and /proc/net/tcp6 for a peer not found there) read
// instead, whose length is every connection of the machine: while a PeerTableScope lives, each
// table is read once for all the lookups made in it. A socket that its program has closed has
// lost its owner: in TIME_WAIT, or closing with no inode (an orphan), the kernel says uid 0, which
// is not believed (it would pass for root's); nor is a listening socket (another on the peer's
// port).
//
// The peer may be an IPv6 socket connected to the mapped address ::ffff:127.0.0.1 (a dual-stack
// client): the kernel holds it as an IPv6 socket with mapped addresses, and it is looked up so.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl::win {

// The peer's user of the connected socket `fd`; nullopt when the peer's socket is not there (not
// connected, not on this machine, already gone).
std::optional<uid_t> LoopbackPeerUserId(int fd);

// While one lives on a thread, that thread's lookups read each table of TCP sockets at most once.
// A table holds the connections made before it was read: a scope serves the connections accepted
// before it was made (a listener makes one for the requests it has taken in a turn, so that they
// cost one read in all), and lookups for those alone. Scopes nest: the innermost one holds the
// tables.
class PeerTableScope {
public:
    PeerTableScope();
    ~PeerTableScope();
    PeerTableScope(const PeerTableScope&) = delete;
    PeerTableScope& operator=(const PeerTableScope&) = delete;

    // The table at `path` (read at the first call, null when it cannot be); with no scope on the
    // thread, read every time.
    static std::shared_ptr<const std::string> Table(const char* path);

private:
    struct Read {
        const char* path;
        std::shared_ptr<const std::string> text;
    };
    PeerTableScope* outer_;
    std::vector<Read> reads_;
};

// Whether a lookup of this process has had to read the tables (the kernel could not be asked).
bool PeerUsersFromTables();
// True once in a process: at the first call after one of its lookups had to read the tables (the
// kernel could not be asked), for the one log line that says so; false otherwise.
bool FirstLookupFromTable();

// What the kernel says of the TCP socket whose local end is `local` and remote end `remote`:
// found, with its state (TCP_ESTABLISHED ...) and user; not found; or the errno of a failure to
// ask. A kernel without socket diagnostics answers "not found" too (ENOENT) or fails. A peer's
// IPv6 socket with mapped addresses is found by the same question, and answered as such.
struct SocketInKernel {
    bool found = false;
    unsigned state = 0;
    uid_t user = 0;
    unsigned long inode = 0;  // 0: no program holds the socket any more
    int error = 0;
};
SocketInKernel FindSocketInKernel(const sockaddr_in& local, const sockaddr_in& remote);

// The same over a table's text (the format of /proc/net/tcp), for the two ends' addresses; with
// `mapped`, the format of /proc/net/tcp6, for the peer's IPv6 socket with mapped addresses.
enum class PeerFamily { IPv4, MappedIPv6 };
std::optional<uid_t> PeerUserIdInTable(std::string_view table, const sockaddr_in& ours,
                                       const sockaddr_in& peer,
                                       PeerFamily family = PeerFamily::IPv4);

}  // namespace vl::win
