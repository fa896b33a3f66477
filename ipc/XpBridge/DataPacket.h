// Packets as values: building them from VARIANTs, checking bytes that arrived, pointing their
// texts into them, and releasing them. No locks; every function is reentrant.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "ipc/XpBridge/PacketBuffer.h"
#include "ipc/XpBridge/XpBridge.h"
#include "platform/base/result.h"

namespace vl::xp {

constexpr std::size_t kPipeBufferSize = 4096;
constexpr std::size_t kEmptyPacketSize = 32;
constexpr std::size_t kChunkHeaderSize = 44;

// A value of the packet's bytes at `offset` (which may be unaligned).
template <typename T>
T LoadAt(std::span<const std::byte> bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Where the texts of a packet with `argc` arguments begin.
constexpr std::size_t TextsOffset(std::size_t argc) {
    return sizeof(_dataPacket) + sizeof(XPArgument) * argc + 12;
}

// Zero-filled virtual memory for a packet of `size` bytes (a block of vl::win::VirtualAlloc, which
// a caller may release with VirtualFree); null when it cannot be had. ReleasePacket gives a packet
// that the library made and no caller holds back to the library, which keeps small blocks for the
// next packets (PacketMemory.cpp).
_dataPacket* AllocatePacket(std::size_t size);
void ReleasePacket(_dataPacket* packet);

struct PacketRelease {
    void operator()(_dataPacket* packet) const { ReleasePacket(packet); }
};
using PacketPtr = std::unique_ptr<_dataPacket, PacketRelease>;

// XPCreateDataPacket from VARIANTs. E_INVALIDARG when args is missing, a text holds a NUL
// character (a receiver would end the text there and take the rest for the next one) or is an odd
// number of bytes (its NUL would not fall where a receiver looks for it); E_OUTOFMEMORY when
// memory cannot be had or the packet would pass XP_MAX_PACKET_SIZE.
Result<PacketPtr, HRESULT> BuildPacket(USHORT argc, ULONG id, USHORT kind, const VARIANT* args);
// The same packet built in `buffer`, where it lives until the buffer's next use.
Result<_dataPacket*, HRESULT> BuildPacket(PacketBuffer& buffer, USHORT argc, ULONG id, USHORT kind,
                                          const VARIANT* args);

// Whether `bytes` are exactly one packet that can be used as it stands: the size field says how
// many bytes arrived, the arguments fit, every argument holds a value of its own (no pointer but
// a text), and the texts, one for each text argument, end exactly where the packet ends (a
// packet without arguments is the 32 bytes of an empty one). S_OK or XP_E_BADPACKET.
HRESULT CheckPacket(std::span<const std::byte> bytes);
// The checks of CheckPacket that need no pass over the texts: the size field says how many bytes
// arrived, at most XP_MAX_PACKET_SIZE, and the arguments fit. What a reader checks before it
// takes memory for a packet. S_OK or XP_E_BADPACKET.
HRESULT CheckPacketSize(std::span<const std::byte> bytes);
// CheckPacket over a packet in memory of its own, pointing the value of every VT_BSTR argument at
// its text as the check finds the text: one pass over the texts. A packet refused is left with
// the values of its text arguments undefined.
HRESULT CheckAndPointTexts(std::span<std::byte> bytes);
// Whether a caller's packet may be sent (a request, an event): E_INVALIDARG for one that its
// receiver would refuse (CheckPacket) or take for a chunk header, which sent would cost the
// connection rather than this packet alone; else S_OK.
HRESULT CheckOutgoing(const _dataPacket& packet);
// The text of argument i, a VT_BSTR, of a packet whose texts are pointed (CheckAndPointTexts): its
// length is carried by where the next text starts or the packet ends, since the texts lie end to
// end, each up to its first NUL, and is not counted again.
std::u16string_view TextOf(const _dataPacket& packet, USHORT i);
// A new packet holding a copy of `bytes`, checked and its texts pointed.
HRESULT CopyPacket(std::span<const std::byte> bytes, PacketPtr& packet);
// A new packet holding a copy of one whose texts are pointed (a packet read into a connection's
// buffer, handed to a caller to keep), its texts pointed in the copy; null when memory cannot be
// had.
PacketPtr ClonePacket(const _dataPacket& packet);

// The packet's bytes, as its size field gives them.
inline std::span<const std::byte> BytesOf(const _dataPacket* packet) {
    return {reinterpret_cast<const std::byte*>(packet), packet->size};
}

}  // namespace vl::xp
