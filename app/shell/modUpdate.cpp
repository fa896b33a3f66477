#include "app/shell/modUpdate.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>

#include "app/shell/App.h"
#include "app/shell/ReadWriteINI.h"
#include "app/shell/modLocale.h"
#include "platform/base/text.h"
#include "platform/http/download.h"
#include "platform/http/url.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "platform/win/system_info.h"
#include "platform/win/unique_fd.h"

namespace vl::app::modMain {
namespace {

constexpr std::u16string_view kUpdatePath = u"/vl4/updates/english/";
constexpr std::size_t kLinesLookedAt = 10;

// A stalled server must not hold the user-interface thread: each wait without progress is
// bounded, and so is the whole transfer (a server that trickles its bytes).
constexpr http::Timeouts kTimeouts{
    .resolve = 15'000, .connect = 15'000, .send = 15'000, .receive = 15'000};
constexpr std::chrono::seconds kWholeDownload{60};

// Removes the file when the scope ends.
class TemporaryFile {
public:
    TemporaryFile() {
        std::string pattern =
            (win::ToHostPath(GetTempFolder()) / "downloadTest-XXXXXX.dat").string();
        // Made empty and closed at once: the test download writes the file by its name.
        if (!win::UniqueFd(::mkostemps(pattern.data(), 4, O_CLOEXEC))) return;  // O_EXCL, 0600
        path_ = pattern;
    }
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

std::u16string GetTempFolder() {
    const std::u16string temp = win::GetTempPath();
    return win::GetLongPathName(temp).value_or(temp);
}

bool ReadsAsDataFile(std::string_view body) {
    if (body.empty() || body.find('\0') != std::string_view::npos) return false;
    // The first lines joined without their line ends (CR LF, CR or LF each end one).
    std::string head;
    std::size_t lines = 0;
    std::size_t at = 0;
    while (at < body.size() && lines < kLinesLookedAt) {
        const std::size_t end = body.find_first_of("\r\n", at);
        const std::size_t stop = end == std::string_view::npos ? body.size() : end;
        head.append(body.substr(at, stop - at));
        ++lines;
        at = stop;
        if (at < body.size() && body[at] == '\r') {
            ++at;
            if (at < body.size() && body[at] == '\n') ++at;
        } else if (at < body.size()) {
            ++at;
        }
    }
    const std::string lower = text::AnsiLower(head);
    return lower.find("<html") == std::string::npos && lower.find("<doctype") == std::string::npos;
}

bool IsUpdateAddressAllowed(std::u16string_view address) {
    return http::IsSecureOrLoopback(text::ToUtf8(address));
}

std::u16string UpdateBaseAddress(const Program& program) {
    std::u16string base = modLocale::LocalisedText(program, u"Download", u"Url");
    if (!base.empty()) return base;
    const std::u16string host = ReadWriteINI::ReadIniValue(App::Path() + u"\\Update.ini",
                                                           u"Addresses", u"DataFileHost", u"");
    // No host set: no server is known, and nothing is asked of any.
    if (host.empty()) return u"";
    return u"https://" + host + std::u16string(kUpdatePath);
}

bool DownloadDataFile(const std::u16string& address, const std::u16string& target) {
    if (!IsUpdateAddressAllowed(address)) return false;
    const TemporaryFile temp;
    if (temp.path().empty()) return false;
    const win::TimePoint start = win::Now();
    const auto outcome =
        http::DownloadToFile({.url = text::ToUtf8(address),
                              .target = temp.path(),
                              .timeouts = kTimeouts,
                              .replace = true},
                             [&](std::uint64_t) { return win::Now() - start < kWholeDownload; });
    if (outcome.result != http::DownloadResult::Saved) return false;
    const auto body = win::files::ReadAll(win::FromHostPath(temp.path()));
    if (!body || !ReadsAsDataFile(*body)) return false;
    return win::files::WriteAll(target, *body) == ERROR_SUCCESS;
}

}  // namespace vl::app::modMain
