/*
 * Joins folder and file names, and puts the section heading ahead of the lines so that a single
 * call writes the whole file.
 */
#include "settings/Config/settings_file.h"

#include "platform/vb/file_io.h"

namespace vl::config {

// The backslash is added unconditionally, so pass the folder without a trailing one.
std::u16string FileIn(std::u16string_view folder, std::u16string_view name) {
    return std::u16string(folder) + u"\\" + std::u16string(name);
}

void WriteSettingsFile(std::u16string_view path, std::u16string_view section,
                       const std::vector<std::u16string>& lines) {
    std::vector<std::u16string> all;
    all.reserve(lines.size() + 1);
    all.push_back(u"[" + std::u16string(section) + u"]");
    all.insert(all.end(), lines.begin(), lines.end());
    vb::WriteLines(path, all);
}

}  // namespace vl::config
