/*
 * Carries out file operations on Windows paths with POSIX calls and answers with Windows error
 * numbers. Path arguments go through ToHostPath, and failures of the host calls are translated by
 * ErrorFromErrno, except where the place of the failure tells more. CopyFile is ReadAll followed
 * by WriteAll, so a copy too replaces its target by one rename. TextStream stands apart: it wraps
 * a C stream and translates line ends itself. Between calls the code keeps only each thread's
 * generator for temporary names and the flush setting, which is read once.
 */
#include "platform/win/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/base/text.h"
#include "platform/win/last_error.h"
#include "platform/win/paths.h"
#include "platform/win/unique_fd.h"

namespace fs = std::filesystem;

namespace vl::win::files {
namespace {

// Looks at the owner's write bit rather than asking access(), which would let root write anything.
// A path that cannot be examined counts as not read-only, so callers that need the file check its
// existence separately.
bool HostReadOnly(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

// stat follows links, so a link whose target is gone counts as missing.
bool HostExists(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

// For a path already found missing: tells a missing file in an existing folder from a missing
// folder. A bare name has an empty parent, which stands for the current folder.
LSTATUS ParentError(const fs::path& p) {
    return HostExists(p.parent_path().empty() ? fs::path(".") : p.parent_path())
               ? ERROR_FILE_NOT_FOUND
               : ERROR_PATH_NOT_FOUND;
}

// The name stays in the target's folder because rename is atomic only within one file system. For
// "/a/b.txt", process 42 and random value 0x1f it gives "/a/b.txt.vltmp-42-0000001f". The process
// id and the per-thread generator keep concurrent writers apart without a lock.
std::string TemporaryNameBeside(const fs::path& target) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".vltmp-%d-%08llx", int(getpid()),
                  static_cast<unsigned long long>(rng() & 0xFFFFFFFFull));
    return target.string() + suffix;
}

constexpr const char* kDosFlagsName = "user.vocaline.dosattrib";

// The hidden and system flags kept with the file: "H", "S" or both.
void ReadDosFlags(const fs::path& p, Attributes& a) {
    char value[8] = {};
    // A missing attribute, or one longer than 7 bytes, makes the call fail with -1; the flags are
    // then read as empty, which means neither hidden nor system.
    const ssize_t n = ::getxattr(p.c_str(), kDosFlagsName, value, sizeof value - 1);
    const std::string_view flags(value, n > 0 ? std::size_t(n) : 0);
    const auto name = p.filename().string();
    a.hidden = flags.find('H') != std::string_view::npos ||
               (name.size() > 1 && name[0] == '.' && name != "..");
    a.system = flags.find('S') != std::string_view::npos;
}

}  // namespace

// A short write only drops the bytes that were taken, and the loop goes on with the rest. Empty
// input succeeds without a call to write.
bool WriteFully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Errors not listed, such as a full disk (ENOSPC), become ERROR_WRITE_FAULT, whatever the
// operation was. ENOENT is read as a missing file, so callers that create something turn it into
// ERROR_PATH_NOT_FOUND themselves.
LSTATUS ErrorFromErrno(int err) {
    switch (err) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
        case ENOTEMPTY:
            return ERROR_ALREADY_EXISTS;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EBUSY:
        case ETXTBSY:
            return ERROR_SHARING_VIOLATION;
        case EINVAL:
        case ENAMETOOLONG:
            return ERROR_INVALID_PARAMETER;
        default:
            return ERROR_WRITE_FAULT;
    }
}

bool Exists(Path path) {
    return HostExists(ToHostPath(path));
}

// The error_code form makes a path that cannot be examined answer false instead of throwing;
// IsFile does the same.
bool IsFolder(Path path) {
    std::error_code ec;
    return fs::is_directory(ToHostPath(path), ec);
}

bool IsFile(Path path) {
    std::error_code ec;
    return fs::is_regular_file(ToHostPath(path), ec);
}

std::optional<Attributes> GetAttributes(Path path) {
    struct stat st {};
    if (::stat(ToHostPath(path).c_str(), &st) != 0) return std::nullopt;
    Attributes a;
    a.directory = S_ISDIR(st.st_mode);
    a.readOnly = (st.st_mode & S_IWUSR) == 0;
    ReadDosFlags(ToHostPath(path), a);
    // The host reports a size for folders as well; it is hidden here so that a folder always shows
    // 0.
    a.size = a.directory ? 0 : std::uint64_t(st.st_size);
    a.modified = WallTime(std::chrono::duration_cast<WallTime::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    return a;
}

// Setting takes the write bit from everyone, clearing gives it back to the owner alone: 0664
// becomes 0444 and then 0644. The mask 07777 removes the file type bits that st_mode carries
// beside the permissions.
LSTATUS SetReadOnly(Path path, bool readOnly) {
    const auto p = ToHostPath(path);
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return ErrorFromErrno(errno);
    const mode_t mode =
        readOnly ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
    return ::chmod(p.c_str(), mode & 07777) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
}

// No flags means no attribute: clearing both removes it, and finding none to remove (ENODATA) is
// success. A name that begins with "." still reads as hidden afterwards, since ReadDosFlags goes
// by the name too.
LSTATUS SetHiddenSystem(Path path, bool hidden, bool system) {
    const auto p = ToHostPath(path);
    const std::string flags = std::string(hidden ? "H" : "") + (system ? "S" : "");
    const int rc = flags.empty()
                       ? ::removexattr(p.c_str(), kDosFlagsName)
                       : ::setxattr(p.c_str(), kDosFlagsName, flags.data(), flags.size(), 0);
    if (rc == 0 || (flags.empty() && errno == ENODATA)) return ERROR_SUCCESS;
    return errno == ENOTSUP ? ERROR_NOT_SUPPORTED : ErrorFromErrno(errno);
}

LSTATUS CreateFolder(Path path) {
    const auto p = ToHostPath(path);
    if (::mkdir(p.c_str(), 0777) == 0) return ERROR_SUCCESS;
    // mkdir reports ENOENT when a folder above the new one is missing, never for the new folder
    // itself.
    return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno);
}

LSTATUS CreateFolders(Path path) {
    std::error_code ec;
    const auto p = ToHostPath(path);
    fs::create_directories(p, ec);
    if (ec) return ErrorFromErrno(ec.value());
    // A folder that was there already is a success; something else under that name is not.
    return fs::is_directory(p, ec) ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS;
}

LSTATUS RemoveFolder(Path path) {
    return ::rmdir(ToHostPath(path).c_str()) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
}

// Unlinking on Linux asks for write permission on the folder, not on the file, so the read-only
// refusal has to be made here before the call.
LSTATUS DeleteFile(Path path) {
    const auto p = ToHostPath(path);
    if (!HostExists(p)) return ParentError(p);
    if (HostReadOnly(p)) return ERROR_ACCESS_DENIED;
    if (IsFolder(path)) return ERROR_ACCESS_DENIED;
    return ::unlink(p.c_str()) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
}

// The whole source is held in memory between the read and the write. An existing target is refused
// before the source is read, and failIfExists is looked at first, so a read-only target then
// answers ERROR_FILE_EXISTS.
LSTATUS CopyFile(Path from, Path to, bool failIfExists) {
    const auto src = ToHostPath(from);
    const auto dst = ToHostPath(to);
    if (!HostExists(src)) return ParentError(src);
    if (HostExists(dst)) {
        if (failIfExists) return ERROR_FILE_EXISTS;
        if (HostReadOnly(dst)) return ERROR_ACCESS_DENIED;
    }
    const auto bytes = ReadAll(from);
    if (!bytes) return ERROR_ACCESS_DENIED;
    return WriteAll(to, *bytes);
}

LSTATUS MoveFile(Path from, Path to) {
    const auto src = ToHostPath(from);
    const auto dst = ToHostPath(to);
    if (!HostExists(src)) return ParentError(src);
    // Renaming to a name that differs only in letter case is allowed: it is the same file.
    if (HostExists(dst) && src != dst) return ERROR_ALREADY_EXISTS;
    fs::path target = dst;
    // Both paths lead to the same host file, so the new spelling has to come from the caller's
    // text: moving "Readme.txt" to "README.TXT" renames to "README.TXT" in the source's folder.
    if (src == dst) target = src.parent_path() / text::ToUtf8(FileNamePart(to));
    return ::rename(src.c_str(), target.c_str()) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno);
}

bool MatchesWildcard(std::u16string_view name, std::u16string_view pattern) {
    // Iterative glob with backtracking to the last "*".
    std::size_t n = 0, p = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == u'?' || text::Lower(pattern[p]) == text::Lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            // The star first takes no characters; its place and the name position are kept so that
            // it can be widened later.
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            // The last star takes one character more and matching resumes behind it. For "abcd"
            // against "a*d", starN goes from 1 to 2 to 3, where "d" fits. Earlier stars need no
            // second try, as the last one can absorb whatever they would.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Leftover stars match the empty rest. For "abc" against "*.*" the loop above ends with p at
    // 1, where ".*" is left for the next test.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    // "*.*" matches names without a dot, as on the platform.
    if (p + 2 == pattern.size() && pattern.substr(p) == u".*") return true;
    return p == pattern.size();
}

// A folder that cannot be opened gives an empty list, and an error midway ends the listing with
// the names found so far.
std::vector<std::u16string> Enumerate(Path folder, std::u16string_view pattern) {
    std::vector<std::u16string> names;
    std::error_code ec;
    for (fs::directory_iterator it(ToHostPath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        auto name = text::FromUtf8(it->path().filename().string());
        if (MatchesWildcard(name, pattern)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        const auto la = text::Lower(a), lb = text::Lower(b);
        // Linux may hold "a" and "A" side by side; comparing the exact spelling on a tie keeps the
        // order the same from call to call.
        return la != lb ? la < lb : a < b;
    });
    return names;
}

std::optional<std::string> ReadAll(Path path) {
    return ReadHostFile(ToHostPath(path));
}

// Reads to the end of the file without trusting a size beforehand. An error midway gives nullopt,
// never the part already read.
std::optional<std::string> ReadHostFile(const fs::path& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    std::string bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.append(buf, std::size_t(n));
    }
    return bytes;
}

std::optional<HostFileStatus> StatHostFile(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return HostFileStatus{.regular = S_ISREG(st.st_mode),
                          .size = std::uintmax_t(st.st_size),
                          .device = std::uint64_t(st.st_dev),
                          .number = std::uint64_t(st.st_ino)};
}

// Examines the path first and hands the result on, so that the file that is opened can be compared
// with the one that was examined.
std::optional<std::string> ReadRegularHostFile(const fs::path& path, std::size_t maxBytes) {
    const auto seen = StatHostFile(path);
    if (!seen) return std::nullopt;
    return ReadRegularHostFile(path, *seen, maxBytes);
}

std::optional<std::string> ReadRegularHostFile(const fs::path& path, const HostFileStatus& seen,
                                               std::size_t maxBytes) {
    if (!seen.regular || seen.size > maxBytes) return std::nullopt;
    // Should a pipe have taken the file's place since, opening it must not wait for a writer.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    // fstat describes the file actually opened, whatever the path names by now, so kind, identity
    // and size are checked on the very descriptor that is read.
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        std::uint64_t(st.st_dev) != seen.device || std::uint64_t(st.st_ino) != seen.number ||
        std::uintmax_t(st.st_size) > maxBytes)
        return std::nullopt;
    std::string bytes(std::size_t(st.st_size), '\0');
    std::size_t filled = 0;
    // The file may grow while it is read: one byte more than the bound tells.
    for (;;) {
        // With maxBytes 6000 and a file seen at 5000 bytes, the full buffer grows to 6001, not
        // 10000. A read of 0 then ends the loop at 5000 bytes, while a file grown past 6000 fills
        // all 6001 and is refused. An empty buffer must grow before the read, since a read into no
        // space returns 0 and would pass for the end.
        if (filled == bytes.size()) {
            if (bytes.size() > maxBytes) return std::nullopt;
            bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(4096, 2 * bytes.size())));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        filled += std::size_t(n);
    }
    if (filled > maxBytes) return std::nullopt;
    bytes.resize(filled);
    return bytes;
}

// Setting the variable to any value, even an empty one, turns the flush off.
bool DurableWrites() {
    // Read once: the environment of a process does not change what its writes promise.
    static const bool durable = std::getenv("VOCALINE_NO_SYNC") == nullptr;
    return durable;
}

LSTATUS WriteAll(Path path, std::string_view bytes) {
    const auto target = ToHostPath(path);
    if (HostExists(target) && HostReadOnly(target)) return ERROR_ACCESS_DENIED;
    if (fs::is_directory(target)) return ERROR_ACCESS_DENIED;
    const std::string temp = TemporaryNameBeside(target);
    // O_EXCL refuses a name already taken, so another writer's temporary file is never
    // overwritten. With O_CREAT, ENOENT points to the folder, hence ERROR_PATH_NOT_FOUND below.
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno);
    const bool written =
        WriteFully(fd.get(), bytes) && (!DurableWrites() || ::fsync(fd.get()) == 0);
    // Kept at once, because closing the descriptor may change errno.
    const int writeErrno = errno;
    fd.reset();  // closed before the rename
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
        const LSTATUS error = written ? ErrorFromErrno(errno) : ErrorFromErrno(writeErrno);
        ::unlink(temp.c_str());
        // A failure must never be answered as ERROR_SUCCESS, even if errno was 0.
        return error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error;
    }
    return ERROR_SUCCESS;
}

// Adds to the file in place, without a temporary file. O_APPEND moves each write to the current
// end, so records that other writers added meanwhile are not overwritten.
LSTATUS AppendAll(Path path, std::string_view bytes) {
    const auto target = ToHostPath(path);
    if (HostExists(target) && HostReadOnly(target)) return ERROR_ACCESS_DENIED;
    const UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (!fd) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno);
    const bool written = WriteFully(fd.get(), bytes);
    const int writeErrno = errno;
    return written ? ERROR_SUCCESS : ErrorFromErrno(writeErrno);
}

std::unique_ptr<TextStream> TextStream::Open(Path path, const char* mode, LSTATUS* error) {
    const auto p = ToHostPath(path);
    // Every mode but plain "r" contains one of these letters and may write, so it is subject to
    // the read-only refusal.
    const bool writes = std::strpbrk(mode, "wa+") != nullptr;
    auto fail = [&](LSTATUS e) {
        if (error) *error = e;
        return nullptr;
    };
    if (writes && HostExists(p) && HostReadOnly(p)) return fail(ERROR_ACCESS_DENIED);
    std::string binaryMode = mode;
    binaryMode += 'e';  // close on exec
    std::FILE* f = std::fopen(p.c_str(), binaryMode.c_str());
    if (!f) return fail(ErrorFromErrno(errno));
    if (error) *error = ERROR_SUCCESS;
    return std::unique_ptr<TextStream>(new TextStream(f));
}

// Also writes out what is still buffered. file_ is never null, as Open constructs a stream only
// after fopen succeeded.
TextStream::~TextStream() {
    std::fclose(file_);
}

// Looks one character ahead after a "\r" and puts it back unless it is "\n", so a lone "\r"
// survives: "\r\r\n" reads as "\r" and then "\n".
int TextStream::GetTextChar() {
    int c = std::getc(file_);
    if (c != '\r') return c;
    const int next = std::getc(file_);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, file_);
    return '\r';
}

std::optional<std::string> TextStream::ReadLine(std::size_t size) {
    if (size < 2) return std::nullopt;
    std::string line;
    // One place of `size` is left for the terminator that fgets would store: size 5 gives at most
    // 4 characters, a CR LF pair counting as one. The rest of a longer line comes with the next
    // call.
    while (line.size() < size - 1) {
        const int c = GetTextChar();
        if (c == EOF) break;
        line += char(c);
        if (c == '\n') break;
    }
    if (line.empty()) return std::nullopt;
    return line;
}

bool TextStream::Write(std::string_view text) {
    // A stream opened for reading and writing must be repositioned between a read and a write.
    std::fseek(file_, 0, SEEK_CUR);
    for (char c : text) {
        if (c == '\n' && std::fputc('\r', file_) == EOF) return false;
        if (std::fputc(static_cast<unsigned char>(c), file_) == EOF) return false;
    }
    return true;
}

bool TextStream::Flush() {
    return std::fflush(file_) == 0;
}

}  // namespace vl::win::files
