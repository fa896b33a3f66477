/*
 * Sends requests to a loopback server and checks what arrives on either side, then runs the URL
 * helpers through tables of cases. A test gives Serve a handler that plays the server's part,
 * makes a spec with To, and drives the Request through Send and then Available, Read or ReadAll.
 * Time-out tests put a virtual clock in place first and move it only once the server reports a
 * stall. The name look-up test differs: it runs this program again in namespaces of its own and
 * measures real time.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/http/request.h"
#include "platform/http/url.h"
#include "platform/testing/advance_until.h"
#include "platform/testing/http_server.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/unique_fd.h"

namespace {

using namespace vl;
using http::Failure;
using http::Request;
using http::RequestSpec;
using vl::testing::HttpExchange;
using vl::testing::HttpReply;
using vl::testing::HttpServer;

std::unique_ptr<HttpServer> Serve(HttpServer::Handler handler) {
    std::string error;
    auto server = HttpServer::Start("127.0.0.1", 0, std::move(handler), &error);
    EXPECT_NE(server, nullptr) << error;
    return server;
}

// The address and port come from the server, so it must be running already. Fields not named here
// keep the spec's defaults until a test sets them.
RequestSpec To(const HttpServer& server, std::string verb, std::string path) {
    return {.verb = std::move(verb),
            .host = server.address(),
            .port = server.port(),
            .path = std::move(path)};
}

TEST(Request, SendsTheCallersLinesInOrderAndNothingElse) {
    auto server = Serve([](const HttpExchange&, HttpReply& out) { out.Send(200, "ok"); });
    RequestSpec spec = To(*server, "POST", "/app/index.html");
    spec.headers = {"Content-Type: application/x-www-form-urlencoded", "expect: 100-continue",
                    "accept: */*"};
    spec.body = "a=1&b=2";
    spec.userAgent = "Vocaline 6.0";
    spec.bypassCache = true;
    Request request(spec);
    ASSERT_EQ(request.Send(), Failure::None);
    EXPECT_EQ(request.Status(), 200);
    const std::string host = "127.0.0.1:" + std::to_string(server->port());
    ASSERT_EQ(server->Exchanges().size(), 1u);
    // The whole request is compared, so an added, missing or reordered line fails. The caller's
    // three lines keep their order and letter case between User-Agent and the cache lines, and the
    // length is 7 for the 7 bytes of a=1&b=2.
    EXPECT_EQ(server->Exchanges()[0].raw,
              "POST /app/index.html HTTP/1.1\r\n"
              "Host: " +
                  host +
                  "\r\n"
                  "User-Agent: Vocaline 6.0\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\n"
                  "expect: 100-continue\r\n"
                  "accept: */*\r\n"
                  "Pragma: no-cache\r\n"
                  "Cache-Control: no-cache\r\n"
                  "Content-Length: 7\r\n"
                  "\r\n"
                  "a=1&b=2");

    // A GET carries no body and no length; an empty POST says so.
    Request get(To(*server, "GET", "/x.xml?q=1"));
    ASSERT_EQ(get.Send(), Failure::None);
    Request emptyPost(To(*server, "POST", "/a b#c"));
    ASSERT_EQ(emptyPost.Send(), Failure::None);
    // One server has recorded all three exchanges in order, so 1 is the GET and 2 the empty POST.
    // In a path a blank becomes %20 and # becomes %23, while the ? before a query stays.
    const auto exchanges = server->Exchanges();
    ASSERT_EQ(exchanges.size(), 3u);
    EXPECT_EQ(exchanges[1].raw, "GET /x.xml?q=1 HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    EXPECT_EQ(exchanges[2].raw,
              "POST /a%20b%23c HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 0\r\n\r\n");
}

TEST(Request, ReadsStatusHeadersAndTheBodyAsItArrives) {
    auto server = Serve([](const HttpExchange&, HttpReply& out) {
        out.Write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nX-Thing: a b\r\n\r\n0123");
        out.Stall();
        out.Write("456789");
    });
    Request request(To(*server, "GET", "/"));
    ASSERT_EQ(request.Send(), Failure::None);
    EXPECT_EQ(request.Status(), 200);
    EXPECT_EQ(request.Header("content-length"), "10");
    EXPECT_EQ(request.Header("X-THING"), "a b");
    EXPECT_EQ(request.Header("Missing"), std::nullopt);

    std::size_t count = 0;
    // Counts the 4 bytes that are there, not the 10 announced, and has to answer while the server
    // is still stalled.
    ASSERT_EQ(request.Available(count), Failure::None);
    EXPECT_EQ(count, 4u);
    char piece[3];
    // Read takes 3 of the 4 bytes. The last one stays behind and must come first in what ReadAll
    // returns: 3, then 456789.
    EXPECT_EQ(request.Read(piece), 3u);
    EXPECT_EQ(std::string(piece, 3), "012");
    ASSERT_TRUE(server->WaitForStalls(1));
    server->ReleaseStalls();
    std::string rest;
    ASSERT_EQ(request.ReadAll(rest), Failure::None);
    EXPECT_EQ(rest, "3456789");
    // Success with a count of 0 is how the end of the body shows.
    ASSERT_EQ(request.Available(count), Failure::None);
    EXPECT_EQ(count, 0u);
}

// Send tells only whether the head of a reply came, so 302 and 500 count as success there, and a
// body cut short fails later, in ReadAll. The connection ends when the handler returns, which
// completes the body without a length but cuts the one of 100 bytes off after 9.
TEST(Request, RepliesThatEndBadlyOrDifferentlyAreToldApart) {
    struct Case {
        const char* why;
        std::string reply;
        Failure send;
        int status;
        Failure read;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"a body without length ends with the connection", "HTTP/1.1 200 OK\r\n\r\nall of it",
         Failure::None, 200, Failure::None, "all of it"},
        {"a body cut short keeps what came and fails",
         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this", Failure::None, 200,
         Failure::Exchange, "only this"},
        {"a redirect is answered, not followed",
         "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n",
         Failure::None, 302, Failure::None, ""},
        {"an error status is a reply like any other",
         "HTTP/1.1 500 Oops\r\nContent-Length: 3\r\n\r\nbad", Failure::None, 500, Failure::None,
         "bad"},
        {"a connection closed before any reply", "", Failure::Exchange, 0, Failure::Exchange, ""},
        {"something that is not HTTP", "SSH-2.0-x\r\n\r\n", Failure::Exchange, 0, Failure::Exchange,
         ""},
    };
    for (const auto& c : cases) {
        auto server = Serve([&](const HttpExchange&, HttpReply& out) { out.Write(c.reply); });
        Request request(To(*server, "GET", "/"));
        EXPECT_EQ(request.Send(), c.send) << c.why;
        EXPECT_EQ(request.Status(), c.status) << c.why;
        std::string body;
        // A failed Send has a lasting effect: in the last two cases the status is 0, and reading
        // gives the Exchange failure again with an empty body.
        EXPECT_EQ(request.ReadAll(body), c.read) << c.why;
        EXPECT_EQ(body, c.body) << c.why;
    }
}

TEST(Request, RequestsThatCannotBeSentOrReachedFail) {
    // Started only to learn a port number and then closed, which leaves a port that nobody listens
    // on. The number has to be read before the reset.
    auto closed = HttpServer::Start("127.0.0.1", 0, nullptr);
    const std::uint16_t unusedPort = closed->port();
    closed.reset();
    struct Case {
        const char* why;
        RequestSpec spec;
        Failure expected;
    };
    const std::vector<Case> cases = {
        {"nobody listens", {.host = "127.0.0.1", .port = unusedPort}, Failure::CannotConnect},
        {"nobody listens for HTTPS",
         {.host = "127.0.0.1", .port = unusedPort, .secure = true},
         Failure::CannotConnect},
        {"a port inside the host", {.host = "127.0.0.1:8080"}, Failure::InvalidRequest},
        {"a blank in the host", {.host = "a host"}, Failure::InvalidRequest},
        {"a path that is not absolute",
         {.host = "127.0.0.1", .path = "x"},
         Failure::InvalidRequest},
        {"a header that would add a line",
         {.host = "127.0.0.1", .headers = {"A: b\r\nInjected: yes"}},
         Failure::InvalidRequest},
        {"a verb that is not one",
         {.verb = "GET /x", .host = "127.0.0.1"},
         Failure::InvalidRequest},
    };
    for (const auto& c : cases) {
        Request request(c.spec);
        EXPECT_EQ(request.Send(), c.expected) << c.why;
        // Starts at 1, so that the 0 below proves that a failing Available writes the count too.
        std::size_t count = 1;
        EXPECT_NE(request.Available(count), Failure::None) << c.why;
        EXPECT_EQ(count, 0u) << c.why;
    }
}

TEST(Request, TimeOutsRunOnTheLayerClock) {
    // In place before the server and the requests, so that their waits run on it from the start.
    win::ScopedVirtualClock clock;
    auto server = Serve([](const HttpExchange& in, HttpReply& out) {
        if (in.target == "/body") out.Write("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc");
        out.Stall();
    });
    // No reply at all: the receive time-out ends the wait for the head.
    RequestSpec spec = To(*server, "GET", "/head");
    spec.timeouts.receive = 30'000;
    vl::testing::Aside head(*clock, [&] { return Request(spec).Send(); });
    ASSERT_TRUE(server->WaitForStalls(1));
    // 20 s of the 30 s must not end the wait; the further 10 s allowed below reach the time-out
    // exactly.
    clock->Advance(win::Millis(20'000));
    EXPECT_TRUE(vl::testing::BlocksAtTheTime(*clock, head)) << "short of the time-out it waits on";
    ASSERT_TRUE(vl::testing::AdvanceUntilReady(*clock, win::Millis(10'000), head));
    EXPECT_EQ(head.get(), Failure::Timeout);

    // A stall in the middle of the body: what came is read, then the wait times out.
    spec.path = "/body";
    Request body(spec);
    ASSERT_EQ(body.Send(), Failure::None);
    // The count includes the stall of the first exchange, so 2 means that the handler for /body
    // has written 3 of its 9 bytes and stalled.
    ASSERT_TRUE(server->WaitForStalls(2));
    vl::testing::Aside rest(*clock, [&] {
        std::string text;
        const Failure failure = body.ReadAll(text);
        return std::make_pair(failure, text);
    });
    ASSERT_TRUE(vl::testing::AdvanceUntilReady(*clock, win::Millis(30'000), rest));
    const auto [failure, text] = rest.get();
    EXPECT_EQ(failure, Failure::Timeout);
    EXPECT_EQ(text, "abc");
    server->ReleaseStalls();
}

TEST(Request, TheTotalBoundsAnExchangeThatNeverStopsProgressing) {
    win::ScopedVirtualClock clock;
    auto server = Serve([](const HttpExchange&, HttpReply& out) {
        if (!out.Write("HTTP/1.1 200 OK\r\n\r\n")) return;
        // A byte (received before the stall shows), then a stall, for as long as the client
        // takes them.
        while (out.Deliver("x"))
            out.Stall();
    });
    RequestSpec spec = To(*server, "GET", "/");
    spec.timeouts.receive = 30'000;
    // Twice the receive time-out. With a byte every 10 s the receive time-out has no cause to end
    // the read, which leaves the total.
    spec.timeouts.total = 60'000;
    Request request(spec);
    ASSERT_EQ(request.Send(), Failure::None);
    vl::testing::Aside read(*clock, [&] {
        std::string text;
        const Failure failure = request.ReadAll(text);
        return std::make_pair(failure, text);
    });
    // Each turn a byte comes 10 s after the last one: never 30 s without progress. The reader
    // looks at the time after each advance before the next, so it has taken each byte by then.
    int turns = 0;
    do {
        // The total is reached at the sixth turn, 6 times 10 s. The cap of 20 ends the loop if the
        // read does not time out.
        ASSERT_LT(turns, 20);
        // Stalls are counted over the whole test, so turn n waits for the nth one. The clock moves
        // while the handler is held, and only then may the next byte go out.
        ASSERT_TRUE(server->WaitForStalls(++turns));
        clock->Advance(win::Millis(10'000));
        server->ReleaseStalls();
    } while (vl::testing::BlocksAtTheTime(*clock, read));
    const auto [failure, text] = read.get();
    EXPECT_EQ(failure, Failure::Timeout);
    // Fewer than 6 turns would mean less than 60 s on the clock, a time-out that came too early.
    EXPECT_GE(turns, 6);
    EXPECT_FALSE(text.empty());
}

TEST(Request, CancelFromAnotherThreadEndsAWaitAtOnce) {
    auto server = Serve([](const HttpExchange&, HttpReply& out) { out.Stall(); });
    RequestSpec spec = To(*server, "POST", "/");
    spec.timeouts = {};
    spec.timeouts.receive = 0;  // would wait for ever
    Request request(spec);
    auto sent = std::async(std::launch::async, [&] { return request.Send(); });
    // Makes sure that the request has reached the server and that Send has a reply to wait for
    // before the cancellation comes.
    ASSERT_TRUE(server->WaitForStalls(1));
    request.Cancel();
    EXPECT_EQ(sent.get(), Failure::Cancelled);
    std::size_t count = 0;
    // The cancellation stays with the request: a call made after it fails in the same way.
    EXPECT_EQ(request.Available(count), Failure::Cancelled);
    server->ReleaseStalls();
}

// Set in the copy of this program that runs in a network and mount namespace of its own, where
// the only name server is a loopback port that reads every question and answers none.
constexpr const char* kSilentResolver = "VOCALINE_SILENT_RESOLVER";

// One body serves two processes. In the normal run the variable is unset: the test writes a
// resolver configuration, starts this program again with only this test selected, and passes if
// that copy exits with 0. In the copy the variable is set, which leads straight to the measuring
// part.
TEST(Request, TheTotalCoversANameLookUpThatIsNeverAnswered) {
    if (!std::getenv(kSilentResolver)) {
        // Tries the same namespaces with a command that does nothing; where they cannot be had,
        // the test is skipped rather than failed.
        if (std::system("unshare -rnm true 2>/dev/null") != 0)
            GTEST_SKIP() << "no user, network and mount namespaces here";
        // The machine's name servers replaced, for that copy alone, by the silent one; each
        // question waits 30 s for an answer that never comes.
        const auto conf = win::Machine::Root() / "resolv.conf";
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:30 attempts:2\n";
        // A new network namespace starts with its loopback down, so that is brought up first. The
        // bind mount then covers the resolver file inside the copy's mount namespace only. The
        // program's path is resolved here, because /proc/self/exe read by a command in the shell
        // would name that command's program.
        const std::string command =
            std::string(kSilentResolver) + "=1 unshare -rnm sh -c 'ip link set lo up && " +
            "mount --bind " + conf.string() + " /etc/resolv.conf && exec " +
            std::filesystem::read_symlink("/proc/self/exe").string() +
            " --gtest_filter=" + test->test_suite_name() + "." + test->name() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return;
    }
    // The name server that never answers: a bound port whose questions queue unread.
    win::UniqueFd silent(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    RequestSpec spec{.host = "update.vocaline.example"};
    spec.timeouts.total = 1'000;
    const auto start = std::chrono::steady_clock::now();
    {
        // The inner block puts the destructor inside the measured time, so a request that waited
        // there for its unfinished look-up would show in the result.
        Request request(spec);
        EXPECT_EQ(request.Send(), Failure::Timeout);
    }  // and the request let go
    // A bound for a look-up that the total does not cover: it alone lasts 60 s, 30 s a question.
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(15)) << "the look-up alone lasts 60 s";
}

TEST(Url, CrackUrlSplitsHostPortAndPathWithItsQuery) {
    struct Case {
        const char* url;
        std::optional<http::UrlParts> expected;
    };
    const std::vector<Case> cases = {
        {"http://host/a/b.mp3?x=1", http::UrlParts{"http", "host", std::nullopt, "/a/b.mp3?x=1"}},
        {"HTTP://h:8080", http::UrlParts{"http", "h", 8080, "/"}},
        {"http://h?q", http::UrlParts{"http", "h", std::nullopt, "/?q"}},
        {"http://:80/x", std::nullopt},
        {"http://h:0/x", std::nullopt},
        {"http://h:99999/x", std::nullopt},
        {"http://h:8a/x", std::nullopt},
        {"host/path", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parts = http::CrackUrl(c.url);
        ASSERT_EQ(parts.has_value(), c.expected.has_value()) << c.url;
        // Both sides are empty here, as the check above has shown, so there are no fields to
        // compare.
        if (!parts) continue;
        EXPECT_EQ(parts->scheme, c.expected->scheme) << c.url;
        EXPECT_EQ(parts->host, c.expected->host) << c.url;
        EXPECT_EQ(parts->port, c.expected->port) << c.url;
        EXPECT_EQ(parts->path, c.expected->path) << c.url;
    }
}

TEST(Url, PlainHttpPassesOnlyForHostsThatLibcurlReadsAsLoopbackToo) {
    struct Case {
        const char* url;
        bool passes;
        const char* why;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/x", true, "the loopback address"},
        {"http://127.255.0.254/", true, "all of 127.0.0.0/8 is loopback"},
        {"HTTP://LocalHost/", true, "localhost, in any letter case"},
        {"https://updates.example/", true, "https: the TLS checks vouch for the host"},
        {"http://updates.example/", false, "plain http off the machine"},
        {"http://0127.0.0.1/", false, "a leading zero is octal to libcurl: 87.0.0.1"},
        {"http://127.000.000.001/", false, "leading zeros: octal to libcurl"},
        {"http://127.1/", false, "a shortened address"},
        {"http://0x7f.0.0.1/", false, "hexadecimal"},
        {"http://2130706433/", false, "the address as one number"},
        {"http://[::1]/", false, "a request takes no IPv6 literal"},
        {"http://127.0.0.1.nip.example/", false, "a name that only DNS makes loopback"},
        {"http://127.0.0.1./", false, "a trailing dot makes it a name"},
        {"http://localhost./", false, "a trailing dot makes it a name"},
        {"http://127.-0.0.1/", false, "a sign is no digit"},
        {"http://127.0.0.256/", false, "an octet past 255"},
        {"http://1270.0.0.1/", false, "an octet of four digits"},
        {"http://127.0.0/", false, "three octets"},
        {"http://127.0.0.1.5/", false, "five octets"},
        {"http://128.0.0.1/", false, "not 127.0.0.0/8"},
        {"http://127.0.0.1@updates.example/", false, "the host is what follows the user"},
        {"http://updates.example#@127.0.0.1/", false, "a fragment does not end the host"},
        {"ftp://127.0.0.1/", false, "neither http nor https"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(http::IsSecureOrLoopback(c.url), c.passes) << c.url << ": " << c.why;
}

TEST(Url, EncodeQueryValueLeavesNoByteThatEndsOrAddsAParameter) {
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"plain-word_1.x~", u"plain-word_1.x~"},
        {u"a b&c#d", u"a%20b%26c%23d"},
        {u"x=1?y=2/+%", u"x%3D1%3Fy%3D2%2F%2B%25"},
        {u"\u00e9\u20ac", u"%C3%A9%E2%82%AC"},
        {u"", u""},
    };
    // Escapes stand for UTF-8 bytes, not UTF-16 units: U+00E9 is one unit but gives two escapes,
    // and U+20AC, also one unit, gives three.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(http::EncodeQueryValue(text), expected);
}

}  // namespace
