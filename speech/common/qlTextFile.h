// The speech libraries' own line file: an ANSI text file read and written line by line through a
// C runtime stream in text mode (a line break is written as CR LF and read as one LF).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/files.h"

namespace vl::speech {

class qlTextFile {
public:
    qlTextFile() = default;
    ~qlTextFile() = default;
    qlTextFile(const qlTextFile&) = delete;
    qlTextFile& operator=(const qlTextFile&) = delete;

    // Keeps the path and opens it (see OpenFile).
    bool SetFileAndOpen(std::u16string_view path, bool forWriting);
    // Closes what is open, then opens the kept path: "w+" for writing (created or emptied), else
    // "r+" (an existing file); when that is refused it falls back to reading only. A folder is no
    // file. Returns whether a file is open.
    bool OpenFile(bool forWriting);
    bool CloseFile();
    bool IsOpen() const { return stream_ != nullptr; }
    const std::u16string& path() const { return path_; }

    // fgets: at most size-1 characters, stopping after a line feed, which is kept; nullopt when no
    // file is open or at the end of the file.
    std::optional<std::string> ReadLine(std::size_t size);
    // Writes the text and a line break and flushes; false when no file is open or the write (or
    // the flush) fails.
    bool WriteLine(std::string_view ansiText);
    bool WriteLineWide(std::u16string_view text);

private:
    std::u16string path_;
    std::unique_ptr<win::files::TextStream> stream_;
};

// The buffer the speech service's data files are read with: a line holds at most 1998 characters,
// its line feed included.
constexpr std::size_t kLineBufferSize = 1999;

// Reads whole lines of a data file without their line break. A line too long for the buffer is
// skipped whole: its pieces are neither a line nor its truncated value.
class DataFileLines {
public:
    explicit DataFileLines(qlTextFile& file, std::size_t bufferSize = kLineBufferSize)
        : file_(file), bufferSize_(bufferSize) {}
    std::optional<std::string> Next();

private:
    qlTextFile& file_;
    std::size_t bufferSize_;
};

}  // namespace vl::speech
