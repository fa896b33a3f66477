// The extension's version files ("FFVersion.ini", the installed version, and
// "FFVersionOnline.ini", the update server's): the first item of the file, the text up to the
// first comma or line end with blanks around it ignored, is the version as a 16-bit integer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vl::extinstall {

// The first item read strictly: an optional "-" and decimal digits within the 16-bit range.
// Anything else ("1.2", "", "x") raises error 13 (type mismatch): no version to compare.
std::int16_t ParseVersionItem(std::string_view content);

// The version in the file at `path` (a Windows path); error 53 when the file cannot be read,
// 13 when its first item is not a version.
std::int16_t GetVersionNumberFromFile(std::u16string_view path);

}  // namespace vl::extinstall
