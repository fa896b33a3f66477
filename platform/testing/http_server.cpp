/*
 * Serves HTTP/1.1 to tests over real sockets, one request to a connection. One thread accepts and
 * queues connections; worker threads, started as needed up to a limit, take them, read head and
 * body within one deadline, record the exchange and run the handler. What the rules or limits turn
 * away is answered with a bare status or reset, and counted. mutex_ guards the queue, the sockets
 * being served, the records and the counters; changed_ wakes tests and stalled handlers, work_
 * wakes workers. Destruction sets stopping_, wakes the threads and joins them, so it lasts until
 * running handlers return.
 */
#include "platform/testing/http_server.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/win/tcp_peer_user.h"

namespace vl::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Why a request could not be read: the client went, or the status that answers it.
enum class ReadEnd { Whole, ClientGone, TooSlow = 408, HeadTooLarge = 431, BodyTooLarge = 413 };

// Some more bytes of the request, waited for until `until`.
ReadEnd ReadMore(int socket, std::string& into, Clock::time_point until) {
    // Whole here means only that some bytes came; the callers decide whether they are enough. An
    // interrupted call or a poll that ran out goes round again, and the time left is computed
    // afresh.
    for (;;) {
        // Rounded up, so that 0.4 ms left is a wait of 1 ms and not an early TooSlow.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return ReadEnd::TooSlow;
        pollfd readable{.fd = socket, .events = POLLIN, .revents = 0};
        // The cap keeps the value within int; a longer wait is made of several polls.
        const int ready = poll(&readable, 1, int(std::min<long long>(left.count(), 60'000)));
        if (ready < 0 && errno != EINTR) return ReadEnd::ClientGone;
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return ReadEnd::ClientGone;
        into.append(buffer, static_cast<std::size_t>(n));
        return ReadEnd::Whole;
    }
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Reads one request's head into `exchange` (its method, target and headers), the bytes read past
// it into `rest`; at most `limit` bytes of head, all before `until`.
ReadEnd ReadHead(int socket, HttpExchange& exchange, std::string& rest, std::size_t limit,
                 Clock::time_point until) {
    std::string data;
    std::size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        // Checked before each further read, so `data` outgrows the limit by one buffer at most.
        // The check after the loop catches a head whose end arrived in the very read that passed
        // the limit.
        if (data.size() > limit) return ReadEnd::HeadTooLarge;
        if (const ReadEnd end = ReadMore(socket, data, until); end != ReadEnd::Whole) return end;
    }
    if (headEnd + 4 > limit) return ReadEnd::HeadTooLarge;
    const std::string head = data.substr(0, headEnd + 4);
    std::string_view lines(head);
    const auto lineEnd = lines.find("\r\n");
    const std::string_view requestLine = lines.substr(0, lineEnd);
    const auto firstBlank = requestLine.find(' ');
    const auto secondBlank = requestLine.find(' ', firstBlank + 1);
    exchange.method = std::string(requestLine.substr(0, firstBlank));
    // For "GET /a HTTP/1.1" the blanks are at 3 and 6, so the target is the 2 characters from 4.
    exchange.target = std::string(requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1));
    lines.remove_prefix(lineEnd + 2);
    // The head ends with an empty line, so each search for a line end succeeds and the loop stops
    // there. A line without a colon is left out of the headers but stays in `raw`.
    while (!lines.empty() && !lines.starts_with("\r\n")) {
        const auto end = lines.find("\r\n");
        const std::string_view line = lines.substr(0, end);
        if (const auto colon = line.find(':'); colon != std::string_view::npos)
            exchange.headers.emplace_back(std::string(line.substr(0, colon)),
                                          std::string(Trim(line.substr(colon + 1))));
        lines.remove_prefix(end + 2);
    }
    exchange.raw = head;
    rest = data.substr(headEnd + 4);
    return ReadEnd::Whole;
}

// Reads the body of the request whose head is in `exchange`, `rest` its first bytes; at most
// `limit` bytes, all before `until`.
ReadEnd ReadBody(int socket, HttpExchange& exchange, std::string rest, std::size_t limit,
                 Clock::time_point until) {
    const auto continueHeader = exchange.Header("Expect");
    // Without a Content-Length the body is empty; a chunked body is not decoded.
    const std::size_t length =
        std::strtoull(exchange.Header("Content-Length").value_or("0").c_str(), nullptr, 10);
    // Refused before the 100 Continue, so a client that waits for it never sends a body that is
    // too large.
    if (length > limit) return ReadEnd::BodyTooLarge;
    if (continueHeader && strcasecmp(continueHeader->c_str(), "100-continue") == 0) {
        constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        send(socket, kContinue.data(), kContinue.size(), MSG_NOSIGNAL);
    }
    while (rest.size() < length)
        if (const ReadEnd end = ReadMore(socket, rest, until); end != ReadEnd::Whole) return end;
    // Bytes beyond the stated length are dropped, as the connection carries no second request.
    exchange.body = rest.substr(0, length);
    exchange.raw += exchange.body;
    return ReadEnd::Whole;
}

// A handler may send a status that is not listed; its reason is then the plain word, since clients
// go by the number.
const char* ReasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 403:
            return "Forbidden";
        case 408:
            return "Request Timeout";
        case 413:
            return "Content Too Large";
        case 421:
            return "Misdirected Request";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// A reply of `status` alone, which never waits: what the socket's buffer does not take is not
// sent.
void SendRefusal(int socket, int status) {
    const std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) +
                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    send(socket, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

// Names match without regard to case; of repeated headers the first one counts.
std::optional<std::string> HttpExchange::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    return std::nullopt;
}

bool HttpReply::Write(std::string_view bytes) {
    // send may take only part of the bytes, so the view shrinks by what was taken until nothing is
    // left. MSG_NOSIGNAL turns a vanished peer into a false result where SIGPIPE would end the
    // test program.
    while (!bytes.empty()) {
        const ssize_t n = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool HttpReply::Deliver(std::string_view bytes) {
    const int on = 1;
    // Without this a small last segment could be held back until earlier ones are acknowledged.
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (!Write(bytes)) return false;
    // The bytes have been received once nothing written is waiting for the peer's
    // acknowledgement; on loopback that is a matter of microseconds.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        int queued = 0;
        if (ioctl(socket_, SIOCOUTQ, &queued) != 0) return false;
        if (queued == 0) return true;
        // A client that has closed its end never takes them.
        pollfd closed{.fd = socket_, .events = POLLRDHUP, .revents = 0};
        // A timeout of 0 only looks at the state, so the loop keeps checking the queue until one
        // of its ends is reached.
        if (poll(&closed, 1, 0) > 0 && (closed.revents & (POLLRDHUP | POLLHUP | POLLERR)))
            return false;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::yield();
    }
}

// `headers` are whole lines without their line end. Without a length, the client learns where the
// body ends from the connection's close.
bool HttpReply::Send(int status, std::string_view body, const std::vector<std::string>& headers,
                     bool withLength) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\n";
    for (const auto& line : headers)
        head += line + "\r\n";
    if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return Write(head) && Write(body);
}

void HttpReply::Stall() {
    server_.Stall();
}

std::unique_ptr<HttpServer> HttpServer::Start(const std::string& address, std::uint16_t port,
                                              Handler handler, std::string* error,
                                              HttpServerOptions options) {
    const auto fail = [&](const char* what) -> std::unique_ptr<HttpServer> {
        if (error)
            *error = std::string(what) + " " + address + ":" + std::to_string(port) + ": " +
                     std::strerror(errno);
        return nullptr;
    };
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) return fail("bad address");
    win::UniqueFd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener) return fail("socket");
    const int on = 1;
    setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(listener.get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        listen(listener.get(), 64) != 0)
        return fail("cannot listen on");
    win::UniqueFd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake) return fail("eventfd for");
    socklen_t size = sizeof where;
    // With port 0 the kernel picks a free port at bind; reading it back gives port_ the real one.
    getsockname(listener.get(), reinterpret_cast<sockaddr*>(&where), &size);
    return std::unique_ptr<HttpServer>(new HttpServer(address, std::move(listener), std::move(wake),
                                                      ntohs(where.sin_port), std::move(handler),
                                                      std::move(options)));
}

// The accepting thread starts while the members are still being initialised, in the order of their
// declaration, so whatever Accept uses must be declared before acceptor_.
HttpServer::HttpServer(std::string address, win::UniqueFd listener, win::UniqueFd wake,
                       std::uint16_t port, Handler handler, HttpServerOptions options)
    : address_(std::move(address)),
      listener_(std::move(listener)),
      wake_(std::move(wake)),
      port_(port),
      handler_(std::move(handler)),
      options_(std::move(options)),
      acceptor_([this] { Accept(); }) {}

HttpServer::~HttpServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Shutting the sockets down ends reads and writes that workers are blocked in; the
        // connections still queued are closed unanswered by the clear.
        for (const int socket : sockets_)
            shutdown(socket, SHUT_RDWR);
        waiting_.clear();
    }
    changed_.notify_all();
    work_.notify_all();
    const std::uint64_t one = 1;
    // Nothing reads the eventfd, so it stays readable: even an acceptor that checked stopping_
    // just before it was set returns from its next poll at once.
    [[maybe_unused]] const ssize_t woken = write(wake_.get(), &one, sizeof one);
    // Joined before the workers because only this thread adds to workers_; afterwards the loop
    // below can walk the list without the lock.
    acceptor_.join();
    listener_.reset();
    // Workers have been woken; no new one is started any more.
    for (auto& worker : workers_)
        worker.join();
}

// Port 80 is the default of http and is left out, as clients leave it out of Host.
std::string HttpServer::authority() const {
    return port_ == 80 ? address_ : address_ + ":" + std::to_string(port_);
}

bool HttpServer::Answers(int socket) const {
    // A peer that has already gone has no user left to ask about: it is not answered either.
    return options_.peers == HttpPeers::Anyone || win::LoopbackPeerUserId(socket) == ::getuid();
}

void HttpServer::Refuse(int socket, int status) {
    {
        // Counted before the peer can see it, so that a peer that has its answer finds it counted.
        std::lock_guard lock(mutex_);
        ++refused_;
    }
    SendRefusal(socket, status);
}

void HttpServer::Accept() {
    pollfd watched[2] = {{.fd = listener_.get(), .events = POLLIN, .revents = 0},
                         {.fd = wake_.get(), .events = POLLIN, .revents = 0}};
    for (;;) {
        int wait = -1;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            // The poll lasts no longer than the oldest queued connection may wait, so expiry needs
            // no thread of its own; -1 waits without end when the queue is empty.
            wait = ExpireWaiting();
        }
        if (poll(watched, 2, wait) <= 0 || !(watched[0].revents & POLLIN)) continue;
        win::UniqueFd socket(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!socket) continue;
        if (!Answers(socket.get())) {
            // Reset as it closes: another user's flood holds neither a thread nor a descriptor.
            const linger reset{1, 0};
            setsockopt(socket.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            // Declared after `socket`, so it is released before the socket closes, and the count
            // is raised before the peer sees the reset.
            std::lock_guard lock(mutex_);
            ++refused_;
            continue;
        }
        std::unique_lock lock(mutex_);
        if (stopping_) return;
        // Queue takes the socket over only when it returns true; otherwise it is still here for
        // the 503. The lock is let go first because Refuse takes mutex_ itself.
        if (Queue(socket)) continue;
        lock.unlock();
        Refuse(socket.get(), 503);
    }
}

// Call with mutex_ held.
bool HttpServer::Queue(win::UniqueFd& socket) {
    if (waiting_.size() >= options_.limits.queued) return false;
    waiting_.push_back({std::move(socket), Clock::now() + options_.limits.queueWait});
    // With no idle worker and one connection waiting, 0 < 1 starts a worker and idle_ becomes 1.
    // If a second comes before the first is taken, 1 < 2 starts another. At the limit the
    // connection just waits for a worker to finish.
    if (std::size_t(idle_) < waiting_.size() && int(workers_.size()) < options_.limits.workers) {
        ++idle_;  // counted at once, so that the next connection does not start another for it
        workers_.emplace_back([this] { Work(); });
    }
    // A worker that has only just started needs no notice: it looks at the queue before it sleeps.
    work_.notify_one();
    return true;
}

// Call with mutex_ held. Each connection gets the same waiting time as it is queued, so the front
// one always expires first and the loop can stop at the first that has time left.
int HttpServer::ExpireWaiting() {
    const auto now = Clock::now();
    while (!waiting_.empty() && waiting_.front().until <= now) {
        // Sent under the lock, which is possible because SendRefusal never waits and, unlike
        // Refuse, does not lock.
        SendRefusal(waiting_.front().socket.get(), 503);
        waiting_.pop_front();
        ++refused_;
    }
    if (waiting_.empty()) return -1;
    // Rounded up, as a wait cut to 0 ms would make Accept spin until the deadline.
    return int(std::chrono::ceil<std::chrono::milliseconds>(waiting_.front().until - now).count());
}

void HttpServer::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Counted idle from its start (Queue) and after each connection.
        work_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        --idle_;
        win::UniqueFd socket = std::move(waiting_.front().socket);
        waiting_.pop_front();
        // Moved from the queue to sockets_ under one hold of the lock, so the destructor finds the
        // connection in one or the other and no worker stays blocked on it.
        sockets_.push_back(socket.get());
        lock.unlock();
        Serve(std::move(socket));
        lock.lock();
        ++idle_;
    }
}

// Gives the status to refuse with, or 0 to go on. Unless any host is allowed, Host must be exactly
// the address with its port, or the bare address on port 80: on port 8080, "localhost:8080" gets
// 421. A request with an Origin header, whatever its value, gets 403.
int HttpServer::Refusal(const HttpExchange& exchange) const {
    if (options_.hosts == HttpHosts::Any) return 0;
    const auto host = exchange.Header("Host");
    const std::string withPort = address_ + ":" + std::to_string(port_);
    if (!host || (*host != withPort && !(port_ == 80 && *host == address_))) return 421;
    if (exchange.Header("Origin")) return 403;
    return 0;
}

void HttpServer::Serve(win::UniqueFd socket) {
    // One deadline for head and body together, so a client that sends a byte now and then cannot
    // extend it.
    const auto until = Clock::now() + options_.limits.requestWithin;
    HttpExchange exchange;
    std::string rest;
    ReadEnd end = ReadHead(socket.get(), exchange, rest, options_.limits.headBytes, until);
    // Judged on the head alone, so a refused request is answered without waiting for its body.
    int refusal = end == ReadEnd::Whole ? Refusal(exchange) : 0;
    if (end == ReadEnd::Whole && refusal == 0)
        end = ReadBody(socket.get(), exchange, std::move(rest), options_.limits.bodyBytes, until);
    // The other ReadEnd values are the statuses themselves: TooSlow becomes 408. A client that has
    // gone gets no answer and is not counted as refused.
    if (end != ReadEnd::Whole && end != ReadEnd::ClientGone) refusal = int(end);
    if (refusal != 0) {
        Refuse(socket.get(), refusal);
    } else if (end == ReadEnd::Whole) {
        {
            std::lock_guard lock(mutex_);
            // Recorded before the handler runs, so a test may see the exchange while its reply is
            // still being made.
            exchanges_.push_back(exchange);
            ++exchangesSeen_;
            if (exchanges_.size() > options_.limits.exchangesKept) exchanges_.pop_front();
        }
        changed_.notify_all();
        HttpReply reply(*this, socket.get());
        // Called without the lock, since a handler may call Stall, which takes it. Several workers
        // can be in the handler at once, so state it shares needs its own guard.
        handler_(exchange, reply);
    }
    std::lock_guard lock(mutex_);
    // Removed before the descriptor closes: its number may be reused at once, and the destructor
    // would then shut down a stranger's socket.
    sockets_.erase(std::find(sockets_.begin(), sockets_.end(), socket.get()));
    shutdown(socket.get(), SHUT_RDWR);
}

std::vector<HttpExchange> HttpServer::Exchanges() const {
    std::lock_guard lock(mutex_);
    return {exchanges_.begin(), exchanges_.end()};
}

std::size_t HttpServer::Refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

int HttpServer::Workers() const {
    std::lock_guard lock(mutex_);
    return int(workers_.size());
}

// Waits for a release that comes after its own start. With releases_ at 0, two stalled handlers
// both go on when it becomes 1; a third that stalls afterwards notes 1 and waits for 2.
// Destruction ends the wait too.
void HttpServer::Stall() {
    std::unique_lock lock(mutex_);
    ++stalls_;
    const std::uint64_t releases = releases_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return releases_ != releases || stopping_; });
}

void HttpServer::ReleaseStalls() {
    {
        std::lock_guard lock(mutex_);
        ++releases_;
    }
    changed_.notify_all();
}

// stalls_ never goes down, so `count` is the total since the start: after one stall has been
// released, waiting for the next takes 2. False after 60 seconds.
bool HttpServer::WaitForStalls(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return stalls_ >= count; });
}

int HttpServer::Stalls() const {
    std::lock_guard lock(mutex_);
    return stalls_;
}

// Counts exchangesSeen_ and not the records kept: with 2 kept, 5 requests satisfy a count of 5
// although Exchanges returns the last 2.
bool HttpServer::WaitForExchanges(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60),
                             [&] { return exchangesSeen_ >= count; });
}

// Gives test programs running side by side addresses of their own, so they can use the same port.
// Pid 4321 is 16 * 256 + 225, which makes the last three parts 64, 16 and 225. The 6 + 8 + 8 bits
// used hold every pid below 4194304, Linux's upper bound.
std::string OwnLoopbackAddress() {
    const auto pid = static_cast<unsigned>(getpid());
    return "127." + std::to_string(64 + ((pid >> 16) & 0x3F)) + "." +
           std::to_string((pid >> 8) & 0xFF) + "." + std::to_string(pid & 0xFF);
}

}  // namespace vl::testing
