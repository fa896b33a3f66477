/*
 * Cuts the first item out of the bytes and converts it in one strict step, so that a partial
 * number raises an error instead of being compared.
 */
#include "setup/ExtInstall/VersionFile.h"

#include <charconv>

#include "platform/vb/error.h"
#include "platform/win/files.h"

namespace vl::extinstall {

std::int16_t ParseVersionItem(std::string_view content) {
    std::string_view item = content.substr(0, content.find_first_of(",\r\n"));
    const auto first = item.find_first_not_of(" \t");
    item = first == std::string_view::npos ? std::string_view() : item.substr(first);
    // For a blank item, npos + 1 is 0, which leaves it empty.
    item = item.substr(0, item.find_last_not_of(" \t") + 1);
    std::int16_t version = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), version);
    // "1.2" stops at the ".", before the item's end; 40000 is out of range.
    if (item.empty() || error != std::errc() || end != item.data() + item.size())
        throw vb::RuntimeError(vb::kTypeMismatch);
    return version;
}

std::int16_t GetVersionNumberFromFile(std::u16string_view path) {
    const auto bytes = win::files::ReadAll(path);
    if (!bytes) vb::Raise(vb::kFileNotFound);
    return ParseVersionItem(*bytes);
}

}  // namespace vl::extinstall
