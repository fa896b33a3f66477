// libs: vl_http vl_testing_http vl_win curl
// A 20 MB PDF document over loopback: the download program's transfer (8162-byte reads into a
// temporary file, renamed into place) beside a plain libcurl transfer into nothing.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/http/download.h"
#include "platform/testing/http_server.h"

namespace {

// 20 shifted left by 20 bits is 20 x 1,048,576 = 20,971,520 bytes; the served body and both
// throughput figures use it, so they stay in step.
constexpr std::size_t kDocumentBytes = 20u << 20;

// Both statics are made on the first call and shared by the two benchmarks. The document is
// declared first, so it is destroyed after the server whose handler reads it.
vl::testing::HttpServer& Server() {
    static const std::string document(kDocumentBytes, '%');
    static auto server = vl::testing::HttpServer::Start(
        "127.0.0.1", 0, [](const vl::testing::HttpExchange&, vl::testing::HttpReply& out) {
            out.Send(200, document);
        });
    return *server;
}

std::string Url() {
    return "http://" + Server().authority() + "/big.pdf";
}

void BM_PdfProgramTransfer(benchmark::State& state) {
    const auto target = std::filesystem::temp_directory_path() / "vocaline_bench_big.pdf";
    for (auto _ : state) {
        // Runs inside the timed loop, so each transfer starts without the previous one's file and
        // the removal counts in its time.
        std::filesystem::remove(target);
        const auto outcome =
            vl::http::DownloadToFile({.url = Url(), .target = target, .chunkBytes = 8162});
        if (outcome.result != vl::http::DownloadResult::Saved) state.SkipWithError("failed");
    }
    std::filesystem::remove(target);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kDocumentBytes));
}
BENCHMARK(BM_PdfProgramTransfer)->Unit(benchmark::kMillisecond)->UseRealTime();

// libcurl takes any return other than the full size * count as a write error and aborts the
// transfer.
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

void BM_LibcurlAlone(benchmark::State& state) {
    const std::string url = Url();
    for (auto _ : state) {
        // A new handle for each iteration means no connection is reused, so connecting is part of
        // the time.
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        // A failure doesn't leave the loop body, so the handle is still cleaned up below.
        if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("failed");
        curl_easy_cleanup(curl);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kDocumentBytes));
}
BENCHMARK(BM_LibcurlAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
