/*
 * Sends the plug-in's requests to an in-process test speech server and checks both ends: the bytes
 * the server received, and the result codes, error info and protocol log on the caller's side. A
 * speech is a chain: requestSpeech brings a reply, SplitSpeechReply takes two addresses from it,
 * and the bookmark and MP3 requests go to those. Tests using that server skip themselves where it
 * cannot start. Some tests check the test servers themselves, because the others lean on their
 * refusals, stalls and limits. Timeouts of the plug-in are run on a virtual clock.
 */
#include "speech/plugins/qlSpeechServerPlugin/ServerRequests.h"

#include <gtest/gtest.h>

#include <future>

#include "platform/base/text.h"
#include "platform/com/error_info.h"
#include "platform/testing/advance_until.h"
#include "platform/win/clock.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerProtocolLog.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechForm.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechServerErrors.h"
#include "speech/plugins/qlSpeechServerPlugin/tests/ServerTestSupport.h"

namespace {

using namespace vl;
using namespace vl::speech;
using vl::speech::testing::RawClient;
using vl::speech::testing::RawStatus;
using vl::speech::testing::ReadFile;
using vl::testing::HttpServer;
using Route = vl::testing::TestSpeechServer::Route;
using Fault = vl::testing::TestSpeechServer::Fault;

// Keeps a protocol log running for the length of one test. Log() reads the whole file again at
// each call while logging is still on, so what a request logs has to be in the file by the time
// the request returns.
class ServerRequests : public ::testing::Test {
protected:
    void SetUp() override {
        logPath = win::Machine::Root() / "stream.log";
        ServerProtocolLog::Start(text::FromUtf8(logPath.string()));
    }
    // Runs also when a test skips itself or stops at a failed ASSERT, so the log does not stay
    // open into the next test.
    void TearDown() override { ServerProtocolLog::Stop(); }
    std::string Log() const { return ReadFile(logPath); }

    // The words "Hello " and "world." of session 1, with bookmarks.
    static std::string Words() { return BuildSpeechText({"Hello ", "world."}, 1, true); }

    std::filesystem::path logPath;
};

TEST(ServerAddresses, AHostAloneIsPort80AndAColonNamesThePort) {
    struct Case {
        const char* server;
        std::optional<std::pair<std::string, int>> address;
    };
    // Text after the colon that is no number falls back to port 80, while a number outside the
    // port range, such as 70000 or -1, gives no address at all.
    const std::vector<Case> cases = {
        {"speech.example", std::pair<std::string, int>{"speech.example", 80}},
        {"speech.example:8080", std::pair<std::string, int>{"speech.example", 8080}},
        {"h:", std::pair<std::string, int>{"h", 80}},
        {"h:x", std::pair<std::string, int>{"h", 80}},
        {"h:70000", std::nullopt},
        {"h:-1", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto address = ParseServerAddress(c.server);
        // After this assertion both addresses are present or both absent, so the check of
        // `address` below also covers the use of `c.address`.
        ASSERT_EQ(address.has_value(), c.address.has_value()) << c.server;
        if (!address) continue;
        EXPECT_EQ(address->host, c.address->first) << c.server;
        EXPECT_EQ(address->port, c.address->second) << c.server;
    }
}

// Walks the whole chain once, then compares what the server received with literal requests. The
// calls must stay in the order of the `golden` list, since requests are matched by index.
TEST_F(ServerRequests, TheFiveRequestsGoOutByteForByteAsTheProtocolSays) {
    VL_START_SPEECH_SERVER(server);
    const std::string host = server->server();

    std::string voices;
    ASSERT_EQ(requestVoiceList(host, 2000, voices), S_OK);
    EXPECT_EQ(voices,
              "voiceName0=Kate&voiceDesc0=British+English&voiceName1=Tom+US&voiceDesc1="
              "American");
    std::string reply;
    ASSERT_EQ(requestSpeech(host, escapeParameter("Kate"), SpeedText(0), escapeParameter("s 1"),
                            Words(), 6000, reply),
              S_OK);
    MediaAddresses media;
    ASSERT_EQ(SplitSpeechReply(reply, media), S_OK);
    EXPECT_EQ(media.xml.host, server->http().address());
    std::vector<Bookmark> bookmarks;
    ASSERT_EQ(fetchBookmarkTimes(media.xml, 2, 6000, bookmarks), S_OK);
    // Playback and saving send the same bytes, hence the two equal entries at the end of `golden`.
    for (const auto kind : {ServerRequestKind::Mp3Playback, ServerRequestKind::Mp3Save}) {
        http::Request mp3(
            ServerRequestSpec(kind, {media.mp3.host, kMediaPort}, media.mp3.path, {}, {}));
        ASSERT_EQ(mp3.Send(), http::Failure::None);
        EXPECT_EQ(mp3.Status(), 200);
    }

    // Written out instead of built with the plug-in's helpers, so a change in any of them shows.
    // Speed 0 goes out as 50, the session is padded to three digits, and blanks in the site and
    // the words become %20, while the bookmark tags go out unescaped.
    const std::string form =
        "voiceName=Kate&speedValue=50&VL=s%201&text=<bookmark mark=\"001:0\""
        "/>Hello%20<bookmark mark=\"001:1\"/>world.";
    const std::string common = " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: Vocaline 6.0\r\n";
    const std::string fresh = "Pragma: no-cache\r\nCache-Control: no-cache\r\n";
    const std::string formType = "Content-Type: application/x-www-form-urlencoded\r\n";
    // Order and letter case of the header lines count, as the comparison is of raw bytes: the
    // speech request alone has the lower-case expect and accept lines, and they stand before the
    // cache lines. The length 15 is that of "query=getVoices". The MP3 requests are POSTs without
    // a body and still state a length of 0.
    const std::vector<std::string> golden = {
        "POST /SpeechNAServer/user.html" + common + formType + fresh +
            "Content-Length: 15\r\n\r\nquery=getVoices",
        "POST /SpeechNAServer/index.html" + common + formType +
            "expect: 100-continue\r\naccept: */*\r\n" + fresh +
            "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form,
        "GET /speech/0.xml" + common + fresh + "\r\n",
        "POST /speech/0.mp3" + common + fresh + "Content-Length: 0\r\n\r\n",
        "POST /speech/0.mp3" + common + fresh + "Content-Length: 0\r\n\r\n",
    };
    const auto requests = server->Requests();
    // Stops the test on a missing or extra request, so the loop below cannot index past the end.
    ASSERT_EQ(requests.size(), golden.size());
    for (std::size_t i = 0; i < golden.size(); ++i)
        EXPECT_EQ(requests[i].raw, golden[i]) << "request " << i;

    // The server heard the words, and its bookmark times came back in order.
    const auto speeches = server->Speeches();
    ASSERT_EQ(speeches.size(), 1u);
    EXPECT_EQ(speeches[0].words, (std::vector<std::string>{"Hello ", "world."}));
    EXPECT_EQ(speeches[0].site, "s 1");
    ASSERT_EQ(bookmarks.size(), 2u);
    EXPECT_EQ(bookmarks[0].session, 1);
    EXPECT_EQ(bookmarks[0].word, 0);
    EXPECT_EQ(bookmarks[1].word, 1);
    EXPECT_LT(bookmarks[0].time, bookmarks[1].time);
    // The time must be the very one the server gave the second word, not just a later one than the
    // first.
    EXPECT_EQ(bookmarks[1].time, speeches[0].marks[1].time);

    // Each exchange is in the protocol log.
    const std::string log = Log();
    EXPECT_TRUE(log.starts_with("Logging started - "));
    // Each text is searched for on its own, so their order in the log is not checked.
    for (const std::string& line : std::vector<std::string>{
             "\t\tRequest >>>>>>", "http://" + host + "/SpeechNAServer/user.html",
             "http://" + host + "/SpeechNAServer/index.html", std::string("\t\tResponse <<<<<<"),
             "Getting xml File ::\t\thttp://" + host + "/speech/0.xml",
             "Finished downloading ::\t\thttp://" + host + "/speech/0.xml", voices, reply,
             std::string(79, '_')})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// The test server keeps its newest speeches: once more have been spoken, the oldest one's bookmark
// XML and MP3 are gone, the others' still served.
TEST_F(ServerRequests, TheTestServerKeepsItsNewestSpeechesTheOldestGoingFirst) {
    VL_START_SPEECH_SERVER(server);
    const std::size_t kept = vl::testing::TestSpeechServer::kSpeechesKept;
    // One speech more than the server keeps, so exactly one, the first, has to go.
    std::vector<MediaAddresses> media(kept + 1);
    for (std::size_t i = 0; i < media.size(); ++i) {
        std::string reply;
        ASSERT_EQ(requestSpeech(server->server(), escapeParameter("Kate"), SpeedText(0),
                                escapeParameter("s 1"),
                                BuildSpeechText({"w" + std::to_string(i)}, 1, true), 6000, reply),
                  S_OK);
        ASSERT_EQ(SplitSpeechReply(reply, media[i]), S_OK);
    }
    const auto status = [](const HostAndPath& address, ServerRequestKind kind) {
        http::Request request(
            ServerRequestSpec(kind, {address.host, kMediaPort}, address.path, {}, {}));
        // A request that fails to go through gives 0, which is neither of the two statuses
        // expected below.
        return request.Send() == http::Failure::None ? request.Status() : 0;
    };
    // These are the speeches at the edges: 0 is the one dropped, 1 the oldest still kept, and
    // `kept` the newest.
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}, kept}) {
        const int expected = i == 0 ? 404 : 200;
        EXPECT_EQ(status(media[i].xml, ServerRequestKind::BookmarkXml), expected) << "speech " << i;
        EXPECT_EQ(status(media[i].mp3, ServerRequestKind::Mp3Playback), expected) << "speech " << i;
    }
    const auto speeches = server->Speeches();
    ASSERT_EQ(speeches.size(), kept);
    EXPECT_EQ(speeches.front().words, std::vector<std::string>{"w1"});
    EXPECT_EQ(speeches.back().words, std::vector<std::string>{"w" + std::to_string(kept)});
}

TEST_F(ServerRequests, EveryFailedReplyMapsToItsCodeAndALogLine) {
    VL_START_SPEECH_SERVER(server);
    const std::string host = server->server();
    struct Case {
        const char* why;
        Route route;
        Fault fault;
        HRESULT code;
    };
    // Each row breaks one route and leaves the others working. A row that expects S_OK therefore
    // says that the whole chain, from voice list to bookmark times, gets through in spite of the
    // fault.
    const std::vector<Case> cases = {
        {"voice list: server error status", Route::VoiceList, Fault::Status500, kCannotConnect},
        {"voice list: 408", Route::VoiceList, Fault::Status408, kRequestTimedOut},
        {"voice list: cut short", Route::VoiceList, Fault::TruncatedBody, kCannotConnect},
        {"voice list: no length is no fault", Route::VoiceList, Fault::NoContentLength, S_OK},
        {"speech: busy", Route::Speech, Fault::BusyReply, kServerBusy},
        {"speech: error", Route::Speech, Fault::ErrorReply, kServerError},
        {"speech: voice error", Route::Speech, Fault::VoiceErrorReply, kServerVoiceError},
        {"speech: 500", Route::Speech, Fault::Status500, kCannotConnect},
        {"speech: 408", Route::Speech, Fault::Status408, kRequestTimedOut},
        {"speech: no mp3 address", Route::Speech, Fault::MissingMp3Address, kInvalidResponse},
        {"xml: 408", Route::BookmarkXml, Fault::Status408, kRequestTimedOut},
        {"xml: 500", Route::BookmarkXml, Fault::Status500, kCannotConnect},
        {"xml: cut short", Route::BookmarkXml, Fault::TruncatedBody, kCannotConnect},
        {"xml: partly unreadable is no fault", Route::BookmarkXml, Fault::MalformedXml, S_OK},
        {"xml: no length is no fault", Route::BookmarkXml, Fault::NoContentLength, S_OK},
    };
    for (const auto& c : cases) {
        server->SetFault(c.route, c.fault);
        HRESULT result = S_OK;
        std::string reply;
        // Each step runs only if the one before succeeded, so `result` holds the code of the first
        // failure. A fault on the XML route shows only after the voice list and speech requests
        // have passed.
        result = requestVoiceList(host, 2000, reply);
        if (SUCCEEDED(result)) result = requestSpeech(host, "Kate", "50", "", Words(), 6000, reply);
        MediaAddresses media;
        if (SUCCEEDED(result)) result = SplitSpeechReply(reply, media);
        std::vector<Bookmark> bookmarks;
        if (SUCCEEDED(result)) result = fetchBookmarkTimes(media.xml, 2, 6000, bookmarks);
        EXPECT_EQ(result, c.code) << c.why;
        // The server's own error replies are logged as no connection; the reply that names no
        // MP3 is reported by the speak worker, which splits it.
        const bool serverReply =
            c.route == Route::Speech && c.fault != Fault::Status500 && c.fault != Fault::Status408;
        com::ErrorDetails error;
        if (FAILED(c.code) && c.fault != Fault::MissingMp3Address) {
            ASSERT_TRUE(com::TakeErrorInfo(error)) << c.why;
            EXPECT_EQ(error.description, MessageText(c.code).value()) << c.why;
            char line[64];
            // A failure HRESULT is negative, so it is cast to unsigned to print as eight hex
            // digits; E_FAIL would read 0x80004005.
            std::snprintf(line, sizeof line, "\t\tError <<<<<< 0x%08X",
                          static_cast<unsigned>(c.code));
            const std::string logged = serverReply ? std::string("Cannot connect.") : line;
            EXPECT_NE(Log().find(logged), std::string::npos) << c.why;
        }
        // Empties the error info for rows that did not take it above, so that one row's error
        // cannot satisfy the next row's check.
        com::TakeErrorInfo(error);
        // The rows share one server, and a fault left on an earlier route would stop later rows
        // before they reach their own.
        server->SetFault(c.route, Fault::None);
    }
}

// A request sent by hand and the status it must be answered with.
struct RawCase {
    const char* why;
    std::string request;
    int status;
};

// A web page the user has open reaches the server through its address however it is asked to:
// by a name of its own made to point there (its Host line says that name), or by posting a form
// to the address itself (its Origin line says which page). Neither is heard or spoken, and the
// plug-in's own requests are answered as ever.
TEST_F(ServerRequests, TheTestServerRefusesWhatAWebPageSends) {
    VL_START_SPEECH_SERVER(server);
    const std::string address = server->http().address();
    const std::string form = "voiceName=Kate&speedValue=50&VL=page&text=Spoken.";
    // `lines` goes in right after the request line, so each row decides whether there is a Host
    // line and what it says. Every line passed must bring its own line end.
    const auto post = [&](const std::string& lines) {
        return "POST /SpeechNAServer/index.html HTTP/1.1\r\n" + lines +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(form.size()) + "\r\n\r\n" + form;
    };
    // A wrong or absent Host gives 421, and a right Host with a foreign Origin gives 403. The
    // first row has both wrong and gets 421, so the Host decides first. Only the last row may
    // succeed: the counts below rest on four refusals and one request heard.
    const RawCase cases[] = {
        {"a page whose own name points at the address",
         post("Host: rebound.example\r\nOrigin: http://rebound.example\r\n"), 421},
        {"a page that posts to the address itself",
         post("Host: " + address + "\r\nOrigin: http://page.example\r\n"), 403},
        {"another port of the address", post("Host: " + address + ":8080\r\n"), 421},
        {"no Host line", post(""), 421},
        {"the address with its port 80, as a program may write it",
         post("Host: " + address + ":80\r\n"), 200},
    };
    for (const RawCase& c : cases)
        EXPECT_EQ(RawStatus(address, 80, c.request), c.status) << c.why;
    EXPECT_EQ(server->Requests().size(), 1u) << "only the last was heard";
    EXPECT_EQ(server->Speeches().size(), 1u) << "only the last was spoken";
    EXPECT_EQ(server->http().Refused(), 4u);
    // The plug-in's own request must still be answered after the refusals.
    std::string voices;
    EXPECT_EQ(requestVoiceList(server->server(), 2000, voices), S_OK);
}

// However many connections come, a server serves `workers` of them at once, each on a worker
// thread, holds `queued` more for `queueWait` and answers 503 to the rest at once; a request over
// its bounds (head, body, time) is answered with its status without reaching the handler.
TEST(HttpServerBounds, ConnectionsBeyondTheWorkersWaitABoundedTimeInABoundedQueue) {
    // The waits are short because this test runs in real time. The head and body bounds of 1024
    // bytes lie below the 2000 used in the rows further down, and 1024 kept exchanges are far more
    // than the test makes, so none is missing from the final list.
    const vl::testing::HttpServerLimits limits{.workers = 2,
                                               .queued = 2,
                                               .queueWait = std::chrono::milliseconds(300),
                                               .requestWithin = std::chrono::milliseconds(300),
                                               .headBytes = 1024,
                                               .bodyBytes = 1024,
                                               .exchangesKept = 1024};
    // Linux lists one directory per thread of the process here. The count is taken before the
    // server starts, so that the difference later is what the server added.
    const auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator());
    };
    const auto before = threads();
    std::string error;
    // Port 0 lets the system pick a free port, so this test needs no root and is not skipped.
    // Peers and hosts are left open, so that what gets refused is refused for its bounds.
    auto server =
        HttpServer::Start("127.0.0.1", 0,
                          [](const vl::testing::HttpExchange& in, vl::testing::HttpReply& out) {
                              // Holds the worker until ReleaseStalls; the handler then goes on to
                              // send its 200, which the stalled clients read near the end.
                              if (in.target == "/stall") out.Stall();
                              out.Send(200, "served");
                          },
                          &error,
                          {.peers = vl::testing::HttpPeers::Anyone,
                           .hosts = vl::testing::HttpHosts::Any,
                           .limits = limits});
    ASSERT_TRUE(server) << error;
    const auto get = [](const std::string& target) {
        return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    };
    // The clients are kept here because destroying one would close its connection while the server
    // still holds it.
    std::vector<std::unique_ptr<RawClient>> stalled, queued;
    for (int i = 0; i < 2; ++i) {
        stalled.push_back(std::make_unique<RawClient>("127.0.0.1", server->port()));
        stalled.back()->Send(get("/stall"));
    }
    // Both workers must be taken before anything is queued; a free one would serve a "/queued"
    // request at once.
    ASSERT_TRUE(server->WaitForStalls(2));
    // Taken before the connections are made, so the time measured below cannot come out shorter
    // than their real wait in the queue.
    const auto queuedAt = std::chrono::steady_clock::now();
    for (int i = 0; i < 2; ++i) {
        queued.push_back(std::make_unique<RawClient>("127.0.0.1", server->port()));
        queued.back()->Send(get("/queued"));
    }
    // The acceptor takes connections in the order they came: the two above are in the queue,
    // which the workers, both stalled, cannot take from, when this one comes.
    EXPECT_EQ(RawStatus("127.0.0.1", server->port(), get("/over")), 503)
        << "a connection over the queue's bound";
    EXPECT_EQ(server->Workers(), 2);
    EXPECT_LE(threads() - before, 3) << "the acceptor and two workers";
    // Read while the workers are still stalled. If the stalls were released first, a worker could
    // take these connections and answer 200.
    for (auto& client : queued)
        EXPECT_EQ(client->Status(), 503) << "the queue's wait is bounded";
    EXPECT_GE(std::chrono::steady_clock::now() - queuedAt, limits.queueWait);
    server->ReleaseStalls();
    for (auto& client : stalled)
        EXPECT_EQ(client->Status(), 200);

    // The 413 row sends no body at all, so the refusal has to come from the stated length of 2000.
    // The two 408 rows keep the connection open and send nothing more, the second after 4 of its
    // 10 bytes, and are answered once `requestWithin` has run out.
    const RawCase cases[] = {
        {"a head over its bound",
         "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX: " + std::string(2000, 'x') + "\r\n\r\n", 431},
        {"a body over its bound, refused before it is sent",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2000\r\n\r\n", 413},
        {"half a head, then nothing", "GET / HTTP/1.1\r\nHost: 127", 408},
        {"a body cut short, then nothing",
         "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\nhalf", 408},
        {"a request within its bounds", get("/whole"), 200},
    };
    for (const RawCase& c : cases)
        EXPECT_EQ(RawStatus("127.0.0.1", server->port(), c.request), c.status) << c.why;
    std::vector<std::string> heard;
    for (const auto& exchange : server->Exchanges())
        heard.push_back(exchange.target);
    // Only requests that reached the handler are listed: the two stalled ones and the last row.
    EXPECT_EQ(heard, (std::vector<std::string>{"/stall", "/stall", "/whole"}));
    // One connection over the queue's bound, two that waited too long in it, and the four rows
    // answered 431, 413, 408 and 408.
    EXPECT_EQ(server->Refused(), 7u);
}

TEST_F(ServerRequests, NobodyListeningIsNoConnection) {
    // Started only to obtain an address, then shut down, so that nothing listens on its port. The
    // handler can be null because no request is made while it runs.
    auto closed = HttpServer::Start("127.0.0.1", 0, nullptr);
    const std::string server = closed->authority();
    closed.reset();
    std::string reply;
    EXPECT_EQ(requestVoiceList(server, 2000, reply), kCannotConnect);
    EXPECT_EQ(requestSpeech(server, "Kate", "50", "", "x", 6000, reply), kCannotConnect);
    // Port 99999 is out of range, so this address cannot be used at all; the caller gets the same
    // code as for a server that does not answer.
    EXPECT_EQ(requestVoiceList("h:99999", 2000, reply), kCannotConnect);
}

TEST_F(ServerRequests, StalledRepliesTimeOutOnTheLayerClock) {
    VL_START_SPEECH_SERVER(server);
    win::ScopedVirtualClock clock;
    const std::string host = server->server();
    // The speech request times out as its own code; a stalled bookmark XML cannot be had.
    server->SetFault(Route::Speech, Fault::SlowFirstBytes);
    // The request blocks until it times out, so it runs beside this thread, which has to move the
    // clock forward.
    vl::testing::Aside speech(*clock, [&] {
        std::string reply;
        return requestSpeech(host, "Kate", "50", "", Words(), 6000, reply);
    });
    // The clock may move only once the request is being held by the server; time that passed
    // earlier would not test the wait for a reply.
    ASSERT_TRUE(server->http().WaitForStalls(1));
    // Up to 30 seconds of virtual time, well beyond the request's own limit of 6000 ms, so the
    // timeout is sure to fall within it.
    ASSERT_TRUE(vl::testing::AdvanceUntilReady(*clock, win::Millis(30'000), speech));
    EXPECT_EQ(speech.get(), kRequestTimedOut);
    // Lets the held handler finish, so that the server can go on to the next requests.
    server->http().ReleaseStalls();

    // The speech request has to work again, because the XML address for the second half comes from
    // its reply.
    server->SetFault(Route::Speech, Fault::None);
    server->SetFault(Route::BookmarkXml, Fault::StallMidBody);
    std::string reply;
    ASSERT_EQ(requestSpeech(host, "Kate", "50", "", Words(), 6000, reply), S_OK);
    MediaAddresses media;
    ASSERT_EQ(SplitSpeechReply(reply, media), S_OK);
    vl::testing::Aside xml(*clock, [&] {
        std::vector<Bookmark> bookmarks;
        return fetchBookmarkTimes(media.xml, 2, 6000, bookmarks);
    });
    // The count runs on from the first half: the released speech stall is still the first, and the
    // XML stall makes two.
    ASSERT_TRUE(server->http().WaitForStalls(2));
    ASSERT_TRUE(vl::testing::AdvanceUntilReady(*clock, win::Millis(30'000), xml));
    EXPECT_EQ(xml.get(), kCannotConnect);
    EXPECT_NE(Log().find("timed out"), std::string::npos);
}

}  // namespace
