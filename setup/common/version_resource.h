// The version resource of a Windows executable (PE file), read from the file's bytes: the
// resource section's RT_VERSION entry, and the version block inside it, whose values are found by
// path as the platform's version query finds them ("\" for the fixed information,
// "\VarFileInfo\Translation", "\StringFileInfo\040904E4\CompanyName").
//
// Pure and bounded: every offset and length is checked against the bytes, nesting is limited,
// and anything that does not fit reads as "no resource" or "no such value".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vl::setup {

// The bytes of the first RT_VERSION resource (first name, first language) of a PE file; nullopt
// for any other file (an ELF program, a text, a truncated or malformed PE file).
std::optional<std::vector<std::uint8_t>> FindVersionResource(std::span<const std::uint8_t> file);

// One block of a version resource: its key, its value's bytes and whether the value is text.
struct VersionValue {
    std::span<const std::uint8_t> bytes;
    bool isText = false;
};

// The value at `path` ("\" separated, keys compared without regard to letter case); nullopt when
// the path leads nowhere or the block is malformed.
std::optional<VersionValue> QueryVersionValue(std::span<const std::uint8_t> resource,
                                              std::u16string_view path);

// A text value up to its first NUL.
std::u16string VersionText(const VersionValue& value);

}  // namespace vl::setup
