// A scripted HTTP server on a loopback address, for tests of what travels over HTTP: it records
// every request byte for byte and lets a handler answer however the test needs, well or badly
// (raw bytes, a missing header, a body cut short, a stall until the test lets it go).
//
//   auto server = HttpServer::Start("127.0.0.1", 0, [](const HttpExchange& in, HttpReply& out) {
//       out.Send(200, "hello");
//   });
//
// Each connection carries one request and runs its handler on a worker thread; the server
// closes the connection when the handler returns. A request with "Expect: 100-continue" gets
// its interim reply before the body is read, as an HTTP/1.1 server does.
//
// Whatever its peers do, a server holds a bounded number of threads and bytes (HttpServerLimits):
// at most `workers` connections are served at once, each by a worker thread that serves one after
// another; a connection accepted while every worker is busy waits in a queue of at most `queued`
// for at most `queueWait`, and one over either bound is answered "503 Service Unavailable" and
// closed. A request's head and body are bounded (431, 413) and must arrive within
// `requestWithin` (408). The requests kept for Exchanges are the newest `exchangesKept`.
//
// A server that stands in for a service of the user's run answers only what the user's own
// programs ask:
// - HttpPeers::OwnUser: another local user's connection is reset as it is accepted, before it is
//   queued or a byte read for it (the kernel tells the peer's user, platform/win/tcp_peer_user.h).
//   Any local program can reach a loopback address.
// - HttpHosts::ThisServer: a request whose Host line does not name this server ("address" on port
//   80, "address:port" as a browser writes it) is answered "421 Misdirected Request", and one
//   that carries an Origin line "403 Forbidden", both before its body is read and without
//   reaching the handler. A web page the user has open can make its requests reach loopback: by
//   pointing its own name at the address (its requests then name the page's host) or by
//   posting a form to the address itself (the browser then says which page sent it, Origin).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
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
// Which requests a server answers: any, or only those that name this server and come from no
// web page.
enum class HttpHosts { Any, ThisServer };

// What a server holds at most, whatever its peers do (see the header's comment). The queue's
// wait and the request's deadline are on the real clock: the peers are real sockets.
struct HttpServerLimits {
    int workers = 16;
    std::size_t queued = 64;
    std::chrono::milliseconds queueWait{10'000};
    std::chrono::milliseconds requestWithin{30'000};
    std::size_t headBytes = 64 * 1024;
    std::size_t bodyBytes = 16 * 1024 * 1024;
    std::size_t exchangesKept = 1024;
};

struct HttpServerOptions {
    HttpPeers peers = HttpPeers::Anyone;
    HttpHosts hosts = HttpHosts::Any;
    HttpServerLimits limits;
};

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
                                             HttpServerOptions options = {});
    ~HttpServer();  // releases stalls, closes every connection and waits for the workers
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    const std::string& address() const { return address_; }
    std::uint16_t port() const { return port_; }
    // "address" on port 80, else "address:port".
    std::string authority() const;

    // The requests received so far (the newest exchangesKept), in the order their heads arrived.
    std::vector<HttpExchange> Exchanges() const;
    // The connections refused so far: not answered by the handler, for whatever reason (another
    // user's, a bound, a request that does not name this server, ...).
    std::size_t Refused() const;
    // The worker threads started so far (at most `workers`; they live as long as the server).
    int Workers() const;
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
    using Clock = std::chrono::steady_clock;
    struct Waiting {
        win::UniqueFd socket;
        Clock::time_point until;  // answered 503 unless a worker takes it before
    };
    HttpServer(std::string address, win::UniqueFd listener, win::UniqueFd wake, std::uint16_t port,
               Handler handler, HttpServerOptions options);
    void Accept();
    // Whether the server answers the peer of `socket`, just accepted.
    bool Answers(int socket) const;
    // Queues an accepted connection for a worker (taking `socket`), starting one if none is
    // free; false, `socket` left to the caller, when the queue is full. Under mutex_.
    bool Queue(win::UniqueFd& socket);
    // Answers 503 to the queued connections whose wait is over; how long until the next one's
    // is, in milliseconds (-1: none waits). Under mutex_.
    int ExpireWaiting();
    void Work();
    void Serve(win::UniqueFd socket);
    // Why the server does not take the request whose head is `exchange`: the status it answers,
    // or 0 when it takes it.
    int Refusal(const HttpExchange& exchange) const;
    void Refuse(int socket, int status);
    void Stall();

    const std::string address_;
    win::UniqueFd listener_;
    win::UniqueFd wake_;  // an eventfd that ends the acceptor's wait
    const std::uint16_t port_;
    const Handler handler_;
    const HttpServerOptions options_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable work_;  // a connection queued, or the server stopping
    bool stopping_ = false;
    std::uint64_t releases_ = 0;
    int stalls_ = 0;
    std::size_t refused_ = 0;
    int idle_ = 0;                 // workers waiting for a connection
    std::vector<int> sockets_;     // the connections the workers serve now
    std::deque<Waiting> waiting_;  // accepted, for a worker to take; oldest first
    std::deque<HttpExchange> exchanges_;
    std::size_t exchangesSeen_ = 0;
    std::vector<std::thread> workers_;  // started by the acceptor only
    std::thread acceptor_;
};

// 127.a.b.c, derived from this process's id and never 127.0.0.1, so that a test can listen on
// a fixed port (80) without meeting another test process. Binding port 80 needs root.
std::string OwnLoopbackAddress();

}  // namespace vl::testing
