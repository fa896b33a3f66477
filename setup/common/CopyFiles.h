// Copies the entries of one folder that match a pattern into another folder, replacing files of
// the same name; subfolders are not copied.
#pragma once

#include <cstdint>
#include <string_view>

namespace vl::setup {

// `source` ends with "\"; `target` is a prefix to which each name is appended (so it ends with
// "\" too). Creates the target folder (one level). Answers the number of directory entries that
// matched, "." and ".." included when the pattern matches them (as the platform's search lists
// them), so an empty existing folder gives 2 for "*.*". When nothing matches it shows the message
// "No <pattern> files found." and answers 0. A copy that fails (a folder, a locked file) is
// passed over. Failures of the search itself are left to the caller's handling.
std::int32_t rgbCopyFiles(std::u16string_view source, std::u16string_view target,
                          std::u16string_view pattern);

}  // namespace vl::setup
