/*
 * Downloads from a small loopback HTTP server and checks both the reported outcome and what is on
 * disk afterwards. A test starts the server with a handler that plays one kind of reply, builds a
 * spec that points at it and runs the download, on a second thread where it has to move a clock or
 * cancel meanwhile. Serve has to come before Spec, because the address is taken from the running
 * server.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "platform/http/download.h"
#include "platform/testing/advance_until.h"
#include "platform/testing/http_server.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"

namespace {

namespace fs = std::filesystem;
namespace http = vl::http;
using vl::testing::HttpExchange;
using vl::testing::HttpReply;
using vl::testing::HttpServer;

// 40 rounds of the 256 values make 10240 bytes: more than one chunk of 8162, and with the zero and
// line-end bytes that a text copy could damage.
std::string EveryByte() {
    std::string bytes;
    for (int round = 0; round < 40; ++round)
        for (int b = 0; b < 256; ++b)
            bytes += char(b);
    return bytes;
}

// For an empty file the insertion only sets the stream's fail bit, and the result is still an
// empty string.
std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Names in the folder: the target and no leftover temporary file.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class DownloadToFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = vl::win::Machine::Root() / "downloads";
        fs::create_directories(folder_);
    }
    void Serve(HttpServer::Handler handler) {
        server_ = HttpServer::Start("127.0.0.1", 0, std::move(handler));
        ASSERT_NE(server_, nullptr);
    }
    // The target's name stays the same whatever path is asked for, so a second download in one
    // test meets the file of the first.
    http::DownloadSpec Spec(const std::string& path = "/doc.pdf") {
        return {.url = "http://" + server_->authority() + path, .target = folder_ / "doc.pdf"};
    }
    fs::path folder_;
    std::unique_ptr<HttpServer> server_;
};

TEST_F(DownloadToFile, SavesTheBodyExactlyWithProgressPerChunk) {
    for (const std::string& body : {EveryByte(), std::string("%PDF-1.4 small"), std::string()}) {
        Serve([body](const HttpExchange&, HttpReply& out) { out.Send(200, body); });
        auto spec = Spec();
        spec.chunkBytes = 8162;
        std::vector<std::uint64_t> seen;
        const auto outcome = http::DownloadToFile(spec, [&](std::uint64_t n) {
            seen.push_back(n);
            return true;
        });
        ASSERT_EQ(outcome.result, http::DownloadResult::Saved) << http::Describe(outcome.result);
        EXPECT_EQ(FileBytes(spec.target), body);
        EXPECT_EQ(outcome.bytes, body.size());
        // An empty body still has to report once; the first and the last report are then both 0.
        EXPECT_EQ(seen.front(), 0u);
        EXPECT_EQ(seen.back(), body.size());
        EXPECT_EQ(Listing(folder_), std::vector<std::string>{"doc.pdf"});
        // Exactly owner read and write: no bit for group or others, and no execute bit.
        EXPECT_EQ(fs::status(spec.target).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        // The request asks caches for a fresh copy.
        const auto exchanges = server_->Exchanges();
        ASSERT_EQ(exchanges.size(), 1u);
        EXPECT_EQ(exchanges[0].Header("Cache-Control"), "no-cache");
        // The next round saves to the same name without replace, so a file left here would end it
        // with TargetExists.
        fs::remove(spec.target);
        server_.reset();
    }
}

TEST_F(DownloadToFile, LeavesNoFileWhenTheDocumentIsNotWhole) {
    struct Case {
        const char* name;
        HttpServer::Handler handler;
        http::DownloadResult expected;
    };
    const std::string big(5000, 'x');
    const Case cases[] = {
        {"404", [](const HttpExchange&, HttpReply& out) { out.Send(404, "<html>missing</html>"); },
         http::DownloadResult::HttpStatus},
        {"cut short",
         [](const HttpExchange&, HttpReply& out) {
             // 3000 of the announced 4000 bytes come. Both numbers are under the limit of 4096, so
             // only the missing 1000 can be the reason for the failure.
             out.Write("HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n");
             out.Write(std::string(3000, 'a'));
         },
         http::DownloadResult::Incomplete},
        {"said too large", [big](const HttpExchange&, HttpReply& out) { out.Send(200, big); },
         http::DownloadResult::TooLarge},
        {"too large without a length",
         [big](const HttpExchange&, HttpReply& out) {
             // Without a length the excess shows only by counting what arrives: 5000 bytes against
             // a limit of 4096.
             out.Write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big);
         },
         http::DownloadResult::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.handler);
        auto spec = Spec();
        spec.maxBytes = 4096;
        spec.chunkBytes = 1000;
        EXPECT_EQ(http::DownloadToFile(spec).result, c.expected);
        EXPECT_TRUE(Listing(folder_).empty());
        server_.reset();
    }
}

TEST_F(DownloadToFile, AStalledBodyTimesOutOnTheLayerClock) {
    vl::win::ScopedVirtualClock clock;
    Serve([](const HttpExchange&, HttpReply& out) {
        out.Write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf");
        out.Stall();
    });
    auto spec = Spec();
    spec.timeouts.receive = 5000;
    vl::testing::Aside result(*clock, [&] { return http::DownloadToFile(spec); });
    // The clock stands still until the handler has written 4 of its 100 bytes and stalled. Up to
    // 6000 ms of virtual time then pass the receive time-out of 5000 ms.
    ASSERT_TRUE(server_->WaitForStalls(1));
    ASSERT_TRUE(vl::testing::AdvanceUntilReady(*clock, vl::win::Millis(6000), result));
    const auto outcome = result.get();
    EXPECT_EQ(outcome.result, http::DownloadResult::Transfer);
    EXPECT_EQ(outcome.failure, http::Failure::Timeout);
    EXPECT_TRUE(Listing(folder_).empty());
    server_->ReleaseStalls();
}

TEST_F(DownloadToFile, NeverWritesThroughAnExistingFileOrLink) {
    Serve([](const HttpExchange&, HttpReply& out) { out.Send(200, "new"); });
    const fs::path elsewhere = folder_.parent_path() / "elsewhere";
    // The link dangles: an existence check that follows it finds nothing, and an open that follows
    // it could create the file elsewhere. Hence the checks of that other path as well as of the
    // result.
    fs::create_symlink(elsewhere, folder_ / "doc.pdf");
    EXPECT_EQ(http::DownloadToFile(Spec()).result, http::DownloadResult::TargetExists);
    EXPECT_FALSE(fs::exists(elsewhere));
    auto spec = Spec();
    spec.replace = true;  // replacing is for regular files only
    EXPECT_EQ(http::DownloadToFile(spec).result, http::DownloadResult::TargetExists);
    EXPECT_FALSE(fs::exists(elsewhere));
    fs::remove(folder_ / "doc.pdf");
    std::ofstream(folder_ / "doc.pdf") << "old";
    EXPECT_EQ(http::DownloadToFile(Spec()).result, http::DownloadResult::TargetExists);
    EXPECT_EQ(http::DownloadToFile(spec).result, http::DownloadResult::Saved);
    EXPECT_EQ(FileBytes(folder_ / "doc.pdf"), "new");
    EXPECT_EQ(http::DownloadToFile({.url = "ftp://x/doc.pdf", .target = folder_ / "b.pdf"}).result,
              http::DownloadResult::BadAddress);
}

TEST_F(DownloadToFile, TheProgressCallbackCanStopIt) {
    Serve([](const HttpExchange&, HttpReply& out) { out.Send(200, std::string(20000, 'p')); });
    auto spec = Spec();
    spec.chunkBytes = 1000;
    // The first report of 3000 or more returns false, which has to end the transfer although most
    // of the 20000 bytes are still to come.
    EXPECT_EQ(http::DownloadToFile(spec, [](std::uint64_t n) { return n < 3000; }).result,
              http::DownloadResult::Cancelled);
    EXPECT_TRUE(Listing(folder_).empty());
}

TEST_F(DownloadToFile, ACancellationFromAnotherThreadGivesItUpInAnyStep) {
    // The server stalls before its reply, or in the body after some bytes; the transfer has no
    // time-out that would end it.
    for (const bool inBody : {false, true}) {
        SCOPED_TRACE(inBody ? "in the body" : "before the reply");
        Serve([inBody](const HttpExchange&, HttpReply& out) {
            // Deliver has the bytes received before the stall shows, so the cancellation meets a
            // transfer that is already in its body.
            if (inBody) out.Deliver("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nsome");
            out.Stall();
        });
        auto spec = Spec();
        spec.timeouts = {.connect = 0, .send = 0, .receive = 0};
        // Declared before the future, whose destructor waits for the thread, so that the thread
        // never outlives what it refers to.
        http::Cancellation cancel;
        auto saved = std::async(std::launch::async,
                                [&] { return http::DownloadToFile(spec, {}, &cancel).result; });
        ASSERT_TRUE(server_->WaitForStalls(1));
        cancel.Cancel();
        EXPECT_EQ(saved.get(), http::DownloadResult::Cancelled);
        EXPECT_TRUE(Listing(folder_).empty());
        // Cancelled for good: a later transfer does not begin.
        EXPECT_EQ(http::DownloadToFile(spec, {}, &cancel).result, http::DownloadResult::Cancelled);
        // Still the one exchange of the first call: the second call ended without reaching the
        // server.
        EXPECT_EQ(server_->Exchanges().size(), 1u);
        server_.reset();
    }
}

}  // namespace
