// A scripted HTTP server on a loopback address, for tests of what travels over HTTP: it records
// every request byte for byte and lets a handler answer however the test needs, well or badly
// (raw bytes, a missing header, a body cut short, a stall until the test lets it go).
//
//   auto server = HttpServer::Start("127.0.0.1", 0, [](const HttpExchange& in, HttpReply& out) {
//       out.Send(200, "hello");
//   });
//
// Each connection carries one request and runs its handler on a thread of its own; the server
// closes the connection when the handler returns. A request with "Expect: 100-continue" gets
// its interim reply before the body is read, as an HTTP/1.1 server does.
//
// A server that stands in for a service of the user's run (HttpPeers::OwnUser) answers only
// processes of the user it runs as: another local user's connection is reset as it is accepted,
// before a thread is started or a byte read for it (the kernel tells the peer's user,
// platform/win/tcp_peer_user.h). Any local program can reach a loopback address.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/unique_fd.h"

namespace vl::testing {

// One request as the client sent it.
struct HttpExchange {
    std::string raw;  // the head and the body, exactly as received
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // in order, as written
    std::string body;
    std::optional<std::string> Header(std::string_view name) const;  // name without case
};

class HttpServer;

// Who a server answers: any process that reaches its address, or only the user's own.
enum class HttpPeers { Anyone, OwnUser };

// The handler's side of one connection.
class HttpReply {
public:
    // Raw bytes; false once the client has gone.
    bool Write(std::string_view bytes);
    // Raw bytes sent at once, without waiting to join later ones, and waited for (at most 10 s)
    // until the client's side has received them: a client that looks for data from then on sees
    // them. False once the client has gone.
    bool Deliver(std::string_view bytes);
    // A whole reply: status line, the given header lines, Content-Length (unless told not to),
    // a blank line and the body.
    bool Send(int status, std::string_view body, const std::vector<std::string>& headers = {},
              bool withLength = true);
    // Waits until the test releases the server's stalls or the server stops.
    void Stall();

private:
    friend class HttpServer;
    HttpReply(HttpServer& server, int socket) : server_(server), socket_(socket) {}
    HttpServer& server_;
    int socket_;
};

class HttpServer {
public:
    using Handler = std::function<void(const HttpExchange&, HttpReply&)>;

    // Listens on address:port (port 0: a free one); nullptr with `error` when that fails.
    static std::unique_ptr<HttpServer> Start(const std::string& address, std::uint16_t port,
                                             Handler handler, std::string* error = nullptr,
                                             HttpPeers peers = HttpPeers::Anyone);
    ~HttpServer();  // releases stalls, closes every connection and waits for the handlers
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    const std::string& address() const { return address_; }
    std::uint16_t port() const { return port_; }
    // "address" on port 80, else "address:port".
    std::string authority() const;

    // The requests received so far, in the order their heads arrived.
    std::vector<HttpExchange> Exchanges() const;
    // Lets every handler stalled now go on (later ones stall until the next release).
    void ReleaseStalls();
    // Waits until `count` handlers in all have stalled; at most 60 s, which only ends a wait for
    // a request that never comes, however slow a sanitized build on a busy machine.
    bool WaitForStalls(int count);
    // How many times handlers have stalled so far. A stall counts once its handler waits for the
    // next release, so a release made after seeing the count lets that stall go.
    int Stalls() const;
    // Waits until `count` requests in all have arrived whole; at most 60 s, as WaitForStalls.
    bool WaitForExchanges(std::size_t count);

private:
    friend class HttpReply;
    HttpServer(std::string address, win::UniqueFd listener, std::uint16_t port, Handler handler,
               HttpPeers peers);
    void Accept();
    // Whether the server answers the peer of `socket`, just accepted.
    bool Answers(int socket) const;
    void Serve(win::UniqueFd socket);
    void Stall();

    const std::string address_;
    win::UniqueFd listener_;
    const std::uint16_t port_;
    const Handler handler_;
    const HttpPeers peers_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::uint64_t releases_ = 0;
    int stalls_ = 0;
    std::vector<int> sockets_;
    std::vector<HttpExchange> exchanges_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// 127.a.b.c, derived from this process's id and never 127.0.0.1, so that a test can listen on
// a fixed port (80) without meeting another test process. Binding port 80 needs root.
std::string OwnLoopbackAddress();

}  // namespace vl::testing
