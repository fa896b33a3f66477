// Saving an HTTP document into a file, whole or not at all.
//
//   http::DownloadSpec spec{.url = "http://docs.example/a.pdf", .target = "/home/u/a.pdf"};
//   const auto outcome = http::DownloadToFile(spec, [](std::uint64_t received) { return true; });
//   if (outcome.result == http::DownloadResult::Saved) ...
//
// The request bypasses caches. Only a 200 reply counts; its body must be as long as its
// Content-Length (when it gives one) and no longer than the cap. The bytes go into a new
// owner-only temporary file beside the target, which becomes the target only once the body is
// complete: a failed, cut-short or refused transfer leaves no file behind. The target is made new
// (an existing file or link at its place refuses the download) unless `replace` says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/http/request.h"

namespace vl::http {

struct DownloadSpec {
    std::string url{};  // http://host[:port]/path, or https:// (the request's TLS checks)
    std::filesystem::path target{};
    std::uint64_t maxBytes = 256ull << 20;
    std::size_t chunkBytes = 16384;  // the most each read takes
    Timeouts timeouts{};
    std::string userAgent{};
    bool replace = false;  // an existing regular file at the target is replaced
};

enum class DownloadResult {
    Saved,
    BadAddress,   // not an http:// or https:// address
    Transfer,     // the request failed (see `failure`)
    HttpStatus,   // a reply other than 200 (see `status`)
    Incomplete,   // fewer bytes than the Content-Length
    TooLarge,     // over the cap, said or received
    Cancelled,    // the progress callback said stop, or the cancellation (failure Cancelled)
    CannotWrite,  // the temporary file or the target could not be made (see `error`)
    TargetExists,
};
const char* Describe(DownloadResult result);

struct DownloadOutcome {
    DownloadResult result = DownloadResult::Saved;
    Failure failure = Failure::None;
    int status = 0;
    int error = 0;  // errno of a failed write
    std::uint64_t bytes = 0;
};

// Called with the bytes received so far: once before the first read, then after every chunk.
// Answers false to stop the transfer.
using DownloadProgress = std::function<bool(std::uint64_t received)>;

// `cancel`, when given, may give the transfer up from another thread (result Cancelled).
DownloadOutcome DownloadToFile(const DownloadSpec& spec, const DownloadProgress& progress = {},
                               Cancellation* cancel = nullptr);

}  // namespace vl::http
