// Windows paths onto the Linux file system. System code builds paths as on the platform ("\"
// separators, drive letters, names in any letter case); the layer maps them:
//   - "\" becomes "/";
//   - a drive prefix ("C:") stands for the machine root;
//   - each component is matched without regard to letter case when the exact name is absent,
//     so settings.ini and Settings.ini name one file;
//   - trailing blanks and dots of a component are dropped, as the platform drops them.
// A Linux absolute path ("/tmp/x") is a valid path too and stays where it is.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vl::win {

std::filesystem::path ToHostPath(std::u16string_view winPath);
std::u16string FromHostPath(const std::filesystem::path& hostPath);

// Path pieces in Windows terms (either separator counts).
std::u16string_view FileNamePart(std::u16string_view path);  // after the last separator
std::u16string_view FolderPart(std::u16string_view path);    // before the last separator
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);  // with one "\"

}  // namespace vl::win
