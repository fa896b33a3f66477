#include "ipc/XpBridge/DataPacket.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/base/try.h"

namespace vl::xp {
namespace {

static_assert(std::endian::native == std::endian::little, "packets are little-endian in memory");

// Kinds whose value lies inside the argument's 8 value bytes: anything else would be a pointer
// into a process that is not this one.
bool HoldsItsOwnValue(VARTYPE vt) {
    switch (vt) {
        case VT_EMPTY:
        case VT_NULL:
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_I8:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_UI8:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
        case VT_ERROR:
        case VT_BOOL:
        case VT_BSTR:
            return true;
        default:
            return false;
    }
}

// Whether a system string's text arrives as it was sent. A receiver ends a text at its first NUL
// character, which it looks for at even offsets only: a text holding a NUL would be cut there,
// and one of an odd number of bytes would end at no NUL or run into the next text.
bool TravelsWhole(BSTR text) {
    const std::size_t bytes = SysStringByteLen(text);
    if (bytes % sizeof(char16_t) != 0) return false;
    const std::size_t characters = bytes / sizeof(char16_t);
    return std::find(text, text + characters, u'\0') == text + characters;
}

// The offset just past the NUL of the text that starts at `offset`, or 0 when no NUL character
// lies inside the packet.
std::size_t TextEnd(std::span<const std::byte> bytes, std::size_t offset) {
    for (; offset + sizeof(char16_t) <= bytes.size(); offset += sizeof(char16_t)) {
        if (LoadAt<char16_t>(bytes, offset) == 0) return offset + sizeof(char16_t);
    }
    return 0;
}

}  // namespace

namespace {

// The size of the packet of these arguments: E_INVALIDARG and E_OUTOFMEMORY as BuildPacket.
Result<std::size_t, HRESULT> BuiltSize(USHORT argc, const VARIANT* args) {
    if (argc > 0 && !args) return Failure(E_INVALIDARG);
    std::size_t size = argc == 0 ? kEmptyPacketSize : TextsOffset(argc);
    for (USHORT i = 0; i < argc; ++i) {
        if (args[i].vt != VT_BSTR) continue;
        if (!TravelsWhole(args[i].bstrVal)) return Failure(E_INVALIDARG);
        size += SysStringByteLen(args[i].bstrVal) + sizeof(char16_t);
    }
    if (size > XP_MAX_PACKET_SIZE) return Failure(E_OUTOFMEMORY);
    return size;
}

// Writes the packet into `size` zero-filled bytes at `packet`.
void FillPacket(_dataPacket* packet, std::size_t size, USHORT argc, ULONG id, USHORT kind,
                const VARIANT* args) {
    packet->id = id;
    packet->size = ULONG(size);
    packet->kind = kind;
    packet->argc = argc;
    auto* bytes = reinterpret_cast<std::byte*>(packet);
    XPArgument* out = XPArguments(packet);
    std::size_t cursor = TextsOffset(argc);
    for (USHORT i = 0; i < argc; ++i) {
        // The record's first 16 bytes: the type code, the reserved words and the 8 value bytes.
        std::memcpy(&out[i], &args[i], sizeof(XPArgument));
        if (args[i].vt != VT_BSTR) continue;
        const std::size_t length = SysStringByteLen(args[i].bstrVal);
        if (length > 0) std::memcpy(bytes + cursor, args[i].bstrVal, length);
        // The NUL is already there: the memory came zero-filled.
        out[i].bstrVal = reinterpret_cast<BSTR>(bytes + cursor);
        cursor += length + sizeof(char16_t);
    }
}

}  // namespace

Result<PacketPtr, HRESULT> BuildPacket(USHORT argc, ULONG id, USHORT kind, const VARIANT* args) {
    const auto size = BuiltSize(argc, args);
    if (!size) return Failure(size.error());
    PacketPtr packet(AllocatePacket(*size));
    if (!packet) return Failure(E_OUTOFMEMORY);
    FillPacket(packet.get(), *size, argc, id, kind, args);
    return packet;
}

Result<_dataPacket*, HRESULT> BuildPacket(PacketBuffer& buffer, USHORT argc, ULONG id, USHORT kind,
                                          const VARIANT* args) {
    const auto size = BuiltSize(argc, args);
    if (!size) return Failure(size.error());
    auto* packet = reinterpret_cast<_dataPacket*>(buffer.ReserveZeroed(*size));
    if (!packet) return Failure(E_OUTOFMEMORY);
    FillPacket(packet, *size, argc, id, kind, args);
    return packet;
}

HRESULT CheckPacket(std::span<const std::byte> bytes) {
    if (bytes.size() < kEmptyPacketSize) return XP_E_BADPACKET;
    const auto size = LoadAt<ULONG>(bytes, offsetof(_dataPacket, size));
    const auto argc = LoadAt<USHORT>(bytes, offsetof(_dataPacket, argc));
    if (size != bytes.size() || size > XP_MAX_PACKET_SIZE || TextsOffset(argc) > size)
        return XP_E_BADPACKET;
    if (argc == 0) return size == kEmptyPacketSize ? S_OK : XP_E_BADPACKET;
    std::size_t cursor = TextsOffset(argc);
    for (std::size_t i = 0; i < argc; ++i) {
        const auto vt = LoadAt<VARTYPE>(bytes, sizeof(_dataPacket) + i * sizeof(XPArgument));
        if (!HoldsItsOwnValue(vt)) return XP_E_BADPACKET;
        if (vt != VT_BSTR) continue;
        cursor = TextEnd(bytes, cursor);
        if (cursor == 0) return XP_E_BADPACKET;
    }
    // Bytes after the last text would be a text cut at a NUL, or a text of no argument.
    return cursor == size ? S_OK : XP_E_BADPACKET;
}

HRESULT CheckOutgoing(const _dataPacket& packet) {
    if (packet.kind == XP_KIND_INTERNAL && packet.id == XP_MSG_CHUNKS) return E_INVALIDARG;
    return SUCCEEDED(CheckPacket(BytesOf(&packet))) ? S_OK : E_INVALIDARG;
}

void RepointTexts(_dataPacket* packet) {
    if (packet->argc == 0) return;
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(packet),
                                           packet->size);
    XPArgument* args = XPArguments(packet);
    std::size_t cursor = TextsOffset(packet->argc);
    for (USHORT i = 0; i < packet->argc; ++i) {
        if (args[i].vt != VT_BSTR) continue;
        args[i].bstrVal = reinterpret_cast<BSTR>(reinterpret_cast<std::byte*>(packet) + cursor);
        cursor = TextEnd(bytes, cursor);
    }
}

HRESULT CopyPacket(std::span<const std::byte> bytes, PacketPtr& packet) {
    packet.reset();
    VL_RETURN_IF_FAILED(CheckPacket(bytes));
    PacketPtr copy(AllocatePacket(bytes.size()));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    RepointTexts(copy.get());
    packet = std::move(copy);
    return S_OK;
}

PacketPtr ClonePacket(const _dataPacket& packet) {
    PacketPtr copy(AllocatePacket(packet.size));
    if (!copy) return copy;
    std::memcpy(copy.get(), &packet, packet.size);
    RepointTexts(copy.get());
    return copy;
}

}  // namespace vl::xp
