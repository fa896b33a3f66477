// HTTP requests as the system's sessions make them: one request per object, sent to a host and
// port with the caller's verb, path, added headers (in the caller's order, after the layer's own
// Host and User-Agent), body and time-outs; the reply's status and headers once they have come;
// the body read as it arrives or whole. HTTP, or HTTPS when asked (the TLS library's own
// certificate and host checks, never switched off); no other protocol, no redirect followed,
// no cache in between (a bypass asks proxies for a fresh copy). A proxy named by the environment
// (http_proxy, no_proxy) is used, as the user's proxy settings are.
//
//   http::Request request({.verb = "POST", .host = "speech.example", .port = 80,
//                          .path = "/SpeechNAServer/user.html", .body = "query=getVoices"});
//   if (request.Send() == http::Failure::None && request.Status() == 200) {
//       std::string reply;
//       request.ReadAll(reply);
//   }
//
// Time-outs run on the layer clock (platform/win/clock.h), so a test's virtual clock decides
// when a stalled exchange times out. Each is a bound on waiting without progress: the resolve
// time-out until the host's address is known, the connect time-out until the connection stands,
// the send time-out while the request goes out, the receive time-out on every wait for reply
// bytes (restarted whenever some arrive). The total, where one is given, bounds the whole
// exchange however it progresses: from Send until the body has ended, the name look-up
// included (a look-up still under way when the exchange ends is left behind, never waited for,
// neither by the call nor by the destructor).
//
// Threads: one thread at a time drives a request (Send, Available, Read, ReadAll); Cancel may be
// called from any thread at any time and makes the driving call (or the next one) answer
// Failure::Cancelled at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vl::http {

// Milliseconds; 0 or less waits without limit.
struct Timeouts {
    std::int32_t resolve = 0;
    std::int32_t connect = 60'000;
    std::int32_t send = 30'000;
    std::int32_t receive = 30'000;
    std::int32_t total = 0;  // the whole exchange; 0 or less: no bound
};

enum class Failure {
    None,
    InvalidRequest,  // a host, path or header that cannot be sent as it is
    CannotResolve,   // the host name has no address
    CannotConnect,   // nothing accepts connections there
    Timeout,         // a time-out above passed without progress, or the total
    Exchange,        // the connection failed or ended while the request or reply travelled,
                     // a reply that is not HTTP, or a body shorter than its Content-Length
    Cancelled,
};
const char* Describe(Failure failure);

struct RequestSpec {
    std::string verb = "GET";
    std::string host;  // a name or an IPv4 address; nothing else (no port, no brackets)
    std::uint16_t port = 80;
    std::string path = "/";              // bytes outside printable ASCII are sent escaped
    std::vector<std::string> headers{};  // whole lines "Name: value", without line breaks
    std::string body{};  // sent with its Content-Length for every verb but GET and HEAD
    Timeouts timeouts{};
    bool bypassCache = false;  // "Pragma: no-cache" and "Cache-Control: no-cache"
    std::string userAgent{};   // no User-Agent line when empty
    bool secure = false;       // HTTPS
};

class Request {
public:
    explicit Request(RequestSpec spec);
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // Connects, sends the request and waits until the reply's status line and headers have come
    // (interim "100 Continue" replies are passed over).
    Failure Send();
    int Status() const;
    // The reply's headers in the order received; names as the server wrote them.
    const std::vector<std::pair<std::string, std::string>>& Headers() const;
    // The first header of that name (compared without regard to case).
    std::optional<std::string> Header(std::string_view name) const;

    // Waits until some of the body can be read, or the body has ended: `count` is how many bytes
    // Read can take at once (0 at the end). Failure when the body cannot be had.
    Failure Available(std::size_t& count);
    // Takes up to out.size() bytes of what has arrived; never waits.
    std::size_t Read(std::span<char> out);
    // Reads the rest of the body.
    Failure ReadAll(std::string& out);

    void Cancel();

private:
    class Transfer;
    std::unique_ptr<Transfer> transfer_;
};

// Gives up a transfer from another thread, whichever of its steps it is in: the transfer's
// request is attached while it is under way, and Cancel cancels it, or, before it is attached,
// the transfer as it begins. Cancel is final.
class Cancellation {
public:
    void Cancel();

    // Attaches a transfer's request for as long as it lives (made after the request, so that it
    // goes first); false, with nothing attached, once cancelled or without a cancellation.
    class Attached {
    public:
        Attached(Cancellation* cancellation, Request& request);
        ~Attached();
        Attached(const Attached&) = delete;
        Attached& operator=(const Attached&) = delete;
        explicit operator bool() const { return cancellation_ != nullptr; }

    private:
        Cancellation* cancellation_;
    };

private:
    std::mutex mutex_;
    Request* request_ = nullptr;
    bool cancelled_ = false;
};

}  // namespace vl::http
