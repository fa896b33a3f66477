/*
 * Runs one HTTP exchange per Request through libcurl, on the thread that calls it. Request
 * forwards to Transfer, whose Send sets up the handles and drives them until the headers are in;
 * Available drives further until body bytes wait, and Read takes them from the buffer. The libcurl
 * callbacks fill the headers, the buffer and the current phase, and the phase picks the time-out
 * that applies. Cancel may come from another thread, so it touches only atomics and wakes the
 * poll; Cancellation adds a lock that guards its pointer to the request.
 */
#include "platform/http/request.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/win/clock.h"

namespace vl::http {
namespace {

// Waits of the driving loop in real time: bounded so that a virtual clock's advance (which
// also wakes the wait) and a cancellation are never missed for long.
constexpr int kMaxPollMs = 1000;
// A virtual deadline says nothing about real time, so the loop looks again every 50 ms even if no
// wake-up comes.
constexpr int kVirtualClockPollMs = 50;

void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

// Leaving out ':', '/', '@' and brackets keeps the host from changing the other parts of the URL
// that SetUp joins from strings; "::1" is refused.
bool IsValidHost(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), IsHostCharacter);
}

// The request target as it travels: bytes that cannot stand in it raw are escaped, so that a
// path can neither end the request line nor become a fragment the server never sees.
std::string EscapePath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        // Taken as unsigned, since a negative char would give a negative index into kHex. '%'
        // passes unchanged, so an escaped path is not escaped twice: "/a b%20c#d" goes out as
        // "/a%20b%20c%23d".
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '#') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

bool HasHeader(const std::vector<std::string>& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const std::string& line) {
        // The colon must follow the name at once: "Accept-Encoding: gzip" has '-' at index 6 and
        // does not count as "Accept". The size test comes first so that the index exists.
        return line.size() > name.size() && line[name.size()] == ':' &&
               strncasecmp(line.data(), name.data(), name.size()) == 0;
    });
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

Failure FailureOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return Failure::None;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return Failure::CannotResolve;
        case CURLE_COULDNT_CONNECT:
            return Failure::CannotConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return Failure::Timeout;
        case CURLE_URL_MALFORMAT:
        case CURLE_BAD_FUNCTION_ARGUMENT:
            return Failure::InvalidRequest;
        // A body cut short and a failed TLS handshake both end here; DownloadToFile turns Exchange
        // into Incomplete when a known length was not reached.
        default:
            return Failure::Exchange;
    }
}

}  // namespace

const char* Describe(Failure failure) {
    switch (failure) {
        case Failure::None:
            return "no failure";
        case Failure::InvalidRequest:
            return "the request cannot be sent as it is";
        case Failure::CannotResolve:
            return "the host name has no address";
        case Failure::CannotConnect:
            return "cannot connect";
        case Failure::Timeout:
            return "timed out";
        case Failure::Exchange:
            return "the connection failed during the exchange";
        case Failure::Cancelled:
            return "cancelled";
    }
    return "unknown failure";
}

// One libcurl transfer, driven on the caller's thread through a multi handle of its own.
class Request::Transfer {
public:
    explicit Transfer(RequestSpec spec) : spec_(std::move(spec)) {}

    ~Transfer() {
        // The easy handle leaves the multi handle before either is cleaned up. The header list
        // goes last, as libcurl uses it without copying it.
        if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
        if (easy_) curl_easy_cleanup(easy_);
        if (multi_) curl_multi_cleanup(multi_);
        if (headerList_) curl_slist_free_all(headerList_);
    }

    Failure Send() {
        if (started_) return outcome_.value_or(Failure::None);
        started_ = true;
        if (const Failure setUp = SetUp(); setUp != Failure::None) return Finish(setUp);
        return Drive([this] { return headersDone_; });
    }

    // Before headersDone_, status_ may hold an interim code such as 100, so the answer is 0.
    int Status() const { return headersDone_ ? status_ : 0; }
    const std::vector<std::pair<std::string, std::string>>& Headers() const { return headers_; }

    Failure Available(std::size_t& count) {
        count = 0;
        if (!started_) return Failure::InvalidRequest;
        // Drives only when the buffer is empty. Once a complete body has been read, Drive answers
        // None with nothing pending, and count comes out as 0.
        if (pending_.size() == consumed_) {
            const Failure failure = Drive([this] { return pending_.size() > consumed_; });
            if (failure != Failure::None && pending_.size() == consumed_) return failure;
        }
        count = pending_.size() - consumed_;
        return Failure::None;
    }

    std::size_t Read(std::span<char> out) {
        const std::size_t n = std::min(out.size(), pending_.size() - consumed_);
        std::memcpy(out.data(), pending_.data() + consumed_, n);
        consumed_ += n;
        // consumed_ moves instead of the bytes: after 40 of 100 are read, 60 remain from index 40.
        // Only an emptied buffer is reset.
        if (consumed_ == pending_.size()) {
            pending_.clear();
            consumed_ = 0;
        }
        return n;
    }

    void Cancel() {
        // The flag goes first, so that a woken Drive sees it. Before SetUp has published the
        // handle there is nothing to wake, and Drive's first pass reads the flag.
        cancelled_ = true;
        if (CURLM* multi = multiForWakeup_.load()) curl_multi_wakeup(multi);
    }

private:
    enum class Phase { Resolving, Connecting, Sending, Receiving };

    Failure SetUp() {
        // These checks come before the handles are made, so a refused request sends nothing. The
        // verb is held to capital letters: "get" is refused, and so is a verb with a space or a
        // line break.
        if (!IsValidHost(spec_.host) || spec_.path.empty() || spec_.path.front() != '/' ||
            spec_.verb.empty() || !std::all_of(spec_.verb.begin(), spec_.verb.end(), [](char c) {
                return c >= 'A' && c <= 'Z';
            }))
            return Failure::InvalidRequest;
        // A line break inside an entry would start another header line in the request.
        for (const auto& line : spec_.headers)
            if (line.find_first_of("\r\n") != std::string::npos ||
                line.find(':') == std::string::npos)
                return Failure::InvalidRequest;
        if (spec_.userAgent.find_first_of("\r\n") != std::string::npos)
            return Failure::InvalidRequest;

        InitialiseCurlOnce();
        easy_ = curl_easy_init();
        multi_ = curl_multi_init();
        if (!easy_ || !multi_) return Failure::Exchange;

        const char* scheme = spec_.secure ? "https" : "http";
        url_ = std::string(scheme) + "://" + spec_.host + ":" + std::to_string(spec_.port) +
               EscapePath(spec_.path);
        curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, scheme);
        curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, scheme);
        // A 302 thus reaches the caller as the reply's status.
        curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
        // A name look-up that outlives the exchange (a time-out, a cancel) is left to end on its
        // own thread: without this, letting the transfer go would wait for the look-up, which
        // an unanswering name server makes last many seconds beyond the total.
        curl_easy_setopt(easy_, CURLOPT_QUICK_EXIT, 1L);
        if (!spec_.userAgent.empty())
            curl_easy_setopt(easy_, CURLOPT_USERAGENT, spec_.userAgent.c_str());

        if (spec_.verb == "GET") {
            curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        } else if (spec_.verb == "HEAD") {
            curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
        } else {
            // libcurl keeps a pointer to these bytes, not a copy; spec_ is const and outlives the
            // handle, which the destructor body cleans up. The explicit size lets the body hold
            // null bytes.
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, spec_.body.data());
            curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(spec_.body.size()));
            // POSTFIELDS makes the request a POST; this changes only the verb sent, so a PUT
            // carries its body the same way.
            if (spec_.verb != "POST")
                curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, spec_.verb.c_str());
        }

        // Only what the caller asks for goes out: libcurl's own Accept, Expect and form
        // Content-Type lines are left out unless the caller writes them.
        std::vector<std::string> lines = spec_.headers;
        // A name with nothing after its colon tells libcurl to leave that header out.
        for (const char* own : {"Accept", "Expect", "Content-Type"})
            if (!HasHeader(spec_.headers, own)) lines.push_back(std::string(own) + ":");
        if (spec_.bypassCache) {
            lines.push_back("Pragma: no-cache");
            lines.push_back("Cache-Control: no-cache");
        }
        for (const auto& line : lines)
            headerList_ = curl_slist_append(headerList_, line.c_str());
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);

        curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy_, CURLOPT_OPENSOCKETFUNCTION, &Transfer::OnOpenSocket);
        curl_easy_setopt(easy_, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &Transfer::OnConnected);
        curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this);
        curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
        curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);

        if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return Failure::Exchange;
        // Published only once the handle is ready, for Cancel on another thread; multi_ itself is
        // not atomic.
        multiForWakeup_ = multi_;
        EnterPhase(Phase::Resolving);
        if (spec_.timeouts.total > 0) end_ = win::Now() + win::Millis(spec_.timeouts.total);
        return Failure::None;
    }

    void EnterPhase(Phase phase) {
        phase_ = phase;
        phaseStart_ = win::Now();
    }
    void Progressed() { phaseStart_ = win::Now(); }

    // The earlier of the phase's end and the whole exchange's end, or none without limits. With
    // 60000 ms to connect and a total of 10000, a connect phase entered at 2000 would end at
    // 62000, so the total's 10000 counts.
    std::optional<win::TimePoint> Deadline() const {
        std::int32_t limit = 0;
        switch (phase_) {
            case Phase::Resolving:
                limit = spec_.timeouts.resolve;
                break;
            case Phase::Connecting:
                limit = spec_.timeouts.connect;
                break;
            case Phase::Sending:
                limit = spec_.timeouts.send;
                break;
            case Phase::Receiving:
                limit = spec_.timeouts.receive;
                break;
        }
        std::optional<win::TimePoint> deadline = end_;
        if (limit > 0) {
            const win::TimePoint phaseEnd = phaseStart_ + win::Millis(limit);
            if (!deadline || phaseEnd < *deadline) deadline = phaseEnd;
        }
        return deadline;
    }

    Failure Finish(Failure failure) {
        // The first outcome stands: a cancellation after a time-out does not change it.
        if (!outcome_) outcome_ = failure;
        return *outcome_;
    }

    // Runs the transfer until `ready()`, the transfer's end, a time-out or a cancellation.
    template <typename Ready>
    Failure Drive(Ready ready) {
        // An ended transfer is not driven again. This also covers a failed SetUp, after which the
        // handles may be null.
        if (outcome_ && !ready()) return *outcome_;
        auto& clock = win::CurrentClock();
        const bool virtualClock = clock.IsVirtual();
        CURLM* multi = multi_;
        // The listener holds the raw handle and must be gone before that is cleaned up, so the
        // loop is left by break, which reaches RemoveAdvanceListener, and not by return.
        const auto listener =
            virtualClock ? clock.AddAdvanceListener([multi] { curl_multi_wakeup(multi); }) : 0;
        Failure result = Failure::None;
        // A wait on the layer's clock as WaitUntil's are (listed for tests that move virtual time).
        win::ClockWait listed;
        for (;;) {
            if (cancelled_) {
                result = Finish(Failure::Cancelled);
                break;
            }
            // The time is taken before looking for data: whatever had arrived by then is seen as
            // progress before a time-out is judged, however late this thread gets to it.
            const auto looked = win::Now();
            int running = 0;
            curl_multi_perform(multi_, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &queued))
                if (message->msg == CURLMSG_DONE) Finish(FailureOf(message->data.result));
            // Asked before the outcome, so bytes that came together with the transfer's end are
            // still handed over; a later Available reports the end or the failure.
            if (ready()) break;
            if (outcome_) {
                // Ended without what the caller waits for: a body that is complete is no
                // failure, headers that never came are.
                result =
                    *outcome_ == Failure::None && !headersDone_ ? Failure::Exchange : *outcome_;
                break;
            }
            const auto deadline = Deadline();
            if (deadline && looked >= *deadline) {
                result = Finish(Failure::Timeout);
                break;
            }
            int waitMs = virtualClock ? kVirtualClockPollMs : kMaxPollMs;
            // The cast drops a fraction and the added 1 makes up for it: 2.7 ms left gives 3, not
            // a poll that ends early. The clamp keeps a passed deadline at 1 and a far one at
            // 1000, after which the loop looks again.
            if (deadline && !virtualClock) {
                const auto left =
                    std::chrono::duration_cast<win::Millis>(*deadline - win::Now()).count() + 1;
                waitMs = static_cast<int>(std::clamp<long long>(left, 1, kMaxPollMs));
            }
            listed.Blocks(looked, deadline);
            curl_multi_poll(multi_, nullptr, 0, waitMs, nullptr);
        }
        if (virtualClock) clock.RemoveAdvanceListener(listener);
        return result;
    }

    // libcurl calls this for a socket it is about to open, so trying a further address starts the
    // connect time-out anew.
    static curl_socket_t OnOpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
        static_cast<Transfer*>(self)->EnterPhase(Phase::Connecting);
        return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    }

    // libcurl calls this when the connection stands, TLS handshake included, and before the
    // request goes out, so the handshake runs on the connect time-out.
    static int OnConnected(void* self, char*, char*, int, int) {
        static_cast<Transfer*>(self)->EnterPhase(Phase::Sending);
        return CURL_PREREQFUNC_OK;
    }

    static int OnProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
        auto& self = *static_cast<Transfer*>(data);
        if (self.phase_ != Phase::Sending) return 0;
        // libcurl reports progress even when nothing has moved, so only a growing count restarts
        // the send time-out.
        if (sent > self.sent_) {
            self.sent_ = sent;
            self.Progressed();
        }
        // With no body, 0 >= 0 holds at once and the receive time-out takes over; a POST of 1000
        // bytes stays in Sending until sent reaches 1000 or a reply begins.
        if (std::uint64_t(sent) >= self.spec_.body.size()) self.EnterPhase(Phase::Receiving);
        return 0;
    }

    static std::size_t OnHeader(char* data, std::size_t, std::size_t size, void* selfPointer) {
        auto& self = *static_cast<Transfer*>(selfPointer);
        self.Received();
        std::string_view line(data, size);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.starts_with("HTTP/")) {
            // A new reply: an interim one's lines are forgotten.
            self.headers_.clear();
            const auto blank = line.find(' ');
            // In "HTTP/1.1 200 OK" the blank is at index 8, so the three characters from 9 give
            // 200. Without a blank the status is 0, and the empty line below does not finish the
            // headers.
            self.status_ = blank == std::string_view::npos
                               ? 0
                               : std::atoi(std::string(line.substr(blank + 1, 3)).c_str());
        } else if (line.empty()) {
            // The empty line after an interim 100 leaves headersDone_ false, so Send goes on
            // waiting.
            if (self.status_ >= 200) self.headersDone_ = true;
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            self.headers_.emplace_back(std::string(line.substr(0, colon)), std::string(value));
        }
        return size;
    }

    // The transfer moves only inside Drive, which stops once bytes are pending, so the body is not
    // gathered far ahead of the reader.
    static std::size_t OnBody(char* data, std::size_t, std::size_t size, void* selfPointer) {
        auto& self = *static_cast<Transfer*>(selfPointer);
        self.Received();
        self.pending_.append(data, size);
        return size;
    }

    void Received() {
        // A reply may begin before the whole body is sent; from then on the receive time-out
        // applies.
        if (phase_ != Phase::Receiving) EnterPhase(Phase::Receiving);
        Progressed();
    }

    const RequestSpec spec_;
    std::string url_;
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    std::atomic<CURLM*> multiForWakeup_{nullptr};
    curl_slist* headerList_ = nullptr;
    std::atomic<bool> cancelled_{false};
    bool started_ = false;
    std::optional<Failure> outcome_;  // set once the transfer has ended, for good or not

    Phase phase_ = Phase::Resolving;
    win::TimePoint phaseStart_{};
    std::optional<win::TimePoint> end_;  // of the whole exchange, when it has a total
    curl_off_t sent_ = 0;

    int status_ = 0;
    bool headersDone_ = false;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string pending_;  // body bytes arrived and not yet read, from consumed_ on
    std::size_t consumed_ = 0;
};

Request::Request(RequestSpec spec) : transfer_(std::make_unique<Transfer>(std::move(spec))) {}
Request::~Request() = default;

Failure Request::Send() {
    return transfer_->Send();
}
int Request::Status() const {
    return transfer_->Status();
}
const std::vector<std::pair<std::string, std::string>>& Request::Headers() const {
    return transfer_->Headers();
}
std::optional<std::string> Request::Header(std::string_view name) const {
    for (const auto& [key, value] : transfer_->Headers())
        if (EqualsNoCase(key, name)) return value;
    return std::nullopt;
}
Failure Request::Available(std::size_t& count) {
    return transfer_->Available(count);
}
std::size_t Request::Read(std::span<char> out) {
    return transfer_->Read(out);
}
// Appends to out; on a failure the bytes that had arrived stay there.
Failure Request::ReadAll(std::string& out) {
    for (;;) {
        std::size_t count = 0;
        if (const Failure failure = Available(count); failure != Failure::None) return failure;
        if (count == 0) return Failure::None;
        // With 5 bytes in out and 100 waiting, out grows to 105 and Read fills from index 5; the
        // second resize trims it to what Read took.
        const std::size_t start = out.size();
        out.resize(start + count);
        out.resize(start + Read(std::span(out).subspan(start)));
    }
}

void Request::Cancel() {
    transfer_->Cancel();
}

void Cancellation::Cancel() {
    // The lock is held through the request's Cancel, so ~Attached cannot finish, and the request
    // cannot go, in the middle of it. A transfer about to attach either sees cancelled_ or is
    // already in request_ and is cancelled here.
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (request_) request_->Cancel();
}

Cancellation::Attached::Attached(Cancellation* cancellation, Request& request)
    : cancellation_(cancellation) {
    if (!cancellation_) return;
    std::lock_guard lock(cancellation_->mutex_);
    // A null pointer makes operator bool false and the destructor idle, so a slot this object
    // never took is not cleared. There is one slot, so a Cancellation serves one transfer at a
    // time.
    if (cancellation_->cancelled_)
        cancellation_ = nullptr;
    else
        cancellation_->request_ = &request;
}

Cancellation::Attached::~Attached() {
    if (!cancellation_) return;
    std::lock_guard lock(cancellation_->mutex_);
    cancellation_->request_ = nullptr;
}

}  // namespace vl::http
