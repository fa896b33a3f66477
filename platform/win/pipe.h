// Named pipes between the processes of the user: a listener serves a name such as
// "\\.\pipe\VLBridge", clients connect to it, and each connection carries messages both ways.
//
// Messages keep their bounds: every Write arrives as exactly one Read, whole, never merged with
// the next (so a 4-byte answer is never confused with the start of something longer). A message
// larger than the reader's buffer is refused (ERROR_MORE_DATA) and dropped.
//
// Built on Unix domain sockets (SOCK_SEQPACKET) in the folder "pipes" of the machine's runtime
// folder, which only the user can enter: processes of other users cannot connect, and every
// connection tells who is at its other end (peer()). Names are matched without regard to the case
// of ASCII letters, as the platform's pipe names are. docs/named-objects.md (section 10) gives the
// files and the rules, for peers.
//
// A connection may be read on one thread while another writes to it or disconnects it; two
// threads must not read (or write) one connection at the same time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/hresult.h"
#include "platform/win/clock.h"
#include "platform/win/unique_fd.h"

namespace vl::win {

// Win32 error numbers that pipes report (also through GetLastError, last_error.h).
constexpr LSTATUS ERROR_BROKEN_PIPE = 109;
constexpr LSTATUS ERROR_PIPE_BUSY = 231;
constexpr LSTATUS ERROR_PIPE_NOT_CONNECTED = 233;
constexpr LSTATUS ERROR_OPERATION_ABORTED = 995;

// Who is at the other end of a connection, as the system recorded it when the connection was
// made.
struct PipePeer {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// The socket file and its folder that stand for a pipe path: nullopt (ERROR_INVALID_NAME) for a
// path that is not "\\.\pipe\" and a name, or a name with a lone surrogate;
// ERROR_FILENAME_EXCED_RANGE for a name whose file name would be too long to reach.
struct PipeFile {
    std::string folder;  // the runtime folder's "pipes"
    std::string name;    // "pipe-" and the escaped name
    std::string lockName;
};
std::optional<PipeFile> PipeFileOf(std::u16string_view path, LSTATUS* error = nullptr);

class PipeConnection {
public:
    // Connects to the listener of `path`. While the listener has as many waiting connections as it
    // keeps, waits until the deadline (a deadline already passed does not wait) and then fails
    // with ERROR_PIPE_BUSY. ERROR_FILE_NOT_FOUND when nobody serves the name.
    static std::optional<PipeConnection> Connect(std::u16string_view path, Deadline deadline,
                                                 LSTATUS* error = nullptr);

    PipeConnection(PipeConnection&& other) noexcept;
    PipeConnection& operator=(PipeConnection&& other) noexcept;
    PipeConnection(const PipeConnection&) = delete;
    PipeConnection& operator=(const PipeConnection&) = delete;
    ~PipeConnection();

    // Sends one message (not empty), blocking while the other end has too much unread.
    // ERROR_BROKEN_PIPE when the other end is gone or this end was disconnected.
    bool Write(std::span<const std::byte> message, LSTATUS* error = nullptr) const;
    // Waits for the next message and copies it into `buffer`: its size. ERROR_BROKEN_PIPE when
    // the other end is gone (after every message it sent was read) or this end was disconnected;
    // ERROR_MORE_DATA when the message was larger than `buffer` (it is dropped).
    std::optional<std::size_t> Read(std::span<std::byte> buffer, LSTATUS* error = nullptr) const;
    // The same, waiting at most until the deadline on the layer's clock (ERROR_TIMEOUT; a
    // virtual clock's advance ends the wait too).
    std::optional<std::size_t> Read(std::span<std::byte> buffer, Deadline deadline,
                                    LSTATUS* error = nullptr) const;
    // How many bytes wait to be read, without waiting or taking them. ERROR_BROKEN_PIPE when
    // nothing waits and the other end is gone.
    std::optional<std::size_t> Peek(LSTATUS* error = nullptr) const;
    // Ends the connection both ways, at once: the other end's reads and writes fail, and so do
    // this end's, including a Read that another thread is blocked in.
    void Disconnect() const;

    const PipePeer& peer() const { return peer_; }

private:
    friend class PipeListener;
    explicit PipeConnection(UniqueFd fd);

    UniqueFd fd_;
    PipePeer peer_;
};

class PipeListener {
public:
    // Serves `path`. A name has one listener at a time: ERROR_ACCESS_DENIED while another listener
    // (of this or another process) serves it. What a listener that died left behind is taken over.
    // `backlog`: how many connections may wait to be accepted.
    static std::optional<PipeListener> Create(std::u16string_view path, LSTATUS* error = nullptr,
                                              int backlog = 128);

    PipeListener(PipeListener&& other) noexcept;
    PipeListener& operator=(PipeListener&& other) noexcept;
    PipeListener(const PipeListener&) = delete;
    PipeListener& operator=(const PipeListener&) = delete;
    ~PipeListener();  // the name is free again; waiting connections are refused

    // The next connection, waiting until the deadline (ERROR_TIMEOUT; a deadline already passed
    // only takes one that waits) or until Cancel (ERROR_OPERATION_ABORTED).
    std::optional<PipeConnection> Accept(Deadline deadline, LSTATUS* error = nullptr) const;
    // From any thread: makes the Accept in progress and every later one fail.
    void Cancel() const;

private:
    PipeListener() = default;
    void Close();

    UniqueFd socket_;
    UniqueFd lock_;
    UniqueFd folder_;
    UniqueFd cancel_;
    std::string name_;
    std::string lockName_;
};

}  // namespace vl::win
