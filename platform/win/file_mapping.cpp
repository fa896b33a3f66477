#include "platform/win/file_mapping.h"

namespace vl::win {
namespace {

std::optional<NamedMemory> AcquireMapping(std::u16string_view name, bool create, std::size_t size,
                                          LSTATUS* error) {
    auto fileName = NamedObjectFileName(NamedKind::Mapping, name, error);
    if (!fileName) return std::nullopt;
    return NamedMemory::Acquire({*fileName, create, size, 1, {}, {}}, error);
}

}  // namespace

std::optional<FileMapping> FileMapping::Create(std::u16string_view name, std::size_t size,
                                               LSTATUS* error) {
    auto memory = AcquireMapping(name, true, size, error);
    if (!memory) return std::nullopt;
    return FileMapping(std::move(*memory));
}

std::optional<FileMapping> FileMapping::Open(std::u16string_view name, LSTATUS* error) {
    auto memory = AcquireMapping(name, false, 0, error);
    if (!memory) return std::nullopt;
    return FileMapping(std::move(*memory));
}

}  // namespace vl::win
