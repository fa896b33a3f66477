/*
 * Hands out named mappings by acquiring a NamedMemory under the file name derived from the
 * mapping's name. Create and Open differ only in the create flag and the size they pass, and both
 * wrap the acquired memory in a FileMapping, which then owns it.
 */
#include "platform/win/file_mapping.h"

namespace vl::win {
namespace {

// The mapping's memory; *error is the platform's last error (ERROR_ALREADY_EXISTS when it
// existed).
std::optional<NamedMemory> AcquireMapping(std::u16string_view name, bool create, std::size_t size,
                                          LSTATUS* error) {
    const auto fileName = NamedObjectFileName(NamedKind::Mapping, name);
    if (!fileName) {
        if (error) *error = fileName.error();
        return std::nullopt;
    }
    auto memory = NamedMemory::Acquire({.fileName = *fileName, .create = create, .size = size});
    // Reported on success too, so that a caller of Create can tell a new mapping from one that
    // existed.
    if (error) *error = LastErrorOf(memory);
    if (!memory) return std::nullopt;
    return std::move(*memory);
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
