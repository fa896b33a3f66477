#include "speech/common/qlTextFile.h"

#include "platform/base/text.h"

namespace vl::speech {

bool qlTextFile::SetFileAndOpen(std::u16string_view path, bool forWriting) {
    path_ = path;
    return OpenFile(forWriting);
}

bool qlTextFile::OpenFile(bool forWriting) {
    if (path_.empty()) return false;
    CloseFile();
    // Linux opens a folder for reading; the platform does not.
    if (win::files::IsFolder(path_)) return false;
    stream_ = win::files::TextStream::Open(path_, forWriting ? "w+" : "r+");
    if (!stream_) stream_ = win::files::TextStream::Open(path_, "r");
    return IsOpen();
}

bool qlTextFile::CloseFile() {
    stream_.reset();
    return true;
}

std::optional<std::string> qlTextFile::ReadLine(std::size_t size) {
    if (!stream_) return std::nullopt;
    return stream_->ReadLine(size);
}

bool qlTextFile::WriteLine(std::string_view ansiText) {
    if (!stream_) return false;
    if (!stream_->Write(ansiText) || !stream_->Write("\n")) return false;
    return stream_->Flush();
}

bool qlTextFile::WriteLineWide(std::u16string_view text) {
    if (!stream_) return false;
    return WriteLine(text::ToAnsi(text));
}

std::optional<std::string> DataFileLines::Next() {
    for (;;) {
        auto piece = file_.ReadLine(bufferSize_);
        if (!piece) return std::nullopt;
        if (piece->back() == '\n') {
            piece->pop_back();
            return piece;
        }
        // A piece shorter than the buffer without a line feed is the file's last line.
        if (piece->size() + 1 < bufferSize_) return piece;
        auto rest = file_.ReadLine(bufferSize_);
        if (!rest) return piece;  // the last line filled the buffer exactly
        while (rest && rest->back() != '\n')
            rest = file_.ReadLine(bufferSize_);
    }
}

}  // namespace vl::speech
