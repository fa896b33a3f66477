#include "ipc/XpBridge/DataPacket.h"

#include <algorithm>
#include <bit>
#include <cstdint>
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

// The index of the first NUL among `count` UTF-16 units at `units` (at any alignment), or `count`.
// Texts run to tens of kilobytes, and each is searched on both sides of the pipe: sixteen units
// are compared with zero at once (a vector of the compiler's, one instruction or two for each
// eight on x86-64), and the unit itself is then found one by one.
std::size_t FindNul(const std::byte* units, std::size_t count) {
    using Lanes = std::uint16_t __attribute__((vector_size(16)));
    constexpr std::size_t kLanes = sizeof(Lanes) / sizeof(char16_t);
    std::size_t i = 0;
    for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
        Lanes low, high;
        std::memcpy(&low, units + i * sizeof(char16_t), sizeof low);
        std::memcpy(&high, units + (i + kLanes) * sizeof(char16_t), sizeof high);
        const Lanes zero = (low == 0) | (high == 0);  // all ones in a lane that was zero
        std::uint64_t halves[2];
        std::memcpy(halves, &zero, sizeof halves);
        if ((halves[0] | halves[1]) != 0) break;
    }
    for (; i < count; ++i) {
        char16_t unit;
        std::memcpy(&unit, units + i * sizeof(char16_t), sizeof unit);
        if (unit == 0) return i;
    }
    return count;
}

// Whether a system string's text arrives as it was sent. A receiver ends a text at its first NUL
// character, which it looks for at even offsets only: a text holding a NUL would be cut there,
// and one of an odd number of bytes would end at no NUL or run into the next text.
bool TravelsWhole(BSTR text) {
    const std::size_t bytes = SysStringByteLen(text);
    if (bytes % sizeof(char16_t) != 0) return false;
    const std::size_t characters = bytes / sizeof(char16_t);
    return FindNul(reinterpret_cast<const std::byte*>(text), characters) == characters;
}

// The offset just past the NUL of the text that starts at `offset` (<= the packet's size), or 0
// when no NUL character lies inside the packet.
std::size_t TextEnd(std::span<const std::byte> bytes, std::size_t offset) {
    const std::size_t units = (bytes.size() - offset) / sizeof(char16_t);
    const std::size_t nul = FindNul(bytes.data() + offset, units);
    return nul == units ? 0 : offset + (nul + 1) * sizeof(char16_t);
}

// CheckPacket's checks, handing each text argument's index and the offset of its text to
// `onText` as its text is found, so that a reader can point the argument at it in the same pass.
template <typename OnText>
HRESULT CheckTexts(std::span<const std::byte> bytes, OnText&& onText) {
    VL_RETURN_IF_FAILED(CheckPacketSize(bytes));
    const std::size_t size = bytes.size();
    const auto argc = LoadAt<USHORT>(bytes, offsetof(_dataPacket, argc));
    if (argc == 0) return size == kEmptyPacketSize ? S_OK : XP_E_BADPACKET;
    std::size_t cursor = TextsOffset(argc);
    for (USHORT i = 0; i < argc; ++i) {
        const auto vt = LoadAt<VARTYPE>(bytes, sizeof(_dataPacket) + i * sizeof(XPArgument));
        if (!HoldsItsOwnValue(vt)) return XP_E_BADPACKET;
        if (vt != VT_BSTR) continue;
        const std::size_t text = cursor;
        cursor = TextEnd(bytes, cursor);
        if (cursor == 0) return XP_E_BADPACKET;
        onText(i, text);
    }
    // Bytes after the last text would be a text cut at a NUL, or a text of no argument.
    return cursor == size ? S_OK : XP_E_BADPACKET;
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

HRESULT CheckPacketSize(std::span<const std::byte> bytes) {
    if (bytes.size() < kEmptyPacketSize) return XP_E_BADPACKET;
    const auto size = LoadAt<ULONG>(bytes, offsetof(_dataPacket, size));
    const auto argc = LoadAt<USHORT>(bytes, offsetof(_dataPacket, argc));
    if (size != bytes.size() || size > XP_MAX_PACKET_SIZE || TextsOffset(argc) > size)
        return XP_E_BADPACKET;
    return S_OK;
}

HRESULT CheckPacket(std::span<const std::byte> bytes) {
    return CheckTexts(bytes, [](USHORT, std::size_t) {});
}

HRESULT CheckAndPointTexts(std::span<std::byte> bytes) {
    return CheckTexts(bytes, [bytes](USHORT i, std::size_t text) {
        const BSTR value = reinterpret_cast<BSTR>(bytes.data() + text);
        std::memcpy(bytes.data() + sizeof(_dataPacket) + i * sizeof(XPArgument) +
                        offsetof(XPArgument, bstrVal),
                    &value, sizeof value);
    });
}

HRESULT CheckOutgoing(const _dataPacket& packet) {
    if (packet.kind == XP_KIND_INTERNAL && packet.id == XP_MSG_CHUNKS) return E_INVALIDARG;
    return SUCCEEDED(CheckPacket(BytesOf(&packet))) ? S_OK : E_INVALIDARG;
}

std::u16string_view TextOf(const _dataPacket& packet, USHORT i) {
    const XPArgument* args = XPArguments(&packet);
    const auto* end = reinterpret_cast<const std::byte*>(&packet) + packet.size;
    for (USHORT next = i + 1; next < packet.argc; ++next) {
        if (args[next].vt != VT_BSTR) continue;
        end = reinterpret_cast<const std::byte*>(args[next].bstrVal);
        break;
    }
    const auto* text = reinterpret_cast<const std::byte*>(args[i].bstrVal);
    return {args[i].bstrVal, std::size_t(end - text) / sizeof(char16_t) - 1};
}

HRESULT CopyPacket(std::span<const std::byte> bytes, PacketPtr& packet) {
    packet.reset();
    // Its size checked before anything is allocated; its texts in the copy, as they are pointed.
    VL_RETURN_IF_FAILED(CheckPacketSize(bytes));
    PacketPtr copy(AllocatePacket(bytes.size()));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    VL_RETURN_IF_FAILED(
        CheckAndPointTexts({reinterpret_cast<std::byte*>(copy.get()), bytes.size()}));
    packet = std::move(copy);
    return S_OK;
}

PacketPtr ClonePacket(const _dataPacket& packet) {
    PacketPtr copy(AllocatePacket(packet.size));
    if (!copy) return copy;
    std::memcpy(copy.get(), &packet, packet.size);
    // Each text lies where it lay in the original, from the copy's start: its argument is moved
    // by as much as the packet was.
    const auto* from = reinterpret_cast<const std::byte*>(&packet);
    auto* to = reinterpret_cast<std::byte*>(copy.get());
    XPArgument* args = XPArguments(copy.get());
    for (USHORT i = 0; i < copy->argc; ++i) {
        if (args[i].vt != VT_BSTR) continue;
        const auto offset = reinterpret_cast<const std::byte*>(args[i].bstrVal) - from;
        args[i].bstrVal = reinterpret_cast<BSTR>(to + offset);
    }
    return copy;
}

}  // namespace vl::xp
