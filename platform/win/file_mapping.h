// Named file mappings backed by memory (the platform's paging-file mappings), shared by the
// processes of the user: a given size, zero-filled when new, mapped whole for reading and writing,
// the same bytes in every process.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "platform/base/hresult.h"
#include "platform/win/named_memory.h"

namespace vl::win {

class FileMapping {
public:
    // Creates the mapping of `size` bytes (not 0), or opens it when it exists: then
    // AlreadyExisted(), *error is ERROR_ALREADY_EXISTS and the mapping keeps its own size.
    static std::optional<FileMapping> Create(std::u16string_view name, std::size_t size,
                                             LSTATUS* error = nullptr);
    // Opens a mapping that some process holds; ERROR_FILE_NOT_FOUND when there is none.
    static std::optional<FileMapping> Open(std::u16string_view name, LSTATUS* error = nullptr);

    bool AlreadyExisted() const { return !memory_.created(); }
    std::byte* Data() const { return memory_.data(); }
    std::size_t Size() const { return memory_.size(); }
    std::span<std::byte> View() const { return {memory_.data(), memory_.size()}; }

private:
    explicit FileMapping(NamedMemory memory) : memory_(std::move(memory)) {}

    NamedMemory memory_;
};

}  // namespace vl::win
