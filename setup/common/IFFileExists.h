// Does a file exist: true when the path names an existing file (its length can be read); false
// for a folder, a missing file or any error.
#pragma once

#include <string_view>

namespace vl::setup {

bool FileExist(std::u16string_view path);

}  // namespace vl::setup
