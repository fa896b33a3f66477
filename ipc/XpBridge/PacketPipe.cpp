#include "ipc/XpBridge/PacketPipe.h"

#include <cstring>

namespace vl::xp {
namespace {

std::size_t ChunkCount(std::size_t size) {
    return (size + kPipeBufferSize - 1) / kPipeBufferSize;
}

// The count that a chunk header announces, or 0 when the message is not a well-formed one.
std::size_t AnnouncedChunks(std::span<const std::byte> header) {
    if (header.size() != kChunkHeaderSize || FAILED(CheckPacket(header))) return 0;
    const XPArgument argument = LoadAt<XPArgument>(header, sizeof(_dataPacket));
    if (LoadAt<USHORT>(header, offsetof(_dataPacket, argc)) != 1 || argument.vt != VT_UI4) return 0;
    const std::size_t count = argument.ulVal;
    // A packet that fits one message is never chunked.
    if (count < 2 || count > ChunkCount(XP_MAX_PACKET_SIZE)) return 0;
    return count;
}

HRESULT ReadFailure(LSTATUS error) {
    if (error == ERROR_MORE_DATA) return XP_E_BADPACKET;
    return error == ERROR_TIMEOUT ? XP_E_TIMEOUT : E_UNEXPECTED;
}

// Reads one chunk that must be exactly `expected` bytes into `into`.
HRESULT ReadChunk(const MessageReader& read, std::span<std::byte> into) {
    LSTATUS error = ERROR_SUCCESS;
    const auto got = read(into, &error);
    if (!got) return ReadFailure(error);
    return *got == into.size() ? S_OK : XP_E_BADPACKET;
}

HRESULT ReadChunked(std::size_t count, const MessageReader& read, PacketPtr& packet) {
    // The first piece says how large the packet is; it must need exactly `count` pieces.
    std::byte first[kPipeBufferSize];
    if (const HRESULT hr = ReadChunk(read, first); FAILED(hr)) return hr;
    const std::size_t size = LoadAt<ULONG>(first, offsetof(_dataPacket, size));
    if (size > XP_MAX_PACKET_SIZE || ChunkCount(size) != count) return XP_E_BADPACKET;
    PacketPtr whole(AllocatePacket(size));
    if (!whole) return E_OUTOFMEMORY;
    auto* bytes = reinterpret_cast<std::byte*>(whole.get());
    std::memcpy(bytes, first, kPipeBufferSize);
    for (std::size_t offset = kPipeBufferSize; offset < size; offset += kPipeBufferSize) {
        const std::size_t length = std::min(kPipeBufferSize, size - offset);
        if (const HRESULT hr = ReadChunk(read, {bytes + offset, length}); FAILED(hr)) return hr;
    }
    if (const HRESULT hr = CheckPacket({bytes, size}); FAILED(hr)) return hr;
    RepointTexts(whole.get());
    packet = std::move(whole);
    return S_OK;
}

}  // namespace

bool WritePacket(const _dataPacket& packet, const MessageWriter& write) {
    const auto bytes = BytesOf(&packet);
    const std::size_t count = ChunkCount(bytes.size());
    if (count <= 1) return write(bytes);
    VARIANT announced{};
    announced.vt = VT_UI4;
    announced.ulVal = ULONG(count);
    const auto header = BuildPacket(1, XP_MSG_CHUNKS, XP_KIND_INTERNAL, &announced);
    if (!header || !write(BytesOf(header->get()))) return false;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kPipeBufferSize) {
        if (!write(bytes.subspan(offset, std::min(kPipeBufferSize, bytes.size() - offset))))
            return false;
    }
    return true;
}

HRESULT ReadFirstMessage(const MessageReader& read, std::span<std::byte> buffer,
                         std::size_t& received) {
    LSTATUS error = ERROR_SUCCESS;
    const auto got = read(buffer.first(std::min(buffer.size(), kPipeBufferSize)), &error);
    if (!got) return ReadFailure(error);
    received = *got;
    return S_OK;
}

HRESULT ReadPacket(std::span<const std::byte> first, const MessageReader& read, PacketPtr& packet) {
    packet.reset();
    if (first.size() >= sizeof(_dataPacket) &&
        LoadAt<USHORT>(first, offsetof(_dataPacket, kind)) == XP_KIND_INTERNAL &&
        LoadAt<ULONG>(first, offsetof(_dataPacket, id)) == XP_MSG_CHUNKS) {
        const std::size_t count = AnnouncedChunks(first);
        return count == 0 ? XP_E_BADPACKET : ReadChunked(count, read, packet);
    }
    return CopyPacket(first, packet);
}

}  // namespace vl::xp
