// Packets over a pipe. A packet of up to 4096 bytes is one message; a larger one is announced by
// a chunk header (kind 6, id 2, one VT_UI4 argument: the count n) and follows in n messages, all
// of 4096 bytes but the last. Whoever writes to a pipe holds what keeps a second writer of the
// same pipe out until the whole packet is written.
//
// Reading checks the sizes that arrive against those announced before anything is allocated or
// copied, so that no peer can make it read or write past what it sent; the texts are checked in
// the packet's own memory, as they are pointed.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

#include "ipc/XpBridge/DataPacket.h"
#include "ipc/XpBridge/PacketBuffer.h"
#include "platform/win/pipe.h"

namespace vl::xp {

// The next message of a pipe into `buffer`: its size, or nullopt with *error set
// (ERROR_MORE_DATA when it did not fit).
using MessageReader =
    std::function<std::optional<std::size_t>(std::span<std::byte> buffer, LSTATUS* error)>;
// Sends one message; false when the pipe failed.
using MessageWriter = std::function<bool(std::span<const std::byte> message)>;

bool WritePacket(const _dataPacket& packet, const MessageWriter& write);
bool WritePacket(const _dataPacket& packet, const win::PipeConnection& pipe);

// A reader whose deadline passed (HRESULT_FROM_WIN32(ERROR_TIMEOUT)).
constexpr HRESULT XP_E_TIMEOUT = HRESULT(0x800705B4u);

// The first message of a packet (or of a 4-byte answer), into a buffer of 4096 bytes: S_OK and
// its size; E_UNEXPECTED when the pipe failed (the thread's last error says why); XP_E_BADPACKET
// when the message was larger than 4096 bytes; XP_E_TIMEOUT when the reader's deadline passed.
HRESULT ReadFirstMessage(const MessageReader& read, std::span<std::byte> buffer,
                         std::size_t& received);
HRESULT ReadFirstMessage(const win::PipeConnection& pipe, std::span<std::byte> buffer,
                         std::size_t& received);

// Whether a message begins a chunked packet (it is a chunk header, or claims to be one).
bool IsChunkHeader(std::span<const std::byte> message);

// The packet that begins with `first` (a message already read), reading the rest of a chunked
// one: a new packet, checked and with its texts pointed. XP_E_BADPACKET for anything that does
// not fit, E_UNEXPECTED when the pipe failed, E_OUTOFMEMORY.
HRESULT ReadPacket(std::span<const std::byte> first, const MessageReader& read, PacketPtr& packet);
HRESULT ReadPacket(std::span<const std::byte> first, const win::PipeConnection& pipe,
                   PacketPtr& packet);

// The same into a connection's buffer: the first message at its start, the packet, valid until the
// buffer's next use, there too.
HRESULT ReadFirstMessage(const MessageReader& read, PacketBuffer& buffer, std::size_t& received);
HRESULT ReadPacket(std::size_t received, const MessageReader& read, PacketBuffer& buffer,
                   _dataPacket*& packet);

// The next packet of a pipe whose messages are all packets (a monitor's request pipe, an event
// pipe): S_OK and the packet; S_FALSE when the other end is gone (or this end was disconnected);
// else the failure of ReadFirstMessage or ReadPacket. For a packet refused (XP_E_BADPACKET),
// *inStep says whether the pipe's next message still begins a packet: so it does after a packet
// that came as one message, whose bounds were the message's; not after a chunked one, since how
// many of its pieces are still to come is not known.
HRESULT ReadNextPacket(const win::PipeConnection& pipe, PacketBuffer& buffer, _dataPacket*& packet,
                       bool* inStep = nullptr);

// The reader of a connection's messages; each read waits at most until `deadline`.
MessageReader ReaderOf(const win::PipeConnection& pipe, win::Deadline deadline = std::nullopt);
// The same for the pieces of a chunked packet, which its writer sends back to back. A reader that
// slept until each piece came would be woken once a piece (a wake costs more than the piece when
// it has to bring an idle processor back), and on the writer's processor it would take the
// processor from the writer at every piece. So this one first looks for the piece a few times,
// letting the writer run in between, and sleeps only when the writer falls behind.
MessageReader PieceReaderOf(const win::PipeConnection& pipe, win::Deadline deadline = std::nullopt);

}  // namespace vl::xp
