// A folder that only the user can enter, for what other users must neither take nor touch: the
// files of named objects and the sockets of pipes. A name in a folder open to all (such as
// /dev/shm) can be made first by anyone; here nobody else can make, open or replace a file.
//
// Such a folder is only as private as the folder that holds it (the machine's runtime folder):
// whoever may write there can rename it away, and the next process of the user then makes a fresh
// one beside it, where it no longer meets the objects of the processes that came before (a second
// instance of the program runs beside the first). So the holder is checked as well.
#pragma once

#include <filesystem>

#include "platform/win/unique_fd.h"

namespace vl::win {

// Opens the folder (O_PATH), making it and its holder (the parent folder) with mode 0700 when
// missing. Fails with the errno, or EACCES when either is not a directory (a symbolic link
// included), is another user's or lets the group or others in: someone else could have put files
// into it, or could move it away. A holder of the user's own that lets others in is closed to
// them first (mode 0700): earlier versions made the runtime folder with the default mode.
UniqueFd OpenPrivateFolder(const std::filesystem::path& folder, int& error);

}  // namespace vl::win
