/*
 * Turns packets into pipe messages and back, through reader and writer callables, so the same code
 * serves any pipe. Writing sends a small packet as it is, and a larger one as a chunk header
 * followed by its pieces. Reading takes two steps: ReadFirstMessage fetches one message, then
 * ReadPacket takes it as the whole packet or, if it is a chunk header, reads the pieces it
 * announces. The two ReadPacket overloads share that chunked path and differ only in the storage
 * they hand to it: a new packet or the connection's buffer.
 */
#include "ipc/XpBridge/PacketPipe.h"

#include <array>
#include <cstring>

#include "platform/base/try.h"

namespace vl::xp {
namespace {

std::size_t ChunkCount(std::size_t size) {
    // Rounds up: 4096 bytes need 1 piece, 4097 need 2, and 0 need none.
    return (size + kPipeBufferSize - 1) / kPipeBufferSize;
}

// The count that a chunk header announces, or 0 when the message is not a well-formed one.
std::size_t AnnouncedChunks(std::span<const std::byte> header) {
    // The exact size is tested first, so the loads below stay inside the message.
    if (header.size() != kChunkHeaderSize || FAILED(CheckPacket(header))) return 0;
    const XPArgument argument = LoadAt<XPArgument>(header, sizeof(_dataPacket));
    if (LoadAt<USHORT>(header, offsetof(_dataPacket, argc)) != 1 || argument.vt != VT_UI4) return 0;
    const std::size_t count = argument.ulVal;
    // A packet that fits one message is never chunked.
    if (count < 2 || count > ChunkCount(XP_MAX_PACKET_SIZE)) return 0;
    return count;
}

// The chunk header that announces `count` pieces: a packet of one VT_UI4 argument.
std::array<std::byte, kChunkHeaderSize> ChunkHeader(std::size_t count) {
    std::array<std::byte, kChunkHeaderSize> header{};
    const _dataPacket fields{.id = XP_MSG_CHUNKS,
                             .size = ULONG(kChunkHeaderSize),
                             .kind = XP_KIND_INTERNAL,
                             .argc = 1,
                             .reserved = 0};
    // Zeroed, so the fields that a VT_UI4 does not use go out as zeros.
    XPArgument argument{};
    argument.vt = VT_UI4;
    argument.ulVal = ULONG(count);
    std::memcpy(header.data(), &fields, sizeof fields);
    std::memcpy(header.data() + sizeof fields, &argument, sizeof argument);
    return header;
}

HRESULT ReadFailure(LSTATUS error) {
    // The message was larger than the room offered, so the sender broke the format; the pipe
    // itself did not fail.
    if (error == ERROR_MORE_DATA) return XP_E_BADPACKET;
    return error == ERROR_TIMEOUT ? XP_E_TIMEOUT : E_UNEXPECTED;
}

// Reads one chunk that must be exactly `expected` bytes into `into`.
HRESULT ReadChunk(const MessageReader& read, std::span<std::byte> into) {
    LSTATUS error = ERROR_SUCCESS;
    const auto got = read(into, &error);
    if (!got) return ReadFailure(error);
    // A short piece is refused too, since each piece has a fixed place in the packet.
    return *got == into.size() ? S_OK : XP_E_BADPACKET;
}

// Where a packet being read goes once its size is known: `size` bytes, null when they cannot be
// had.
using PacketStorage = std::function<std::byte*(std::size_t size)>;

HRESULT ReadChunked(std::size_t count, const MessageReader& read, const PacketStorage& storage,
                    _dataPacket*& packet) {
    // The first piece says how large the packet is; it must need exactly `count` pieces.
    std::byte first[kPipeBufferSize];
    VL_RETURN_IF_FAILED(ReadChunk(read, first));
    const std::size_t size = LoadAt<ULONG>(first, offsetof(_dataPacket, size));
    // For example, a size of 10000 needs 3 pieces, so a header that announced 2 or 4 is refused
    // before storage is asked for.
    if (size > XP_MAX_PACKET_SIZE || ChunkCount(size) != count) return XP_E_BADPACKET;
    std::byte* bytes = storage(size);
    if (!bytes) return E_OUTOFMEMORY;
    // A full piece fits: `count` is at least 2, so `size` is above 4096 here.
    std::memcpy(bytes, first, kPipeBufferSize);
    // With a size of 10000, this reads 4096 bytes to offset 4096, then the last 1808 to offset
    // 8192.
    for (std::size_t offset = kPipeBufferSize; offset < size; offset += kPipeBufferSize) {
        const std::size_t length = std::min(kPipeBufferSize, size - offset);
        VL_RETURN_IF_FAILED(ReadChunk(read, {bytes + offset, length}));
    }
    VL_RETURN_IF_FAILED(CheckAndPointTexts({bytes, size}));
    // Set only after every check has passed, so on failure the caller's pointer stays null.
    packet = reinterpret_cast<_dataPacket*>(bytes);
    return S_OK;
}

// The packet of a chunk header `first`, read into `storage`: checked, its texts pointed.
HRESULT ReadChunkedPacket(std::span<const std::byte> first, const MessageReader& read,
                          const PacketStorage& storage, _dataPacket*& packet) {
    const std::size_t count = AnnouncedChunks(first);
    return count == 0 ? XP_E_BADPACKET : ReadChunked(count, read, storage, packet);
}

}  // namespace

// Looks at kind and id alone, so a malformed header still counts as one and is then refused by
// AnnouncedChunks, not taken for an ordinary packet. A 4-byte answer is too short to match.
bool IsChunkHeader(std::span<const std::byte> message) {
    return message.size() >= sizeof(_dataPacket) &&
           LoadAt<USHORT>(message, offsetof(_dataPacket, kind)) == XP_KIND_INTERNAL &&
           LoadAt<ULONG>(message, offsetof(_dataPacket, id)) == XP_MSG_CHUNKS;
}

bool WritePacket(const _dataPacket& packet, const MessageWriter& write) {
    const auto bytes = BytesOf(&packet);
    const std::size_t count = ChunkCount(bytes.size());
    if (count <= 1) return write(bytes);
    // From here on, false can mean that the reader was promised pieces that were never sent.
    if (!write(ChunkHeader(count))) return false;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kPipeBufferSize) {
        if (!write(bytes.subspan(offset, std::min(kPipeBufferSize, bytes.size() - offset))))
            return false;
    }
    return true;
}

HRESULT ReadFirstMessage(const MessageReader& read, std::span<std::byte> buffer,
                         std::size_t& received) {
    LSTATUS error = ERROR_SUCCESS;
    // Offers at most 4096 bytes even of a larger buffer, so an oversized message fails here
    // whatever room the caller has.
    const auto got = read(buffer.first(std::min(buffer.size(), kPipeBufferSize)), &error);
    if (!got) return ReadFailure(error);
    received = *got;
    return S_OK;
}

HRESULT ReadPacket(std::span<const std::byte> first, const MessageReader& read, PacketPtr& packet) {
    packet.reset();
    if (!IsChunkHeader(first)) return CopyPacket(first, packet);
    // Owns the block while the pieces arrive; `packet` receives it only on success and otherwise
    // stays empty.
    PacketPtr whole;
    _dataPacket* made = nullptr;
    const HRESULT hr = ReadChunkedPacket(
        first, read,
        [&whole](std::size_t size) {
            whole.reset(AllocatePacket(size));
            return reinterpret_cast<std::byte*>(whole.get());
        },
        made);
    if (SUCCEEDED(hr)) packet = std::move(whole);
    return hr;
}

HRESULT ReadFirstMessage(const MessageReader& read, PacketBuffer& buffer, std::size_t& received) {
    std::byte* bytes = buffer.Reserve(kPipeBufferSize);
    if (!bytes) return E_OUTOFMEMORY;
    return ReadFirstMessage(read, {bytes, kPipeBufferSize}, received);
}

HRESULT ReadPacket(std::size_t received, const MessageReader& read, PacketBuffer& buffer,
                   _dataPacket*& packet) {
    packet = nullptr;
    const std::span<std::byte> first = buffer.bytes().first(received);
    if (!IsChunkHeader(first)) {  // the whole packet, in the buffer already
        VL_RETURN_IF_FAILED(CheckAndPointTexts(first));
        packet = reinterpret_cast<_dataPacket*>(first.data());
        return S_OK;
    }
    // The packet is built in the same buffer that holds the header, so `first` must not be read
    // once Reserve has run. ReadChunkedPacket takes the count from it before that.
    return ReadChunkedPacket(
        first, read, [&buffer](std::size_t size) { return buffer.Reserve(size); }, packet);
}

}  // namespace vl::xp
