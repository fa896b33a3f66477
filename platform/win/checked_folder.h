// A folder that holds the user's files only where no other user can reach it: every folder on its
// path, from "/" down, is opened one at a time by its name in the folder above (never through a
// link: a link is read, checked, and its target walked the same way), checked as it is opened and
// held open while the next one is, so that what is checked is what is used. Another user who could
// write in one of them could put a folder of theirs (or a link to one) in the place of the next,
// and whatever the user's run then lays out or writes there is theirs to take or to replace.
//
// The rules, for each folder above the one asked for:
//   - it is the user's or root's;
//   - no one else may write in it: not others, not its group, unless the group has no member but
//     the user (and root), and no user or group that its access ACL names (under the ACL's mask);
//   - a folder that others may write in is allowed only when it is sticky (as /tmp is) and the
//     next folder on the path is the user's own: its sticky bit keeps their hands off that one.
// The folder asked for is then either the user's own (`Role::Own`: the user's, and writable by the
// user alone, group and ACL as above), or one that will hold a new file (`Role::Holder`: the
// user's or root's, others' writing allowed; the file goes in under a name of its own and is
// renamed over the name given, win/new_file.h). A folder the walk makes, and the user's own folder
// asked for when missing folders are made, keep nothing a default ACL of theirs or above them would
// hand another user (KeepToOwner): what the run then makes in them is the user's alone.
//
// A link on the way is followed as the system follows it (".." as the folder above the one reached,
// as a resolved path has it) when only the user or root can have put it there: it is the user's or
// root's, in a folder that passed the rules (in a sticky one, the user's). Another user's link, as
// the system's fs.protected_symlinks would refuse it in /tmp, is refused on any machine.
//
//   auto root = OpenCheckedFolder(path, {.role = FolderRole::Own,
//                                        .missing = MissingFolders::Make,
//                                        .subject = "the machine root " + path.string(),
//                                        .kind = "root"});
//   if (!root) return Refuse(root.error());          // a sentence that says why
//   ... root->fd, root->device, root->number ...
//
// Anything found changed between being looked at and being opened (a folder become a link, one
// gone) is refused as a change.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/result.h"
#include "platform/win/unique_fd.h"

namespace vl::win {

enum class FolderRole { Own, Holder };
// A folder on the path that is not there: made, one level at a time (with the user's access alone,
// then its mode 0777 less the umask and group's and others' write, no ACL entry it inherited), or
// the walk stops at the last folder that is (nothing is made).
enum class MissingFolders { Make, Stop };

struct FolderCheck {
    FolderRole role = FolderRole::Own;
    MissingFolders missing = MissingFolders::Stop;
    // What the folder is for, as the refusal names it ("the machine root /a/b", "--wav: /a/b.wav")
    // and what to give instead ("root": "give a root in a folder of your own").
    std::string subject;
    std::string kind;
};

struct CheckedFolder {
    UniqueFd fd;         // the folder asked for, or with MissingFolders::Stop the deepest one there
    bool whole = false;  // fd is the folder asked for
    dev_t device = 0;
    ino_t number = 0;
};

// Walks the absolute `path` as above; the refusal is a sentence that names the folder at fault and
// why (another user's, writable by others, not a folder, another user's link, gone or changed
// while it was checked, not made).
Result<CheckedFolder, std::string> OpenCheckedFolder(const std::filesystem::path& path,
                                                     const FolderCheck& check);

// Opens for reading the file `name` in `folder` (checked, with any role), a file the run obeys,
// when only the user or root can have put it there and written it: a file, not a link, the
// user's or root's, that no one else may write (mode bits or ACL), in a folder that no one else
// may write in, or a sticky one where the file is the user's or root's (its sticky bit keeps
// other hands off it). The refusal begins with `subject` and says why.
Result<UniqueFd, std::string> OpenObeyedFile(const CheckedFolder& folder, const std::string& name,
                                             const std::string& subject);

// Why another user could put a file of theirs, or rename one of the user's, in the place of a
// file in `folder` that the run obeys: the folder is another user's, or others may write in it and
// it is not sticky (in a sticky one only a file's owner may rename it). The fault begins with
// `subject`; nothing when only the user or root can.
std::optional<std::string> ObeyedFolderFault(const CheckedFolder& folder,
                                             const std::string& subject);

// What the link `name` in `folder` (`seen`, its lstat as it was looked at) names, read whole up
// to the system's bound on a path; nothing when it is no longer a link.
std::optional<std::filesystem::path> ReadLinkAt(int folder, const std::string& name,
                                                const struct stat& seen);

}  // namespace vl::win
