/*
 * Publishes windows to other processes as small text files, one per window, in a folder only this
 * user can enter. WindowsFolder makes or checks that folder and the other functions take it from
 * the caller. WriteEntry puts an entry in place by rename, ReadEntry and ReadEntries parse entries
 * back, and SweepStale removes the entries and sockets whose process has gone. SocketAddress turns
 * a socket's path into an address, even when the path is too long to fit.
 */
#include "platform/win/remote_entries.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/base/text.h"
#include "platform/win/machine.h"

namespace fs = std::filesystem;

namespace vl::win::remote {
namespace {

// Refuses any permission bit for group or others: 0600 and 0700 pass, 0640 does not.
bool OwnedByUsAlone(const struct stat& st) {
    return st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Values are UTF-8 with "%", CR and LF written as "%25", "%0D" and "%0A".
std::string Escape(std::u16string_view value) {
    std::string out;
    for (const char c : text::ToUtf8(value)) {
        if (c == '%' || c == '\r' || c == '\n') {
            char buffer[4];
            // LF becomes "%0A": three characters and the NUL fill the buffer. Escaping line breaks
            // keeps each value on one line, which ReadEntry relies on; "=" needs no escape, as a
            // line is split at its first one.
            std::snprintf(buffer, sizeof buffer, "%%%02X", unsigned(static_cast<unsigned char>(c)));
            out += buffer;
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A "%" without two hex digits after it is kept as it stands. Decoded text is not decoded again:
// "%250A" gives "%0A", not a line break. Bytes are gathered first and converted from UTF-8 as a
// whole.
std::u16string Unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            const int high = HexDigit(value[i + 1]), low = HexDigit(value[i + 2]);
            if (high >= 0 && low >= 0) {
                out += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += value[i];
    }
    return text::FromUtf8(out);
}

// Digits only: a sign, a space or a prefix gives nullopt. The limit is tested after each digit, so
// the 64-bit value cannot overflow however long the text is.
std::optional<std::uint32_t> ParseNumber(std::string_view text, int base) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(digit);
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return std::uint32_t(value);
}

}  // namespace

std::optional<fs::path> WindowsFolder() {
    const fs::path folder = Machine::RuntimeFolder() / "windows";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    struct stat st {};
    // lstat does not follow links, so a symbolic link under this name fails the directory test.
    // The check also covers a folder that existed before the mkdir.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !OwnedByUsAlone(st))
        return std::nullopt;
    return folder;
}

fs::path EntryPath(const fs::path& folder, HWND hwnd) {
    char name[16];
    // 0x1A2B gives "w00001A2B", the nine characters ReadEntry asks for.
    std::snprintf(name, sizeof name, "w%08X", unsigned(hwnd));
    return folder / name;
}

fs::path SocketPath(const fs::path& folder, ProcessId process) {
    return folder / ("p" + std::to_string(process) + ".sock");
}

bool WriteEntry(const fs::path& folder, const Published& entry) {
    const fs::path path = EntryPath(folder, entry.hwnd);
    // The process id keeps two writers from sharing a temporary file, and the longer name makes
    // ReadEntry pass over it. The rename then replaces the entry in one step, so a reader sees the
    // old content or the new.
    const fs::path temporary = path.string() + ".tmp" + std::to_string(::getpid());
    const std::string content = "pid=" + std::to_string(entry.process) +
                                "\nclass=" + Escape(entry.className) +
                                "\ntitle=" + Escape(entry.title) + "\n";
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd) return false;
    const bool written =
        ::write(fd.get(), content.data(), content.size()) == ssize_t(content.size());
    fd.reset();  // closed before the rename
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<Published> ReadEntry(const fs::path& path) {
    const auto name = path.filename().string();
    if (name.size() != 9 || name[0] != 'w') return std::nullopt;
    const auto hwnd = ParseNumber(std::string_view(name).substr(1), 16);
    if (!hwnd) return std::nullopt;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) return std::nullopt;
    struct stat st {};
    std::string content;
    // Checked on the open descriptor, so the answers are about the very file read below. A file
    // that fails leaves `content` empty, as a short read does; with no pid line found, the entry
    // is then rejected.
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && OwnedByUsAlone(st) &&
        st.st_size < 64 * 1024) {
        content.resize(std::size_t(st.st_size));
        if (::read(fd.get(), content.data(), content.size()) != ssize_t(content.size()))
            content.clear();
    }
    Published entry;
    entry.hwnd = *hwnd;
    bool hasPid = false;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string_view key(line.data(), eq);
        const std::string_view value = std::string_view(line).substr(eq + 1);
        if (key == "pid") {
            const auto pid = ParseNumber(value, 10);
            hasPid = pid.has_value();
            entry.process = pid.value_or(0);
        } else if (key == "class") {
            entry.className = Unescape(value);
        } else if (key == "title") {
            entry.title = Unescape(value);
        }
    }
    // The pid is required; a missing class or title just stays empty, and unknown keys are
    // ignored.
    if (!hasPid) return std::nullopt;
    return entry;
}

std::vector<Published> ReadEntries(const fs::path& folder) {
    std::vector<Published> entries;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec))
        if (auto entry = ReadEntry(item.path())) entries.push_back(std::move(*entry));
    return entries;
}

bool ProcessAlive(ProcessId process) {
    // Signal 0 only tests whether the process exists, and EPERM means it does but belongs to
    // someone else. Zero is ruled out first because kill would take it as the caller's own process
    // group.
    return process != 0 && (::kill(pid_t(process), 0) == 0 || errno == EPERM);
}

void SweepStale(const fs::path& folder) {
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        const auto name = item.path().filename().string();
        if (name.starts_with("w")) {
            // An entry that cannot be read is left alone, since its owner is unknown.
            if (const auto entry = ReadEntry(item.path()); entry && !ProcessAlive(entry->process))
                fs::remove(item.path(), ec);
        } else if (name.starts_with("p") && name.ends_with(".sock")) {
            // Takes off the "p" and the five characters of ".sock": "p42.sock" has 8, which leaves
            // 2 for "42".
            const auto pid = ParseNumber(std::string_view(name).substr(1, name.size() - 6), 10);
            if (pid && !ProcessAlive(*pid)) fs::remove(item.path(), ec);
        }
    }
}

SocketAddress::SocketAddress(const fs::path& path) {
    address_.sun_family = AF_UNIX;
    std::string target = path.string();
    // `>=` keeps room for the terminating NUL. The short form goes through folderFd_, so it works
    // only while this object lives and in this process. The early returns leave valid_ unset.
    if (target.size() >= sizeof address_.sun_path) {
        // Too long for an address: name it through a descriptor of its folder.
        folderFd_.reset(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folderFd_) return;
        target =
            "/proc/self/fd/" + std::to_string(folderFd_.get()) + "/" + path.filename().string();
        if (target.size() >= sizeof address_.sun_path) return;
    }
    std::memcpy(address_.sun_path, target.c_str(), target.size() + 1);
    valid_ = true;
}

SocketAddress::~SocketAddress() = default;

}  // namespace vl::win::remote
