// A preload for tests: the program runs as in a sandbox that refuses netlink sockets for the
// kernel's socket diagnostics (socket(AF_NETLINK, ..., NETLINK_SOCK_DIAG) fails with EACCES);
// every other socket is made as usual.
//
//     LD_PRELOAD=.../libvl_no_sock_diag.so program ...
#include <dlfcn.h>
#include <linux/netlink.h>
#include <sys/socket.h>

#include <cerrno>

extern "C" int socket(int domain, int type, int protocol) {
    using Socket = int (*)(int, int, int);
    static const auto next = reinterpret_cast<Socket>(::dlsym(RTLD_NEXT, "socket"));
    if (domain == AF_NETLINK && protocol == NETLINK_SOCK_DIAG) {
        errno = EACCES;
        return -1;
    }
    return next(domain, type, protocol);
}
