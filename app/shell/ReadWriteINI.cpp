/*
 * Reads one INI value through the platform's profile call, passing the caller's default and a
 * fixed limit of 255 characters.
 */
#include "app/shell/ReadWriteINI.h"

#include "platform/win/profile.h"

namespace vl::app::ReadWriteINI {

std::u16string ReadIniValue(std::u16string_view file, std::u16string_view section,
                            std::u16string_view key, std::u16string_view defaultValue) {
    constexpr std::size_t kBufferChars = 255;
    return win::profile::GetStringW(file, section, key, defaultValue, kBufferChars);
}

}  // namespace vl::app::ReadWriteINI
