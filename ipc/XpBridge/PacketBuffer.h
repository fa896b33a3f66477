// The memory one connection reads and builds its packets in, taken once and used for every packet
// of the connection (a request, its answer, an event), so that a round trip maps and releases no
// memory of its own. A packet in the buffer lives until the buffer's next use; a packet handed to
// a caller to keep is copied out of it (CopyPacket).
//
// One thread at a time uses a buffer: each reading or writing thread of a connection owns one.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "ipc/XpBridge/XpBridge.h"

namespace vl::xp {

class PacketBuffer {
public:
    PacketBuffer() = default;
    PacketBuffer(const PacketBuffer&) = delete;
    PacketBuffer& operator=(const PacketBuffer&) = delete;

    // At least `size` bytes, aligned for a packet; their content is not kept when the buffer has
    // to grow. Null when the memory cannot be had.
    std::byte* Reserve(std::size_t size);
    // `size` zero bytes (a packet being built relies on its reserved fields and NULs being 0).
    std::byte* ReserveZeroed(std::size_t size);
    // Gives back memory that an unusually large packet made the buffer take, once the packet is
    // no longer used: a connection keeps only what ordinary packets need.
    void TrimAfterUse();

    std::span<std::byte> bytes() const { return {storage_.get(), capacity_}; }

private:
    // Packets larger than this (a whole page's text) are rare: their memory is not kept.
    static constexpr std::size_t kKeptCapacity = 256 * 1024;

    std::unique_ptr<std::byte[]> storage_;
    std::size_t capacity_ = 0;
};

}  // namespace vl::xp
