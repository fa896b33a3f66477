#include "platform/forms/winsock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <utility>
#include <vector>

#include "platform/base/text.h"
#include "platform/forms/form.h"
#include "platform/vb/error.h"
#include "platform/win/message_queue.h"
#include "platform/win/tcp_peer_user.h"

namespace vl::forms {

namespace {

constexpr std::uint32_t kWatchConnected = EPOLLIN | EPOLLRDHUP;

// Requests that ConnectionRequest is offering on this thread (accepted by the system, waiting for
// a control's Accept), by their id, the descriptor's number.
thread_local std::map<long, win::UniqueFd> tPendingRequests;

[[noreturn]] void RaiseSocketError(std::int32_t number) {
    vb::Raise(number, u"Winsock", WinsockErrorText(number));
}

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int SocketErrorOf(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

}  // namespace

std::int32_t WinsockErrorOf(int errnoValue) {
    static constexpr std::array<std::pair<int, std::int32_t>, 16> kMap{{
        {EACCES, kSckAccessDenied},
        {EINVAL, kSckInvalidArgument},
        {EMFILE, kSckTooManySockets},
        {ENFILE, kSckTooManySockets},
        {EADDRINUSE, kSckAddressInUse},
        {EADDRNOTAVAIL, kSckAddressNotAvailable},
        {ENETDOWN, kSckNetworkSubsystemFailed},
        {ENETUNREACH, kSckNetworkUnreachable},
        {ECONNABORTED, kSckConnectAborted},
        {ECONNRESET, kSckConnectionReset},
        {EPIPE, kSckConnectionReset},
        {ENOBUFS, kSckNoBufferSpace},
        {ENOTCONN, kSckNotConnected},
        {ETIMEDOUT, kSckTimedOut},
        {ECONNREFUSED, kSckConnectionRefused},
        {EHOSTUNREACH, kSckHostUnreachable},
    }};
    for (const auto& [from, to] : kMap)
        if (from == errnoValue) return to;
    return kSckNetworkSubsystemFailed;
}

std::u16string WinsockErrorText(std::int32_t number) {
    switch (number) {
        case kSckAccessDenied:
            return u"Permission denied";
        case kSckInvalidArgument:
            return u"Invalid argument";
        case kSckTooManySockets:
            return u"Too many open sockets";
        case kSckAddressInUse:
            return u"Address in use";
        case kSckAddressNotAvailable:
            return u"Address not available from the local machine";
        case kSckNetworkSubsystemFailed:
            return u"Network subsystem failed";
        case kSckNetworkUnreachable:
            return u"Network cannot be reached from this host";
        case kSckConnectAborted:
            return u"Connection aborted by the local system";
        case kSckConnectionReset:
            return u"Connection reset by the remote side";
        case kSckNoBufferSpace:
            return u"No buffer space is available";
        case kSckNotConnected:
            return u"Socket is not connected";
        case kSckTimedOut:
            return u"Attempt to connect timed out";
        case kSckConnectionRefused:
            return u"Connection is forcefully rejected";
        case kSckHostUnreachable:
            return u"Host cannot be reached";
        case kSckHostNotFound:
            return u"Authoritative answer: host not found";
        case kSckBadState:
            return u"Wrong protocol or connection state for the requested transaction or request";
        case kSckInvalidOp:
            return u"Invalid operation at current state";
        default:
            return vb::DescriptionOf(number);
    }
}

Winsock::Winsock(const ControlSite& site)
    : Control(site, ControlKind::Winsock), self_(std::make_shared<Winsock*>(this)) {}

Winsock::Winsock(const Winsock& model)
    : Control(model),
      ConnectionRequest(model.ConnectionRequest),
      DataArrival(model.DataArrival),
      ConnectEvent(model.ConnectEvent),
      CloseEvent(model.CloseEvent),
      Error(model.Error),
      localPort_(model.localPort_),
      remotePort_(model.remotePort_),
      remoteHost_(model.remoteHost_),
      self_(std::make_shared<Winsock*>(this)) {}

std::unique_ptr<Control> Winsock::MakeSibling() const {
    return std::unique_ptr<Winsock>(new Winsock(*this));
}

Winsock::~Winsock() {
    Close();
}

void Winsock::LocalPort(int port) {
    if (port < 0 || port > 65535) vb::Raise(vb::kInvalidPropertyValue);
    localPort_ = port;
}

void Winsock::RemotePort(int port) {
    if (port < 0 || port > 65535) vb::Raise(vb::kInvalidPropertyValue);
    remotePort_ = port;
}

std::u16string Winsock::RemoteHostIP() const {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (!socket_ || ::getpeername(fd(), reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return text::FromAnsi(text);
}

long Winsock::BytesReceived() const {
    int waiting = 0;
    if (!socket_ || ::ioctl(fd(), FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

std::optional<uid_t> Winsock::RemoteUserId() const {
    if (!socket_ || state_ != kSckConnected) return std::nullopt;
    return win::LoopbackPeerUserId(fd());
}

std::optional<uid_t> Winsock::RequestUserId(long requestID) const {
    const auto pending = tPendingRequests.find(requestID);
    if (pending == tPendingRequests.end()) return std::nullopt;
    // A peer that has closed its end having sent nothing has left no owner to ask about (its
    // socket is an orphan, if anything): a flood of connections opened and closed at once costs
    // one look each.
    char byte;
    if (::recv(pending->second.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) return std::nullopt;
    return win::LoopbackPeerUserId(pending->second.get());
}

void Winsock::Listen() {
    if (state_ != kSckClosed) RaiseSocketError(kSckInvalidOp);
    win::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket) RaiseSocketError(WinsockErrorOf(errno));
    // A port whose earlier connections linger in TIME_WAIT may be listened on again; a port
    // another socket listens on stays refused (EADDRINUSE).
    const int on = 1;
    ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = LoopbackAddress(localPort_);
    if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.get(), SOMAXCONN) != 0)
        RaiseSocketError(WinsockErrorOf(errno));
    socklen_t length = sizeof address;
    if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) == 0)
        localPort_ = ntohs(address.sin_port);
    Adopt(std::move(socket), kSckListening, EPOLLIN);
}

void Winsock::Accept(long requestID) {
    const auto pending = tPendingRequests.find(requestID);
    if (state_ != kSckClosed || pending == tPendingRequests.end()) RaiseSocketError(kSckInvalidOp);
    win::UniqueFd socket = std::move(pending->second);
    tPendingRequests.erase(pending);
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(socket.get(), reinterpret_cast<sockaddr*>(&peer), &length) == 0)
        remotePort_ = ntohs(peer.sin_port);
    Adopt(std::move(socket), kSckConnected, kWatchConnected);
}

void Winsock::Connect() {
    Connect(remoteHost_, remotePort_);
}

void Winsock::Connect(std::u16string_view host, int port) {
    if (state_ != kSckClosed) RaiseSocketError(kSckInvalidOp);
    if (port < 0 || port > 65535) vb::Raise(vb::kInvalidPropertyValue);
    remoteHost_ = host;
    remotePort_ = port;
    sockaddr_in address = LoopbackAddress(port);
    const std::string name = text::ToAnsi(host);
    if (!text::EqualsNoCaseAnsi(name, "localhost") &&
        ::inet_pton(AF_INET, name.c_str(), &address.sin_addr) != 1)
        RaiseSocketError(kSckHostNotFound);
    win::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket) RaiseSocketError(WinsockErrorOf(errno));
    if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        // Reported as the Error event, as a connect that fails later is.
        const int error = errno;
        socket.reset();
        state_ = kSckConnecting;
        win::PostClosure(win::CurrentThreadId(), [self = std::weak_ptr(self_), error] {
            if (const auto alive = self.lock())
                if ((*alive)->state_ == kSckConnecting && !(*alive)->socket_) (*alive)->Fail(error);
        });
        return;
    }
    // Ready for writing once the connect is done, whichever way it went.
    Adopt(std::move(socket), kSckConnecting, EPOLLOUT);
}

void Winsock::Close() {
    ForgetQueue();
    if (registration_ != 0) win::ForgetDescriptor(registration_, fd());
    registration_ = 0;
    if (socket_) {
        // Lingering would hold this thread in close() until a slow peer took the rest; without
        // it the system still sends the rest, in the background.
        const linger background{0, 0};
        ::setsockopt(fd(), SOL_SOCKET, SO_LINGER, &background, sizeof background);
    }
    socket_.reset();
    state_ = kSckClosed;
    readPending_ = false;
}

void Winsock::SendData(std::u16string_view text) {
    if (state_ != kSckConnected) RaiseSocketError(kSckBadState);
    const std::string bytes = text::ToAnsi(text);
    std::size_t sent = 0;
    // Behind queued bytes, in order; else straight to the socket as far as it takes them.
    while (outgoing_.empty() && sent < bytes.size()) {
        const ssize_t n = ::send(fd(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        RaiseSocketError(WinsockErrorOf(errno));
    }
    if (sent == bytes.size()) return;
    const std::size_t rest = bytes.size() - sent;
    if (outgoing_.size() + rest > kSendQueueLimit) {
        Drop();
        RaiseSocketError(kSckNoBufferSpace);
    }
    const bool wasEmpty = outgoing_.empty();
    outgoing_.append(bytes, sent, rest);
    if (!wasEmpty) return;
    StartStallTimer();
    ArmConnected();
}

void Winsock::StartStallTimer() {
    // Set again, the timer starts afresh: it ends only a stretch in which the peer took nothing.
    stallTimer_ =
        win::SetTimer(0, stallTimer_, static_cast<std::uint32_t>(kSendStallLimit.count()),
                      [self = std::weak_ptr(self_)](win::HWND, win::UINT_PTR, std::uint32_t) {
                          if (const auto alive = self.lock()) (*alive)->OnSendStalled();
                      });
}

bool Winsock::Flush() {
    std::size_t taken = 0;
    while (taken < outgoing_.size()) {
        const ssize_t n =
            ::send(fd(), outgoing_.data() + taken, outgoing_.size() - taken, MSG_NOSIGNAL);
        if (n >= 0) {
            taken += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        const int error = errno;
        ForgetQueue();
        Fail(error);
        return false;
    }
    outgoing_.erase(0, taken);
    if (outgoing_.empty()) {
        ForgetQueue();
    } else if (taken > 0) {
        StartStallTimer();
    }
    return true;
}

void Winsock::OnSendStalled() {
    if (state_ != kSckConnected || outgoing_.empty()) return ForgetQueue();
    Drop();
    Form::EventScope scope(form_);
    RaiseFromLoop(u"Error", Error, std::int32_t{kSckConnectAborted},
                  WinsockErrorText(kSckConnectAborted));
}

void Winsock::Drop() {
    if (socket_) {
        const linger reset{1, 0};  // the peer is told at once that nothing more comes
        ::setsockopt(fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    ForgetQueue();
    if (registration_ != 0) win::ForgetDescriptor(registration_, fd());
    registration_ = 0;
    socket_.reset();
    state_ = kSckError;
    readPending_ = false;
}

void Winsock::ForgetQueue() {
    outgoing_.clear();
    outgoing_.shrink_to_fit();
    if (stallTimer_ != 0) win::KillTimer(0, stallTimer_);
    stallTimer_ = 0;
}

std::u16string Winsock::GetData(std::size_t maxLength) {
    if (!socket_ || (state_ != kSckConnected && state_ != kSckClosing))
        RaiseSocketError(kSckBadState);
    // What waits now and no more: a peer that never pauses would otherwise keep the read going
    // (and growing) for as long as it sends. The rest is reported again.
    std::string bytes(std::min(static_cast<std::size_t>(BytesReceived()), maxLength), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::recv(fd(), bytes.data() + got, bytes.size() - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // nothing more now, the peer's end, or an error the watcher reports
    }
    bytes.resize(got);
    readPending_ = false;
    if (state_ == kSckConnected) ArmConnected();
    return text::FromAnsi(bytes);
}

int Winsock::SetNoDelay(bool on) {
    const int value = on ? 1 : 0;
    if (::setsockopt(fd(), IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) != 0)
        return !socket_ ? kSckNotConnected : WinsockErrorOf(errno);
    return 0;
}

int Winsock::SetLinger(bool on, int seconds) {
    const linger value{on ? 1 : 0, seconds};
    if (::setsockopt(fd(), SOL_SOCKET, SO_LINGER, &value, sizeof value) != 0)
        return !socket_ ? kSckNotConnected : WinsockErrorOf(errno);
    return 0;
}

void Winsock::Adopt(win::UniqueFd socket, int state, std::uint32_t watch) {
    const auto watched = win::WatchDescriptor(
        socket.get(), watch,
        [self = std::weak_ptr(self_)](std::uint64_t registration, std::uint32_t events) {
            if (const auto alive = self.lock()) (*alive)->Ready(registration, events);
        });
    // A socket nobody watches would never raise an event: the control stays closed.
    if (!watched) RaiseSocketError(WinsockErrorOf(watched.error()));
    socket_ = std::move(socket);
    state_ = state;
    readPending_ = false;
    registration_ = *watched;
}

void Winsock::Arm(std::uint32_t watch) {
    if (registration_ == 0) return;
    if (const int error = win::ArmDescriptor(registration_, fd(), watch); error != 0) Fail(error);
}

void Winsock::ArmConnected() {
    std::uint32_t watch = 0;
    if (!readPending_) watch |= kWatchConnected;
    if (!outgoing_.empty()) watch |= EPOLLOUT;
    // Nothing to wait for: left unarmed (a hang-up would otherwise be reported over and over).
    if (watch != 0) Arm(watch);
}

void Winsock::Fail(int errnoValue) {
    ForgetQueue();
    state_ = kSckError;
    const std::int32_t number = WinsockErrorOf(errnoValue);
    Form::EventScope scope(form_);
    RaiseFromLoop(u"Error", Error, number, WinsockErrorText(number));
}

void Winsock::Ready(std::uint64_t registration, std::uint32_t events) {
    if (registration != registration_) return;  // closed (and perhaps opened again) meanwhile
    switch (state_) {
        case kSckListening:
            OnListenerReady();
            break;
        case kSckConnecting:
            OnConnectDone();
            break;
        case kSckConnected:
            // Room to write (or an error the send reports) for what waits, then what came in.
            if (!outgoing_.empty() && !Flush()) break;
            if (readPending_ || !(events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)))
                ArmConnected();
            else
                OnReadable();
            break;
        default:
            break;
    }
}

void Winsock::OnListenerReady() {
    const std::uint64_t registration = registration_;
    // The requests behind the first are signalled while the handlers run, so that a handler that
    // pumps (a greeting that waits on its answer) lets them be taken, or refused, meanwhile
    // instead of only once its wait is over.
    Arm(EPOLLIN);
    const auto take = [this]() -> long {
        win::UniqueFd accepted(::accept4(fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!accepted) return -1;
        const long requestID = accepted.get();
        tPendingRequests.emplace(requestID, std::move(accepted));
        return requestID;
    };
    const auto offer = [&](long requestID) {
        if (registration_ == registration) {  // else closed by a handler: refused
            Form::EventScope scope(form_);
            RaiseFromLoop(u"ConnectionRequest", ConnectionRequest, requestID);
        }
        // Not taken by any control: the connection is reset. A refused flood so costs one packet
        // a request, and leaves no closing connections behind.
        if (const auto left = tPendingRequests.find(requestID); left != tPendingRequests.end()) {
            const linger reset{1, 0};
            ::setsockopt(left->second.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            tPendingRequests.erase(left);
        }
    };
    // The requests waiting now, a bounded number a turn: a flood of them is taken quickly (most
    // are refused at once) without holding the thread's other work off.
    if (!win::PeerUsersFromTables()) {
        for (int taken = 0; taken < kRequestsPerTurn && registration_ == registration; ++taken) {
            const long requestID = take();
            if (requestID < 0) break;
            offer(requestID);
        }
    } else {
        // The peers' users come from the kernel's tables of TCP sockets, whose every read costs
        // as much as the machine has connections: the turn's requests are all taken first, so
        // that one read of the tables, made after them, serves them all. (A handler that pumps
        // then lets in only the requests that came after its turn's.)
        std::vector<long> requests;
        for (long requestID;
             static_cast<int>(requests.size()) < kRequestsPerTurn && (requestID = take()) >= 0;)
            requests.push_back(requestID);
        const win::PeerTableScope tables;
        for (const long requestID : requests)
            offer(requestID);
    }
    if (registration_ == registration) Arm(EPOLLIN);
}

void Winsock::OnConnectDone() {
    if (const int error = SocketErrorOf(fd()); error != 0) return Fail(error);
    state_ = kSckConnected;
    ArmConnected();
    Form::EventScope scope(form_);
    RaiseFromLoop(u"Connect", ConnectEvent);
}

void Winsock::OnReadable() {
    if (const long waiting = BytesReceived(); waiting > 0) {
        // Watched for data again once GetData has read (as the language's control raises it
        // again only after a read); for room to write meanwhile.
        readPending_ = true;
        ArmConnected();
        Form::EventScope scope(form_);
        RaiseFromLoop(u"DataArrival", DataArrival, waiting);
        return;
    }
    char byte;
    const ssize_t n = ::recv(fd(), &byte, 1, MSG_PEEK);
    if (n == 0) {
        state_ = kSckClosing;
        ForgetQueue();  // nobody reads it any more
        Form::EventScope scope(form_);
        RaiseFromLoop(u"Close", CloseEvent);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        ArmConnected();
    } else if (n < 0) {
        Fail(errno);
    } else {
        ArmConnected();  // data after all (FIONREAD raced it)
    }
}

}  // namespace vl::forms
