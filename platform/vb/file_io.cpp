/*
 * Reads, replaces and extends ANSI text files line by line, raising the runtime's error numbers
 * when the platform layer fails. ReadLines and AppendLine open a TextStream and send an open
 * failure through RaiseOpenError, which refines the code before FileErrorNumber translates it.
 * WriteLines builds the whole content in memory and hands it over in a single call.
 */
#include "platform/vb/file_io.h"

#include "platform/base/text.h"
#include "platform/vb/error.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"

namespace vl::vb {
namespace {

// fopen reports a missing folder as a missing file; the runtime tells the two apart.
[[noreturn]] void RaiseOpenError(std::u16string_view path, LSTATUS error) {
    const auto folder = win::FolderPart(path);
    // Only a path with a folder part is checked. If that folder does not exist, error 53 turns
    // into 76; otherwise the code stays as reported.
    if (error == ERROR_FILE_NOT_FOUND && !folder.empty() && !win::files::IsFolder(folder))
        error = ERROR_PATH_NOT_FOUND;
    Raise(FileErrorNumber(error));
}

}  // namespace

std::int32_t FileErrorNumber(LSTATUS error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return kFileNotFound;
        case ERROR_PATH_NOT_FOUND:
            return kPathNotFound;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return kPermissionDenied;
        case ERROR_INVALID_PARAMETER:
            return kBadFileNameOrNumber;
        case ERROR_WRITE_FAULT:
            return kDeviceIoError;
        default:
            return kPathFileAccessError;
    }
}

std::vector<std::u16string> ReadLines(std::u16string_view path) {
    LSTATUS error = ERROR_SUCCESS;
    // The stream is opened just for its error code, which ReadAll does not report. The content
    // itself is read by the separate call below, which can still fail and then raises error 70.
    if (!win::files::TextStream::Open(path, "r", &error)) RaiseOpenError(path, error);
    const auto bytes = win::files::ReadAll(path);
    if (!bytes) Raise(kPermissionDenied);

    std::vector<std::u16string> lines;
    std::size_t start = 0;
    // This view points into bytes, so bytes has to stay alive and unchanged during the loop.
    const std::string_view all = *bytes;
    while (start < all.size()) {
        const auto end = all.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text::FromAnsi(all.substr(start)));
            break;
        }
        lines.push_back(text::FromAnsi(all.substr(start, end - start)));
        start = end + 1;
        // Skips the LF of a CR LF pair so that it does not count as a second line end. "a\r\n\nb"
        // gives "a", an empty line and "b".
        if (all[end] == '\r' && start < all.size() && all[start] == '\n') ++start;
    }
    return lines;
}

void WriteLines(std::u16string_view path, const std::vector<std::u16string>& lines) {
    std::string bytes;
    for (const auto& line : lines) {
        bytes += text::ToAnsi(line);
        bytes += "\r\n";
    }
    if (const LSTATUS error = win::files::WriteAll(path, bytes); error != ERROR_SUCCESS)
        Raise(FileErrorNumber(error));
}

void AppendLine(std::u16string_view path, std::u16string_view line) {
    LSTATUS error = ERROR_SUCCESS;
    auto stream = win::files::TextStream::Open(path, "a", &error);
    if (!stream) RaiseOpenError(path, error);
    // The flush is checked as well as the write, so a failure that shows only when the text is
    // pushed out still raises error 57.
    if (!stream->Write(text::ToAnsi(line) + "\n") || !stream->Flush()) Raise(kDeviceIoError);
}

}  // namespace vl::vb
