// A file written in the place of a name, never through what the name stands for now: it is made
// new in the name's folder under a name of its own (O_EXCL, a link there never followed), then
// renamed over the name given. Whatever stood there, another user's link to the user's own file
// among them, is replaced as an entry of the folder, not written; in a sticky folder another
// user's entry cannot be replaced at all, and Place() says so.
//
//   auto file = NewFile::Create(path);
//   if (!file) return Fail(file.error());
//   ... write(file->fd(), ...) ...          // nothing under `path` yet
//   auto placed = std::move(*file).Place();  // now `path` names it; the descriptor stays open
//   if (!placed) return Fail(placed.error());
//
// A file that is never placed is removed when its NewFile ends. The folder is the one `path`
// names when Create runs (a bare name is in the working folder); it is held open until then.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "platform/base/result.h"
#include "platform/win/unique_fd.h"

namespace vl::win {

// Why a file could not be made or put in place: the errno of the call that failed, and a
// sentence that names the path and why.
struct NewFileError {
    int code = 0;
    std::string text;
};

// What the process's umask leaves of `mode`, read without changing the umask (a program's other
// threads make files meanwhile); 022 taken away where the system does not say.
mode_t LessUmask(mode_t mode);

class NewFile {
public:
    // The new file, empty, with the mode `mode` (0666 less the umask unless told) less group's and
    // others' write, and no ACL entry inherited from a default ACL of its folder (KeepToOwner): it
    // is made with no access but the user's, so that not even for a moment may another user open
    // it. A file written over a while whose bytes are the user's alone until it is whole is made
    // 0600, then given its mode for good by KeepToOwner before Place.
    static Result<NewFile, NewFileError> Create(const std::filesystem::path& path,
                                                mode_t mode = LessUmask(0666));
    ~NewFile();
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&&) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int fd() const { return file_.get(); }
    // Renames the file over the name given; the descriptor, still open, is the caller's.
    Result<UniqueFd, NewFileError> Place() &&;

private:
    NewFile(std::filesystem::path path, UniqueFd folder, std::string name, UniqueFd file)
        : path_(std::move(path)),
          folder_(std::move(folder)),
          name_(std::move(name)),
          file_(std::move(file)) {}
    void RemoveUnplaced();

    std::filesystem::path path_;
    UniqueFd folder_;
    std::string name_;  // its own name in the folder while it is not placed; "" once it is
    UniqueFd file_;
};

// Keeps the file or folder `fd`, just made by the run with no access but its owner's (mode 0600 or
// 0700: whatever a default ACL of the folder it was made in named, its mask then gives nothing),
// to its owner for good: a folder's default ACL goes, and its access ACL becomes the mode bits
// `wanted`, less group's and others' write. 0, or the errno of the call that failed.
int KeepToOwner(int fd, mode_t wanted);

}  // namespace vl::win
