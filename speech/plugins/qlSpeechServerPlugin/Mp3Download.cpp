#include "speech/plugins/qlSpeechServerPlugin/Mp3Download.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/http/request.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerProtocolLog.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerRequests.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechServerErrors.h"

namespace vl::speech {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The temporary file: removed unless it was moved into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        file_.reset();
        if (!kept_) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
        }
    }
    bool Create() {
        file_.reset(std::fopen(path_.c_str(), "w+be"));  // close on exec
        return file_ != nullptr;
    }
    bool Write(std::string_view bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size() &&
               std::fflush(file_.get()) == 0;
    }
    bool Close() { return std::fclose(file_.release()) == 0; }
    // Moves it over `target` in one step.
    std::error_code MoveTo(const std::filesystem::path& target) {
        std::error_code error;
        std::filesystem::rename(path_, target, error);
        if (!error) kept_ = true;
        return error;
    }

private:
    std::filesystem::path path_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    bool kept_ = false;
};

HRESULT FromErrno(int error) {
    return HRESULT_FROM_WIN32(win::files::ErrorFromErrno(error));
}

}  // namespace

long ProgressPercent(std::uint64_t total, std::uint64_t length) {
    if (length == 0) return 100;
    return long((total * 200 + length) / (2 * length));
}

HRESULT downloadMp3ToFile(const HostAndPath& mp3, const std::u16string& file, std::size_t limit,
                          std::int32_t speechTimeout, IqlProgressDialog& progress) {
    const std::string fileAnsi = text::ToAnsi(file);
    ServerProtocolLog::Rule();
    ServerProtocolLog::Stamped("\t\tDownload mp3 from server  --   " + mp3.host + mp3.path +
                               fileAnsi);
    progress.SetText(com::Bstr(MessageText(kDownloadingMp3).value()).get());
    const auto fail = [&](HRESULT code, std::string_view what) {
        progress.Close();
        return FailRequest(code, what);
    };

    LogRequestStart("http://" + mp3.host + mp3.path);
    http::Request request(ServerRequestSpec(ServerRequestKind::Mp3Save, {mp3.host, kMediaPort},
                                            mp3.path, {},
                                            {.speech = speechTimeout, .replyLimit = limit}));
    if (const auto failure = request.Send(); failure != http::Failure::None)
        return fail(TransportFailureCode(ServerRequestKind::Mp3Save, failure),
                    http::Describe(failure));
    if (const int status = request.Status(); status != 200)
        return fail(StatusFailureCode(status), "status " + std::to_string(status));
    if (const auto tooLong = ExceedsLimit(request, limit)) return fail(kInvalidResponse, *tooLong);
    std::optional<std::uint64_t> length;
    if (const auto header = request.Header("Content-Length"))
        length = std::strtoull(header->c_str(), nullptr, 10);

    const std::filesystem::path target = win::ToHostPath(file);
    const std::u16string temporaryName = file + u".~tmp";
    ServerProtocolLog::Stamped("To temp file " + text::ToAnsi(temporaryName));
    TemporaryFile temporary(win::ToHostPath(temporaryName));
    if (!temporary.Create()) return fail(FromErrno(errno), "cannot create the temporary file");

    std::uint64_t total = 0;
    for (;;) {
        std::size_t count = 0;
        if (const auto failure = request.Available(count); failure != http::Failure::None)
            return fail(TransportFailureCode(ServerRequestKind::Mp3Save, failure),
                        http::Describe(failure));
        if (count == 0) break;
        if (count > limit - total)
            return fail(kInvalidResponse,
                        "the MP3 is longer than " + std::to_string(limit) + " bytes");
        std::string piece(count, '\0');
        piece.resize(request.Read(piece));
        if (ServerProtocolLog::IsOn()) ServerProtocolLog::Line(piece.substr(0, piece.find('\0')));
        if (!temporary.Write(piece)) return fail(FromErrno(errno), "cannot write the MP3");
        total += piece.size();
        if (length) progress.SetProgress(ProgressPercent(total, *length));
    }
    if (length && total != *length) return fail(kCannotConnect, "the MP3 ended short");
    if (total == 0) return fail(kInvalidResponse, "the MP3 is empty");
    if (!temporary.Close()) return fail(FromErrno(errno), "cannot write the MP3");
    ServerProtocolLog::Stamped("\t\tResponse <<<<<<");
    ServerProtocolLog::Line("");
    ServerProtocolLog::Line("\r\n");

    // The layer keeps the read-only attribute itself, whoever runs the program.
    if (const auto attributes = win::files::GetAttributes(file); attributes && attributes->readOnly)
        return fail(E_ACCESSDENIED, "the file to overwrite is read only");
    if (const auto error = temporary.MoveTo(target))
        return fail(FromErrno(error.value()), "cannot replace the file");

    progress.SetProgress(100);
    progress.Close();
    ServerProtocolLog::Stamped("\t\tFinished download event fired.");
    return S_OK;
}

}  // namespace vl::speech
