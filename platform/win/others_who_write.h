// Who besides the user may write in a file or folder, or in what is made in a folder from now on:
// the question every check of a run's folders asks (checked_folder.h, checked_tree.h). Root may
// write anywhere and is never counted; the user's own group counts only when someone else is in it.
//
// Another user may write by:
//   - the mode bits: others' write, or the group's when the group has another member;
//   - the access ACL: a named user's or group's entry that lets them write, as far as the mask
//     lets it (the mask bounds every entry but the owner's and others': under an ACL the group's
//     mode bits are the mask, so without their write no named entry lets anyone write);
//   - for what is made in a folder, its default ACL, which every new entry inherits (under the
//     default mask), its owning group's entry standing for the group new entries get.
// Where the file system keeps no ACLs, the mode bits alone.
//
//   if (auto others = OthersWhoWrite(fd, st, ::geteuid()); !others.empty())
//       return Refuse(subject + " may be written by other users (" + others + ")");
//
// The answers are what a refusal says of it: "mode 777", "its group, gid 100, has other members;
// mode 2775", "its ACL lets uid 65534 write", "its ACL lets gid 100, which has other members,
// write"; "" when no one else may.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace vl::win {

// Who besides `user` may write in the file or folder `fd`, `st` its fstat.
std::string OthersWhoWrite(int fd, const struct stat& st, uid_t user);

// The same for the entry `name` of the folder `folder`, `st` its lstat: a file the user need not
// be able to open.
std::string OthersWhoWriteAt(int folder, const std::string& name, const struct stat& st,
                             uid_t user);

// Who besides `user` may write in what is made in the folder `fd` (`st` its fstat) from now on, as
// its default ACL hands it to them: "" when no one; else what a refusal says of it ("its default
// ACL lets uid 65534 write").
std::string OthersWhoInherit(int fd, const struct stat& st, uid_t user);

// Whether a group whose id is `group` may write where the user alone should: true when any user
// but the user and root is in it (by its list of members, or as their own group), or when the
// system cannot say who is in it. It walks the system's list of users, which the process shares:
// one thread at a time.
bool GroupHasOthers(gid_t group, uid_t user);

}  // namespace vl::win
