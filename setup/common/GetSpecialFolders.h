// The path of a special folder by its CSIDL number, with a trailing "\".
#pragma once

#include <cstdint>
#include <string>

namespace vl::setup {

inline constexpr std::int32_t CSIDL_APPDATA = 26;
inline constexpr std::int32_t CSIDL_PROGRAM_FILES = 38;

// Empty text for a folder the machine does not have, or on any failure.
std::u16string GetSpecialFolderA(std::int32_t csidl);

}  // namespace vl::setup
