/*
 * Fetches an MP3 over HTTP and puts it at a path the caller names, blocking until the file is in
 * place or a step has failed. The reply's status and size are checked first, then the body goes to
 * a temporary file piece by piece, so memory holds one piece and not the whole MP3. The running
 * byte total drives the size limit, the progress display and the final length check. The target
 * changes only in the last step, once the content and mode are settled.
 */
#include "speech/plugins/qlSpeechServerPlugin/Mp3Download.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/http/request.h"
#include "platform/win/files.h"
#include "platform/win/new_file.h"
#include "platform/win/paths.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerProtocolLog.h"
#include "speech/plugins/qlSpeechServerPlugin/ServerRequests.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechServerErrors.h"

namespace vl::speech {
namespace {

HRESULT FromErrno(int error) {
    return HRESULT_FROM_WIN32(win::files::ErrorFromErrno(error));
}

}  // namespace

// Adding half the divisor before dividing does the rounding in whole numbers: 1 of 8 bytes gives
// (200 + 8) / 16 = 13, for 12.5. A zero length is answered first, as it would divide by zero.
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
    // Failures leave through here once the dialog has its text, so that it is closed on each of
    // them.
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
    // Stays empty without the header; the loop then reports no progress and the length check is
    // skipped.
    std::optional<std::uint64_t> length;
    if (const auto header = request.Header("Content-Length"))
        length = std::strtoull(header->c_str(), nullptr, 10);

    // The MP3 comes into a new file beside the target, made under a name of its own (never
    // through what another user put at a name beside it) and the user's alone until it is whole;
    // only then does it replace the target. Dropped on any way out, it goes.
    ServerProtocolLog::Stamped("To temp file beside " + fileAnsi);
    auto temporary = win::NewFile::Create(win::ToHostPath(file), 0600);
    if (!temporary) return fail(FromErrno(temporary.error().code), temporary.error().text);

    std::uint64_t total = 0;
    for (;;) {
        std::size_t count = 0;
        if (const auto failure = request.Available(count); failure != http::Failure::None)
            return fail(TransportFailureCode(ServerRequestKind::Mp3Save, failure),
                        http::Describe(failure));
        if (count == 0) break;
        // Compared by subtraction because total never passes limit, so nothing wraps. With a limit
        // of 1000 and 900 bytes written, 100 more are taken and 101 refused.
        if (count > limit - total)
            return fail(kInvalidResponse,
                        "the MP3 is longer than " + std::to_string(limit) + " bytes");
        std::string piece(count, '\0');
        // Cut to what was really read, or the zero filling would be written and counted as MP3
        // data.
        piece.resize(request.Read(piece));
        if (ServerProtocolLog::IsOn()) ServerProtocolLog::Line(piece.substr(0, piece.find('\0')));
        // errno is converted while the arguments are evaluated, before fail closes the dialog and
        // could change it.
        if (!win::files::WriteFully(temporary->fd(), piece))
            return fail(FromErrno(errno), "cannot write the MP3");
        total += piece.size();
        if (length) progress.SetProgress(ProgressPercent(total, *length));
    }
    // Tested before the empty case: a declared 500 bytes with none received is a connection
    // failure, not an invalid reply.
    if (length && total != *length) return fail(kCannotConnect, "the MP3 ended short");
    if (total == 0) return fail(kInvalidResponse, "the MP3 is empty");
    // Flushed before the move, so that the target's name does not come to stand for data not yet
    // on disk.
    if (win::files::DurableWrites() && ::fsync(temporary->fd()) != 0)
        return fail(FromErrno(errno), "cannot write the MP3");
    ServerProtocolLog::Stamped("\t\tResponse <<<<<<");
    ServerProtocolLog::Line("");
    ServerProtocolLog::Line("\r\n");

    // The layer keeps the read-only attribute itself, whoever runs the program.
    if (const auto attributes = win::files::GetAttributes(file); attributes && attributes->readOnly)
        return fail(E_ACCESSDENIED, "the file to overwrite is read only");
    // Whole, it takes the mode a file the user saves has.
    if (const int error = win::KeepToOwner(temporary->fd(), win::LessUmask(0666)))
        return fail(FromErrno(error), "cannot give the MP3 its mode");
    if (auto placed = std::move(*temporary).Place(); !placed)
        return fail(FromErrno(placed.error().code), placed.error().text);

    // Needed for replies without a length, which have shown no progress so far.
    progress.SetProgress(100);
    progress.Close();
    ServerProtocolLog::Stamped("\t\tFinished download event fired.");
    return S_OK;
}

}  // namespace vl::speech
