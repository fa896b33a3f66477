// libs: vl_win
// Which user a loopback TCP peer runs as (platform/win/tcp_peer_user.h), as the Firefox bridge
// asks for every connection it is offered: the kernel asked for the peer's one socket, timed side
// by side (bench/side_by_side.h) with reading and searching the kernel's whole table of TCP sockets
// (/proc/net/tcp), the way it used to be found. The argument is how many other loopback connections
// the machine holds: the kernel's answer costs the same however many there are, the table grows
// with them. Each side is one lookup of the same accepted connection.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "bench/side_by_side.h"
#include "platform/win/files.h"
#include "platform/win/tcp_peer_user.h"
#include "platform/win/unique_fd.h"

namespace {

using vl::win::UniqueFd;

// A listener on a loopback port of its own; 0 when none can be made.
UniqueFd Listener(sockaddr_in& address) {
    UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.get(), SOMAXCONN) != 0 ||
        ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    return listener;
}

UniqueFd Connect(const sockaddr_in& address) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    return fd;
}

// `count` loopback connections, both ends held: the machine's table of TCP sockets grows by twice
// as many rows.
std::vector<UniqueFd> HeldConnections(int count) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<UniqueFd> held;
    sockaddr_in address{};
    UniqueFd listener = Listener(address);
    for (int i = 0; i < count && listener; ++i) {
        UniqueFd client = Connect(address);
        UniqueFd server(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client || !server) break;
        held.push_back(std::move(client));
        held.push_back(std::move(server));
    }
    return held;
}

void BM_PeerUserOfOneConnection(benchmark::State& state) {
    const std::vector<UniqueFd> held = HeldConnections(static_cast<int>(state.range(0)));
    sockaddr_in address{};
    const UniqueFd listener = Listener(address);
    const UniqueFd peer = Connect(address);
    const UniqueFd accepted(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    sockaddr_in ours{}, theirs{};
    socklen_t length = sizeof ours;
    ::getsockname(accepted.get(), reinterpret_cast<sockaddr*>(&ours), &length);
    length = sizeof theirs;
    ::getpeername(accepted.get(), reinterpret_cast<sockaddr*>(&theirs), &length);
    if (!peer || !accepted || !vl::win::LoopbackPeerUserId(accepted.get())) {
        state.SkipWithError("no loopback connection whose peer the kernel knows");
        return;
    }
    vl::bench::SideBySide timing;
    for (auto _ : state)
        timing.Round([&] { benchmark::DoNotOptimize(vl::win::LoopbackPeerUserId(accepted.get())); },
                     [&] {
                         const auto table = vl::win::files::ReadHostFile("/proc/net/tcp");
                         benchmark::DoNotOptimize(
                             vl::win::PeerUserIdInTable(table.value_or(""), ours, theirs));
                     });
    timing.Report(state, vl::bench::Unit::Microseconds);
    state.counters["connections"] = static_cast<double>(held.size() / 2);
}
BENCHMARK(BM_PeerUserOfOneConnection)
    ->Arg(0)
    ->Arg(9000)
    ->Iterations(300)
    ->ComputeStatistics("min", vl::bench::Min);

}  // namespace

BENCHMARK_MAIN();
