/*
 * Rejects an empty path before the file system is asked.
 */
#include "setup/common/IFFileExists.h"

#include "platform/win/files.h"

namespace vl::setup {

bool FileExist(std::u16string_view path) {
    return !path.empty() && win::files::IsFile(path);
}

}  // namespace vl::setup
