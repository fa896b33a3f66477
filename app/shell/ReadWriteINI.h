// The main program's INI reader.
#pragma once

#include <string>
#include <string_view>

namespace vl::app::ReadWriteINI {

// GetPrivateProfileString with a 255-character buffer, all four texts through the ANSI code page:
// the value (at most its first 254 characters), or `defaultValue` when the file, section or key
// is missing.
std::u16string ReadIniValue(std::u16string_view file, std::u16string_view section,
                            std::u16string_view key, std::u16string_view defaultValue);

}  // namespace vl::app::ReadWriteINI
