// A folder that only the user can enter, for what other users must neither take nor touch: the
// files of named objects and the sockets of pipes. A name in a folder open to all (such as
// /dev/shm) can be made first by anyone; here nobody else can make, open or replace a file.
#pragma once

#include <filesystem>

#include "platform/win/unique_fd.h"

namespace vl::win {

// Opens the folder (O_PATH), making it with mode 0700 when missing. Fails with the errno, or
// EACCES for a folder that is not a directory, is another user's or lets the group or others in:
// someone else could have put files into it.
UniqueFd OpenPrivateFolder(const std::filesystem::path& folder, int& error);

}  // namespace vl::win
