// The runtime folder of published windows (docs/window-messages.md, section 2): the folder, the
// window entries, the processes' sockets, and which of them are alive. Inside platform/win only.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/remote_windows.h"
#include "platform/win/unique_fd.h"

namespace vl::win::remote {

// <runtime folder>/windows, made owner-only when missing; nullopt when it cannot be made or is
// not the user's alone (then nothing in it is trusted).
std::optional<std::filesystem::path> WindowsFolder();

std::filesystem::path EntryPath(const std::filesystem::path& folder, HWND hwnd);
std::filesystem::path SocketPath(const std::filesystem::path& folder, ProcessId process);

// Writes (atomically) or reads an entry. Reading refuses files that are not the user's alone.
bool WriteEntry(const std::filesystem::path& folder, const Published& entry);
std::optional<Published> ReadEntry(const std::filesystem::path& path);
// Every readable entry of the folder.
std::vector<Published> ReadEntries(const std::filesystem::path& folder);

// Whether a process with that id runs.
bool ProcessAlive(ProcessId process);
// Entries and sockets of processes that have ended.
void SweepStale(const std::filesystem::path& folder);

// A Unix socket address for a path of any length (long paths go through /proc/self/fd); the
// descriptor it may hold stays open while the object lives.
class SocketAddress {
public:
    explicit SocketAddress(const std::filesystem::path& path);
    ~SocketAddress();
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;
    bool valid() const { return valid_; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t size() const { return sizeof address_; }

private:
    bool valid_ = false;
    UniqueFd folderFd_;
    sockaddr_un address_{};
};

}  // namespace vl::win::remote
