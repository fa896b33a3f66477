#include "platform/testing/http_server.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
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

bool ReadMore(int socket, std::string& into) {
    char buffer[4096];
    const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Reads one request; false when the client went away first.
bool ReadRequest(int socket, HttpExchange& exchange) {
    std::string data;
    std::size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
        if (!ReadMore(socket, data)) return false;
    const std::string head = data.substr(0, headEnd + 4);
    std::string_view lines(head);
    const auto lineEnd = lines.find("\r\n");
    const std::string_view requestLine = lines.substr(0, lineEnd);
    const auto firstBlank = requestLine.find(' ');
    const auto secondBlank = requestLine.find(' ', firstBlank + 1);
    exchange.method = std::string(requestLine.substr(0, firstBlank));
    exchange.target = std::string(requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1));
    lines.remove_prefix(lineEnd + 2);
    while (!lines.empty() && !lines.starts_with("\r\n")) {
        const auto end = lines.find("\r\n");
        const std::string_view line = lines.substr(0, end);
        if (const auto colon = line.find(':'); colon != std::string_view::npos)
            exchange.headers.emplace_back(std::string(line.substr(0, colon)),
                                          std::string(Trim(line.substr(colon + 1))));
        lines.remove_prefix(end + 2);
    }
    const auto continueHeader = exchange.Header("Expect");
    if (continueHeader && strcasecmp(continueHeader->c_str(), "100-continue") == 0) {
        constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        send(socket, kContinue.data(), kContinue.size(), MSG_NOSIGNAL);
    }
    const std::size_t length =
        std::strtoul(exchange.Header("Content-Length").value_or("0").c_str(), nullptr, 10);
    std::string body = data.substr(headEnd + 4);
    while (body.size() < length)
        if (!ReadMore(socket, body)) return false;
    exchange.body = body.substr(0, length);
    exchange.raw = head + exchange.body;
    return true;
}

const char* ReasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

std::optional<std::string> HttpExchange::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    return std::nullopt;
}

bool HttpReply::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool HttpReply::Deliver(std::string_view bytes) {
    const int on = 1;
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
        if (poll(&closed, 1, 0) > 0 && (closed.revents & (POLLRDHUP | POLLHUP | POLLERR)))
            return false;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::yield();
    }
}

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
                                              HttpPeers peers) {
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
        listen(listener.get(), 16) != 0)
        return fail("cannot listen on");
    socklen_t size = sizeof where;
    getsockname(listener.get(), reinterpret_cast<sockaddr*>(&where), &size);
    return std::unique_ptr<HttpServer>(new HttpServer(
        address, std::move(listener), ntohs(where.sin_port), std::move(handler), peers));
}

HttpServer::HttpServer(std::string address, win::UniqueFd listener, std::uint16_t port,
                       Handler handler, HttpPeers peers)
    : address_(std::move(address)),
      listener_(std::move(listener)),
      port_(port),
      handler_(std::move(handler)),
      peers_(peers),
      acceptor_([this] { Accept(); }) {}

HttpServer::~HttpServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const int socket : sockets_)
            shutdown(socket, SHUT_RDWR);
    }
    changed_.notify_all();
    shutdown(listener_.get(), SHUT_RDWR);
    acceptor_.join();
    listener_.reset();
    // Handlers have been woken; no new connection is taken any more.
    for (auto& connection : connections_)
        connection.join();
}

std::string HttpServer::authority() const {
    return port_ == 80 ? address_ : address_ + ":" + std::to_string(port_);
}

bool HttpServer::Answers(int socket) const {
    // A peer that has already gone has no user left to ask about: it is not answered either.
    return peers_ == HttpPeers::Anyone || win::LoopbackPeerUserId(socket) == ::getuid();
}

void HttpServer::Accept() {
    for (;;) {
        win::UniqueFd socket(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        const bool answered = !socket || Answers(socket.get());
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        if (!socket) continue;
        if (!answered) {
            // Reset as it closes: another user's flood holds neither a thread nor a descriptor.
            const linger reset{1, 0};
            setsockopt(socket.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            continue;
        }
        sockets_.push_back(socket.get());
        connections_.emplace_back(
            [this, socket = std::move(socket)]() mutable { Serve(std::move(socket)); });
    }
}

void HttpServer::Serve(win::UniqueFd socket) {
    HttpExchange exchange;
    if (ReadRequest(socket.get(), exchange)) {
        {
            std::lock_guard lock(mutex_);
            exchanges_.push_back(exchange);
        }
        changed_.notify_all();
        HttpReply reply(*this, socket.get());
        handler_(exchange, reply);
    }
    std::lock_guard lock(mutex_);
    sockets_.erase(std::find(sockets_.begin(), sockets_.end(), socket.get()));
    shutdown(socket.get(), SHUT_RDWR);
}

std::vector<HttpExchange> HttpServer::Exchanges() const {
    std::lock_guard lock(mutex_);
    return exchanges_;
}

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

bool HttpServer::WaitForStalls(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return stalls_ >= count; });
}

int HttpServer::Stalls() const {
    std::lock_guard lock(mutex_);
    return stalls_;
}

bool HttpServer::WaitForExchanges(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60),
                             [&] { return exchanges_.size() >= count; });
}

std::string OwnLoopbackAddress() {
    const auto pid = static_cast<unsigned>(getpid());
    return "127." + std::to_string(64 + ((pid >> 16) & 0x3F)) + "." +
           std::to_string((pid >> 8) & 0xFF) + "." + std::to_string(pid & 0xFF);
}

}  // namespace vl::testing
