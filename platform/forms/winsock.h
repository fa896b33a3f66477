// The TCP socket control: one TCP socket that listens, accepts, connects, sends and receives text,
// with its notifications raised as events on the form's thread, as the language's socket control
// has them.
//
//     auto& sock = Add<Winsock>(u"sockMain", {});
//     sock.ConnectionRequest = [&](long requestID) { other.Accept(requestID); };
//     sock.LocalPort(4282);
//     sock.Listen();                      // error 10048 when the port is held
//
// Addresses. Listen binds the loopback address 127.0.0.1 only: these sockets serve programs of
// this machine. Connect takes a dotted IPv4 address or "localhost".
//
// Notifications. The form's thread watches its sockets in its own message waits (and whenever it
// looks for a message and none waits), and a socket that is ready posts a message to it; the event
// runs when that thread pumps. As with the language's
// control, DataArrival is not raised again until the handler (or later code) has called GetData,
// so a handler that reads nothing is not flooded; a request that ConnectionRequest does not
// Accept is reset when the event returns. An error a handler lets out ends at its event and is
// reported (event_errors.h); the socket goes on as if the handler had returned.
//
// Text. SendData and GetData carry Windows-1252 text: one byte per character, characters without
// a Windows-1252 form sent as "?".
//
// Sending never waits for the peer. What the socket cannot take at once is queued, in order, and
// sent as the socket becomes writable (a notification of the form's thread, as the events are).
// A peer that takes nothing while bytes wait for kSendStallLimit on the layer's clock is dropped:
// the connection is reset and the Error event raised (kSckConnectAborted). A send that would pass
// kSendQueueLimit queued bytes drops the connection the same way and raises kSckNoBufferSpace to
// its caller. A dropped control is in the state kSckError. Close never waits either: bytes the
// control still queues are dropped, and what the system holds is sent in the background, even when
// lingering is set (on this system lingering would hold the closing thread).
//
// Errors. Members raise run-time errors with the Windows Sockets numbers (kSckAddressInUse ...;
// kSckTooManySockets also when the thread cannot watch one more socket)
// and the control's own (kSckBadState for a send on a socket that is not connected); a failure
// that happens on its own (a refused connect, a reset) is raised as the Error event instead.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/forms/control.h"
#include "platform/win/unique_fd.h"

namespace vl::forms {

// State, as the language's control numbers it.
enum WinsockState : int {
    kSckClosed = 0,
    kSckOpen = 1,
    kSckListening = 2,
    kSckConnectionPending = 3,
    kSckResolvingHost = 4,
    kSckHostResolved = 5,
    kSckConnecting = 6,
    kSckConnected = 7,
    kSckClosing = 8,
    kSckError = 9,
};

// Error numbers: Windows Sockets codes, and the control's own.
enum WinsockError : std::int32_t {
    kSckAccessDenied = 10013,
    kSckInvalidArgument = 10022,
    kSckTooManySockets = 10024,
    kSckAddressInUse = 10048,
    kSckAddressNotAvailable = 10049,
    kSckNetworkSubsystemFailed = 10050,
    kSckNetworkUnreachable = 10051,
    kSckConnectAborted = 10053,
    kSckConnectionReset = 10054,
    kSckNoBufferSpace = 10055,
    kSckNotConnected = 10057,
    kSckTimedOut = 10060,
    kSckConnectionRefused = 10061,
    kSckHostUnreachable = 10065,
    kSckHostNotFound = 11001,
    kSckBadState = 40006,
    kSckInvalidOp = 40020,
};

// The Windows Sockets number for an errno value, and the text the control gives with a number.
std::int32_t WinsockErrorOf(int errnoValue);
std::u16string WinsockErrorText(std::int32_t number);

class Winsock : public Control {
public:
    static constexpr std::size_t kSendQueueLimit = std::size_t{1} << 20;
    static constexpr std::chrono::milliseconds kSendStallLimit{5000};
    // Connection requests a listening control takes (and raises) at most in one turn.
    static constexpr int kRequestsPerTurn = 64;

    explicit Winsock(const ControlSite& site);
    Winsock(const Winsock& model);  // a socket of its own, closed
    std::unique_ptr<Control> MakeSibling() const override;
    ~Winsock() override;

    // 0..65535 (error 380 otherwise); after Listen on port 0, the port the system chose.
    int LocalPort() const { return localPort_; }
    void LocalPort(int port);
    const std::u16string& RemoteHost() const { return remoteHost_; }
    void RemoteHost(std::u16string_view host) { remoteHost_ = host; }
    int RemotePort() const { return remotePort_; }
    void RemotePort(int port);
    // The peer's dotted address; empty while there is no peer.
    std::u16string RemoteHostIP() const;
    int State() const { return state_; }
    // The socket's descriptor, -1 while there is none.
    long SocketHandle() const { return fd(); }
    // Bytes waiting to be read.
    long BytesReceived() const;
    // Bytes sent by SendData that the socket has not taken yet.
    long BytesQueued() const { return static_cast<long>(outgoing_.size()); }
    // The user a loopback peer runs as, as the kernel tells it for the peer's socket
    // (platform/win/tcp_peer_user.h); nullopt when the peer's socket is not there (not connected,
    // not on this machine, or already gone).
    std::optional<uid_t> RemoteUserId() const;
    // The same for the peer of a request that ConnectionRequest announces and that is not taken
    // yet, so that a request can be refused before anything is done for it; nullopt also when
    // `requestID` is no pending request of this thread, and when its peer has already closed its
    // end having sent nothing.
    std::optional<uid_t> RequestUserId(long requestID) const;

    // Listens on 127.0.0.1:LocalPort; kSckInvalidOp unless closed, kSckAddressInUse when the
    // port is held.
    void Listen();
    // Takes the request that ConnectionRequest announced (on this control or another);
    // kSckInvalidOp when this control is not closed or the request is not pending.
    void Accept(long requestID);
    void Connect();  // to RemoteHost:RemotePort
    void Connect(std::u16string_view host, int port);
    // Closes the socket (nothing when closed); pending notifications are dropped.
    void Close();
    // kSckBadState unless connected; a failed send raises its Windows Sockets number. Returns at
    // once: what the socket cannot take now is queued (see Sending above).
    void SendData(std::u16string_view text);
    // What is waiting now, at most `maxLength` characters (the empty text when nothing is), and
    // DataArrival is raised again for what is left or arrives later.
    std::u16string GetData(std::size_t maxLength = std::numeric_limits<std::size_t>::max());

    // Socket options on the connected socket; each answers 0 or the Windows Sockets number of
    // the failure.
    int SetNoDelay(bool on);              // TCP_NODELAY
    int SetLinger(bool on, int seconds);  // SO_LINGER

    std::function<void(long requestID)> ConnectionRequest;
    std::function<void(long bytesTotal)> DataArrival;
    // The language's Connect and Close events (named apart from the methods of those names).
    std::function<void()> ConnectEvent;
    std::function<void()> CloseEvent;
    std::function<void(std::int32_t number, const std::u16string& description)> Error;

    void Unloading() override { Close(); }

    // For the thread's message wait: the socket registered as `registration` is ready (epoll event
    // bits).
    void Ready(std::uint64_t registration, std::uint32_t events);

private:
    void Adopt(win::UniqueFd socket, int state, std::uint32_t watch);
    int fd() const { return socket_.get(); }
    void Arm(std::uint32_t watch);
    // Watches a connected socket for what it waits for now: data unless a DataArrival is not yet
    // read, room to write while bytes are queued.
    void ArmConnected();
    void Fail(int errnoValue);
    void OnListenerReady();
    void OnConnectDone();
    void OnReadable();
    // Sends what is queued as far as the socket takes it; false when the send failed (the
    // control is then in its error state).
    bool Flush();
    void StartStallTimer();
    void OnSendStalled();
    // Resets the connection (nothing more is sent) and leaves the control in the error state.
    void Drop();
    void ForgetQueue();

    win::UniqueFd socket_;
    int state_ = kSckClosed;
    int localPort_ = 0;
    int remotePort_ = 0;
    std::u16string remoteHost_;
    std::uint64_t registration_ = 0;
    bool readPending_ = false;       // DataArrival raised, GetData not yet called
    long pendingRequest_ = -1;       // accepted by the system, offered by ConnectionRequest
    std::string outgoing_;           // sent by SendData, not yet taken by the socket
    std::uintptr_t stallTimer_ = 0;  // a thread timer while bytes are queued
    // Held while the control lives; the readiness messages keep a weak reference to it.
    std::shared_ptr<Winsock*> self_;
};

}  // namespace vl::forms
