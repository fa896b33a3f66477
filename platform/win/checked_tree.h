// A tree of the user's whose programs a run runs and whose files it obeys (a build: its programs,
// the components and libraries they load, the lists of them, the registry a run makes once for
// every root, what the build tool reads and turns into programs), held throughout to the rule of
// the user's own folder (checked_folder.h): another user who could write anywhere in it could put
// a program of theirs in the place of the run's, which would then run as the user.
//
// The top is walked to from "/" as a machine root is (the user's, writable by the user alone,
// every folder above it the user's or root's and writable by no one else, a sticky one only
// before one of the user's own). Then every entry in it:
//   - is the user's or root's;
//   - is a folder or file no one else may write in (others_who_write.h: mode bits, group, ACL);
//   - is a folder whose default ACL hands no one else what is made in it later;
//   - is a link the user or root made, followed: what it names is walked to from "/" in the same
//     way and held to this rule (a folder with all it holds, a file in a folder no one else may
//     write in but a sticky one); a link to what is not there is refused.
// Each folder is opened by its name in the one above (never through a link), checked as opened,
// and looked into once however many links lead to it. Entries that go while the tree is looked
// at (a run's own files) are passed over.
//
//   if (auto fault = TreeFault(build, {.subject = "the build " + build.string(),
//                                      .mostEntries = 500'000}))
//       return Refuse(*fault);
//
// The folders still to look into wait in a list of their own, so no depth deepens the call
// stack; only the folders above those waiting are held open.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vl::win {

struct TreeCheck {
    // What the tree is, as a refusal begins ("the build /home/u/vocaline/build").
    std::string subject;
    // The most entries looked at, those reached through links among them: a tree that holds
    // more (a link to "/") is refused rather than walked for as long as it lasts.
    std::size_t mostEntries = 0;
};

// Why another user could change what the tree at the absolute `top` holds: a sentence that begins
// with `check.subject` and names the entry at fault, whose it is or who else may write in it;
// nothing when only the user or root can.
std::optional<std::string> TreeFault(const std::filesystem::path& top, const TreeCheck& check);

}  // namespace vl::win
