/*
 * Fetches a URL into a part file beside the target and gives that file the target's name only at
 * the end. DownloadToFile checks the address and the target, sends the request, then moves the
 * body chunk by chunk from Available and Read into PartFile::Write. Early returns leave their
 * result in one shared outcome, while the PartFile destructor removes the temporary name. Commit
 * comes after the length check because it is the step that makes the target visible.
 */
#include "platform/http/download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <vector>

#include "platform/http/url.h"
#include "platform/win/unique_fd.h"

namespace fs = std::filesystem;

namespace vl::http {
namespace {

// A temporary file beside the target that is removed unless it was made the target.
class PartFile {
public:
    explicit PartFile(const fs::path& target) {
        // For /home/u/a.pdf the pattern is /home/u/.a.pdf.part.XXXXXX, and mkostemp writes the
        // chosen name over the six X. Staying in the target's directory keeps both names on one
        // file system, which link and rename need.
        std::string pattern = (target.parent_path() / ("." + target.filename().string())).string();
        pattern += ".part.XXXXXX";
        fd_.reset(::mkostemp(pattern.data(), O_CLOEXEC));  // O_EXCL, mode 0600
        if (fd_) path_ = pattern;
    }
    ~PartFile() {
        fd_.reset();
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool ok() const { return static_cast<bool>(fd_); }

    // A write may take only part of the data, so the rest is offered again. On false, errno holds
    // the cause, and the caller must read it before making another call.
    bool Write(const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(fd_.get(), data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            data += n;
            size -= std::size_t(n);
        }
        return true;
    }

    // Closes the file and puts it in the target's place: as a new name (link refuses any file
    // or link already there) unless `replace`. errno on failure.
    int Commit(const fs::path& target, bool replace) {
        // A file that cannot be synced is closed and removed with the part file.
        if (::fsync(fd_.get()) != 0) return errno;
        // release gives up ownership first, so the destructor does not close the same descriptor
        // number again, even when close fails.
        if (::close(fd_.release()) != 0) return errno;
        if (replace) {
            struct stat st {};
            // lstat looks at a link itself, so a link or a directory at the target gives EEXIST,
            // which DownloadToFile turns into TargetExists.
            if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return EEXIST;
            if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
        } else if (::link(path_.c_str(), target.c_str()) != 0) {
            return errno;
        }
        // After rename the part name is gone and must not be unlinked. After link both names stand
        // for the same file, so path_ is kept and the destructor drops the part name.
        if (replace) path_.clear();
        return 0;
    }

private:
    win::UniqueFd fd_;
    std::string path_;
};

// Text that is not wholly a decimal number, or that overflows 64 bits, counts as no length: "12x"
// stops at the x, so p != end.
std::optional<std::uint64_t> ContentLength(const Request& request) {
    const auto header = request.Header("Content-Length");
    if (!header) return std::nullopt;
    std::uint64_t length = 0;
    const char* end = header->data() + header->size();
    const auto [p, ec] = std::from_chars(header->data(), end, length);
    if (ec != std::errc() || p != end) return std::nullopt;
    return length;
}

}  // namespace

const char* Describe(DownloadResult result) {
    switch (result) {
        case DownloadResult::Saved:
            return "saved";
        case DownloadResult::BadAddress:
            return "not an http address";
        case DownloadResult::Transfer:
            return "the transfer failed";
        case DownloadResult::HttpStatus:
            return "the server did not send the document";
        case DownloadResult::Incomplete:
            return "the document was cut short";
        case DownloadResult::TooLarge:
            return "the document is too large";
        case DownloadResult::Cancelled:
            return "cancelled";
        case DownloadResult::CannotWrite:
            return "the file could not be written";
        case DownloadResult::TargetExists:
            return "the file exists already";
    }
    return "?";
}

DownloadOutcome DownloadToFile(const DownloadSpec& spec, const DownloadProgress& progress,
                               Cancellation* cancel) {
    DownloadOutcome outcome;
    const auto parts = CrackUrl(spec.url);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https")) {
        outcome.result = DownloadResult::BadAddress;
        return outcome;
    }
    std::error_code ec;
    // This check spares a needless transfer; link in Commit decides again, since a file may appear
    // meanwhile.
    if (!spec.replace && (fs::symlink_status(spec.target, ec).type() != fs::file_type::not_found)) {
        outcome.result = DownloadResult::TargetExists;
        return outcome;
    }
    if (progress && !progress(0)) {
        outcome.result = DownloadResult::Cancelled;
        return outcome;
    }
    const bool secure = parts->scheme == "https";
    Request request({.host = parts->host,
                     .port = parts->port.value_or(secure ? 443 : 80),
                     .path = parts->path,
                     .timeouts = spec.timeouts,
                     .bypassCache = true,
                     .userAgent = spec.userAgent,
                     .secure = secure});
    const auto fail = [&](DownloadResult result, Failure failure = Failure::None) {
        outcome.result = result;
        outcome.failure = failure;
        return outcome;
    };
    const auto failed = [&](Failure failure) {
        return fail(
            failure == Failure::Cancelled ? DownloadResult::Cancelled : DownloadResult::Transfer,
            failure);
    };
    const Cancellation::Attached attached(cancel, request);
    if (cancel && !attached) return failed(Failure::Cancelled);
    if (const Failure f = request.Send(); f != Failure::None) return failed(f);
    outcome.status = request.Status();
    if (outcome.status != 200) return fail(DownloadResult::HttpStatus);
    const auto length = ContentLength(request);
    if (length && *length > spec.maxBytes) return fail(DownloadResult::TooLarge);

    PartFile part(spec.target);
    if (!part.ok()) {
        outcome.error = errno;
        return fail(DownloadResult::CannotWrite);
    }
    // A chunk size of 0 becomes 1: Read into an empty buffer would take nothing, and the loop
    // would not end.
    std::vector<char> chunk(spec.chunkBytes > 0 ? spec.chunkBytes : 1);
    for (;;) {
        std::size_t count = 0;
        const Failure f = request.Available(count);
        // With a length of 1000 and 400 bytes received, a broken exchange is Incomplete; without a
        // known length it is Transfer.
        if (f == Failure::Exchange && length && outcome.bytes < *length)
            return fail(DownloadResult::Incomplete, f);
        if (f != Failure::None) return failed(f);
        if (count == 0) break;
        // If 50000 bytes wait and the chunk holds 16384, this takes 16384 and the next Available
        // reports the other 33616 without waiting.
        const std::size_t got = request.Read({chunk.data(), std::min(count, chunk.size())});
        outcome.bytes += got;
        // Tested before the write: with a cap of 100, a second chunk of 60 makes 120 and is not
        // written.
        if (outcome.bytes > spec.maxBytes) return fail(DownloadResult::TooLarge);
        if (!part.Write(chunk.data(), got)) {
            outcome.error = errno;
            return fail(DownloadResult::CannotWrite);
        }
        if (progress && !progress(outcome.bytes)) return fail(DownloadResult::Cancelled);
    }
    if (length && outcome.bytes != *length) return fail(DownloadResult::Incomplete);
    if (const int error = part.Commit(spec.target, spec.replace); error != 0) {
        outcome.error = error;
        return fail(error == EEXIST ? DownloadResult::TargetExists : DownloadResult::CannotWrite);
    }
    return outcome;
}

}  // namespace vl::http
