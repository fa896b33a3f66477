// One cell of the settings bus: a named shared-memory mapping of a fixed size holding one value at
// offset 0, the same bytes in every process of the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/win/file_mapping.h"

namespace vl::ipc {

class qlSharedCell {
public:
    // Opens the cell, creating it (zero-filled) when no process holds it. A mapping of that name
    // that is smaller than `size` (made by someone else) is refused, so that nothing is ever
    // written beyond what exists.
    bool Open(std::u16string_view name, std::size_t size);
    void Close();

    bool opened() const { return mapping_.has_value(); }
    const std::u16string& name() const { return name_; }
    std::size_t size() const { return size_; }
    // The cell's own bytes (the first `size` of the mapping).
    std::span<std::byte> View() const;

    // Values read and written as single memory operations (other processes change them too).
    std::int32_t LoadInt32() const;
    void StoreInt32(std::int32_t value) const;
    std::int16_t LoadInt16() const;
    void StoreInt16(std::int16_t value) const;
    // The client counter's interlocked changes.
    void AddInt32(std::int32_t delta) const;

private:
    std::optional<win::FileMapping> mapping_;
    std::u16string name_;
    std::size_t size_ = 0;
};

}  // namespace vl::ipc
