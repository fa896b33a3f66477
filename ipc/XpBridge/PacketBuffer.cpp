/*
 * Keeps one heap block that grows to fit the request at hand and is reused, old bytes included,
 * until a trim drops an oversized one.
 */
#include "ipc/XpBridge/PacketBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ipc/XpBridge/DataPacket.h"

namespace vl::xp {

static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= alignof(XPArgument),
              "arguments are read in place");

std::byte* PacketBuffer::Reserve(std::size_t size) {
    if (size <= capacity_) return storage_.get();
    // At least one pipe message, so that a first message always fits without growing.
    const std::size_t capacity = std::max(size, kPipeBufferSize);
    // The old block goes before the new one is taken, and the capacity with it, so a failed
    // allocation leaves a consistent empty buffer.
    storage_.reset();
    capacity_ = 0;
    storage_.reset(new (std::nothrow) std::byte[capacity]);
    if (!storage_) return nullptr;
    capacity_ = capacity;
    return storage_.get();
}

std::byte* PacketBuffer::ReserveZeroed(std::size_t size) {
    std::byte* bytes = Reserve(size);
    if (bytes) std::memset(bytes, 0, size);
    return bytes;
}

void PacketBuffer::TrimAfterUse() {
    if (capacity_ <= kKeptCapacity) return;
    storage_.reset();
    capacity_ = 0;
}

}  // namespace vl::xp
