/*
 * Reads one INI value through the platform's profile call, converting the names to ANSI and the
 * answer back, then trims it.
 */
#include "settings/Config/clsINI.h"

#include "platform/base/text.h"
#include "platform/vb/strings.h"
#include "platform/win/profile.h"

namespace vl::config {
namespace {

constexpr std::size_t kBufferSize = 255;

}  // namespace

std::optional<std::u16string> clsINI::ReadINISettings() const {
    try {
        std::string value = win::profile::GetString(path_, text::ToAnsi(section_),
                                                    text::ToAnsi(key_), "", kBufferSize);
        // Cut before trimming, so that blanks just ahead of the NUL go too.
        if (const auto nul = value.find('\0'); nul != std::string::npos) value.resize(nul);
        return vb::Trim(text::FromAnsi(value));
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace vl::config
