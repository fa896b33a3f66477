// Files and folders by Windows path (see paths.h), with the platform's error numbers.
//
// The read-only attribute is the owner's write permission bit, and the layer enforces it itself
// (writes, deletes and renames onto a read-only file are refused) so that it behaves the same
// whoever runs the program, root included.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/hresult.h"
#include "platform/win/clock.h"

namespace vl::win::files {

using Path = std::u16string_view;

// Hidden and system are kept in an extended attribute of the file ("user.vocaline.dosattrib");
// a name that begins with "." is hidden too, as Linux hides it.
struct Attributes {
    bool directory = false;
    bool readOnly = false;
    bool hidden = false;
    bool system = false;
    std::uint64_t size = 0;
    WallTime modified;
};

LSTATUS ErrorFromErrno(int err);

bool Exists(Path path);
bool IsFolder(Path path);
bool IsFile(Path path);
std::optional<Attributes> GetAttributes(Path path);
LSTATUS SetReadOnly(Path path, bool readOnly);
// ERROR_NOT_SUPPORTED where the file system keeps no extended attributes.
LSTATUS SetHiddenSystem(Path path, bool hidden, bool system);

LSTATUS CreateFolder(Path path);   // one level: ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND
LSTATUS CreateFolders(Path path);  // every missing level
LSTATUS RemoveFolder(Path path);   // empty folders only
LSTATUS DeleteFile(Path path);
LSTATUS CopyFile(Path from, Path to, bool failIfExists);
// Renames a file or folder; the target must not exist (as the platform's MoveFile).
LSTATUS MoveFile(Path from, Path to);

// Names (not paths) of the entries of `folder` that match `pattern` ("*", "?" wildcards, any
// letter case), sorted without regard to case; "." and ".." are never listed.
std::vector<std::u16string> Enumerate(Path folder, std::u16string_view pattern = u"*");
bool MatchesWildcard(std::u16string_view name, std::u16string_view pattern);

std::optional<std::string> ReadAll(Path path);  // the file's bytes; nullopt when unreadable
// The same for a host path. Its descriptor is close-on-exec, as every descriptor of the program
// is (a stream of the standard library's files is not): a program started meanwhile never gets it.
std::optional<std::string> ReadHostFile(const std::filesystem::path& path);
// What a host path names as stat shows it (through links), without opening it: its kind, its
// size, and its identity, the same by whatever name the file is reached (device and number).
struct HostFileStatus {
    bool regular = false;
    std::uintmax_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t number = 0;
};
std::optional<HostFileStatus> StatHostFile(const std::filesystem::path& path);
// The bytes of a regular file of at most `maxBytes`, for a path that outside input names;
// nullopt for anything else: a folder, a device or a pipe (refused before it is opened, so never
// waited on or read without end), a larger file, one that cannot be read.
std::optional<std::string> ReadRegularHostFile(const std::filesystem::path& path,
                                               std::size_t maxBytes);
// The same for a file already weighed by StatHostFile: nullopt unless the path still names that
// file when it is opened (not a pipe or a device put in its place meanwhile).
std::optional<std::string> ReadRegularHostFile(const std::filesystem::path& path,
                                               const HostFileStatus& seen, std::size_t maxBytes);
// Replaces the file as a whole: writes a temporary file beside it, flushes it to the disk, then
// renames it over the old one, so a failed write or a crash leaves the old file whole. The folder
// must exist.
LSTATUS WriteAll(Path path, std::string_view bytes);
// Writes every byte to the descriptor, through short and interrupted writes; false, with errno
// set, when a write fails.
bool WriteFully(int fd, std::string_view bytes);
// Whether WriteAll flushes to the disk before the rename. Test processes set VOCALINE_NO_SYNC:
// their machine roots are thrown away, and hundreds of flushes per test cost seconds of waiting.
bool DurableWrites();
// Adds the bytes at the end of the file, creating it when missing (a log's open for append with
// read sharing: readers see every record that was written whole). The folder must exist.
LSTATUS AppendAll(Path path, std::string_view bytes);

// A C runtime stream in text mode: a line break is written as CR LF and "\r\n" reads as "\n".
// Modes are those of fopen: "r", "r+", "w", "w+", "a", "a+".
class TextStream {
public:
    static std::unique_ptr<TextStream> Open(Path path, const char* mode, LSTATUS* error = nullptr);
    ~TextStream();
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    // fgets: at most size-1 characters, stopping after a "\n", which is kept; nullopt at the end
    // of the file or when size < 2.
    std::optional<std::string> ReadLine(std::size_t size);
    // Writes the text with "\n" expanded to "\r\n"; false when the stream refuses it.
    bool Write(std::string_view text);
    bool Flush();

private:
    explicit TextStream(std::FILE* f) : file_(f) {}
    int GetTextChar();
    std::FILE* file_;
};

}  // namespace vl::win::files
