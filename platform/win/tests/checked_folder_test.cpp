// The folders of a run's machine root and outputs, walked from "/": taken where only the user (or
// root) could have put each folder and link on the way, refused where another user could have,
// and never walked through another user's folder however that user races the walk.
#include "platform/win/checked_folder.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/testing/child_process.h"
#include "platform/win/machine.h"
#include "platform/win/new_file.h"
#include "platform/win/others_who_write.h"
#include "platform/win/tests/folder_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace vl::win;
using namespace vl::win::testing;

// Whether the file or folder `fd` has ACL entries beyond its mode bits, or a default ACL.
bool HasExtendedAcl(int fd) {
    acl_t acl = ::acl_get_fd(fd);
    const bool extended = acl && ::acl_equiv_mode(acl, nullptr) != 0;
    if (acl) ::acl_free(acl);
    return extended || ::fgetxattr(fd, "system.posix_acl_default", nullptr, 0) >= 0;
}

struct stat StatOf(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

vl::Result<CheckedFolder, std::string> WalkTo(const fs::path& path, FolderRole role,
                                              MissingFolders missing) {
    return OpenCheckedFolder(path, {.role = role,
                                    .missing = missing,
                                    .subject = "the machine root " + path.string(),
                                    .kind = "root"});
}

TEST(CheckedFolder, TakesWhatOnlyTheUserControlsAndRefusesWhatAnotherUserCouldReplace) {
    const fs::path base = Machine::Root() / "walk";
    struct Case {
        const char* why;
        bool needsRoot;
        std::function<void()> make;
        fs::path path;  // under `base`
        FolderRole role;
        std::string refusal;  // a part of what the walk says; "": the folder is taken
        fs::path is;          // when taken, the folder it is (by identity), when not `path`
        fs::path bare = {};   // when taken, a folder every folder inside which has no ACL entry
    };
    // A shared project folder: its default ACL names another user.
    const auto makeProject = [&] {
        MakeTestFolder(base / "project", 0755);
        SetTestAcl(base / "project", "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x", ACL_TYPE_DEFAULT);
    };
    const Case cases[] = {
        {"the user's own folders, the missing ones made",
         false,
         [] {},
         "own/a/b",
         FolderRole::Own,
         "",
         {}},
        {"a root others may write in",
         false,
         [&] { MakeTestFolder(base / "open", 0777); },
         "open",
         FolderRole::Own,
         "may be written by other users (mode 777",
         {}},
        {"a root in a folder others may write in",
         false,
         [&] { MakeTestFolder(base / "open", 0777); },
         "open/root",
         FolderRole::Own,
         "lies in " + (base / "open").string() + ", where other users may write",
         {}},
        {"a folder others may write in holds a new output file",
         false,
         [&] { MakeTestFolder(base / "open", 0777); },
         "open",
         FolderRole::Holder,
         "",
         {}},
        {"a sticky folder others may write in, whose next folder is made the user's",
         false,
         [&] { MakeTestFolder(base / "sticky", 01777); },
         "sticky/mine/root",
         FolderRole::Own,
         "",
         {}},
        {"the user's own link in a sticky folder, to a folder of the user's", false,
         [&] {
             MakeTestFolder(base / "sticky", 01777);
             MakeTestFolder(base / "target", 0755);
             MakeTestLink(base / "target", base / "sticky" / "link");
         },
         "sticky/link/root", FolderRole::Own, "", "target/root"},
        {"\"..\" after a link: the folder above the link's target", false,
         [&] {
             MakeTestFolder(base / "target", 0755);
             MakeTestFolder(base / "target" / "inner", 0755);
             MakeTestLink(base / "target" / "inner", base / "link");
         },
         "link/../root", FolderRole::Own, "", "target/root"},
        {"a file where a folder should be",
         false,
         [&] { ASSERT_TRUE(std::ofstream(base / "file").good()); },
         "file/root",
         FolderRole::Own,
         "file is not a folder",
         {}},
        {"another user's folder in a sticky folder",
         true,
         [&] {
             MakeTestFolder(base / "sticky", 01777);
             MakeTestFolder(base / "sticky" / "a", 0755, kNobody, kNogroup);
         },
         "sticky/a/root",
         FolderRole::Own,
         "another user's (uid 65534)",
         {}},
        {"another user's link in a sticky folder, to a folder of the user's",
         true,
         [&] {
             MakeTestFolder(base / "sticky", 01777);
             MakeTestFolder(base / "target", 0755);
             MakeTestLink(base / "target", base / "sticky" / "a", kNobody);
         },
         "sticky/a/root",
         FolderRole::Own,
         "another user's (uid 65534)",
         {}},
        {"another user's link in a folder only root may write in",
         true,
         [&] {
             MakeTestFolder(base / "target", 0755);
             MakeTestLink(base / "target", base / "link", kNobody);
         },
         "link/root",
         FolderRole::Own,
         "is a link of another user's (uid 65534)",
         {}},
        {"another user's root",
         true,
         [&] { MakeTestFolder(base / "theirs", 0755, kNobody, kNogroup); },
         "theirs",
         FolderRole::Own,
         "belongs to another user (uid 65534)",
         {}},
        {"a root in another user's folder",
         true,
         [&] { MakeTestFolder(base / "theirs", 0755, kNobody, kNogroup); },
         "theirs/root",
         FolderRole::Own,
         "another user's (uid 65534)",
         {}},
        {"the user's root that a group with another member may write in",
         true,
         [&] { MakeTestFolder(base / "grouped", 02775, ::geteuid(), kNogroup); },
         "grouped",
         FolderRole::Own,
         "may be written by other users (its group, gid 65534",
         {}},
        {"a root in the user's folder that a group with another member may write in",
         true,
         [&] { MakeTestFolder(base / "grouped", 02775, ::geteuid(), kNogroup); },
         "grouped/root",
         FolderRole::Own,
         "where other users may write (its group, gid 65534",
         {}},
        {"a group that only root is in may write: no one else can",
         true,
         [&] { MakeTestFolder(base / "grouped", 02775, ::geteuid(), 0); },
         "grouped/root",
         FolderRole::Own,
         "",
         {}},
        // Access lists: another user's write by a named entry, as far as the mask lets it; and a
        // default list, which the folders the walk makes, and what is made in the root, drop.
        {"a root whose ACL lets another user write (the mode reads 775: the mask)",
         false,
         [&] {
             MakeTestFolder(base / "shared", 0755);
             SetTestAcl(base / "shared", "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x");
         },
         "shared",
         FolderRole::Own,
         "may be written by other users (its ACL lets uid 65534 write",
         {}},
        {"a root in a folder whose ACL lets another user write",
         false,
         [&] {
             MakeTestFolder(base / "shared", 0755);
             SetTestAcl(base / "shared", "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x");
         },
         "shared/root",
         FolderRole::Own,
         "where other users may write (its ACL lets uid 65534 write",
         {}},
        {"an output's folder under a folder whose ACL lets a group with another member write",
         false,
         [&] {
             MakeTestFolder(base / "shared", 0755);
             SetTestAcl(base / "shared", "u::rwx,g::r-x,g:65534:rwx,m::rwx,o::r-x");
         },
         "shared/outputs",
         FolderRole::Holder,
         "its ACL lets gid 65534, which has other members, write",
         {}},
        {"an ACL whose mask takes another user's write away, or that lets them read only",
         false,
         [&] {
             MakeTestFolder(base / "masked", 0755);
             SetTestAcl(base / "masked", "u::rwx,u:65534:rwx,g::r-x,m::r-x,o::r-x");
             MakeTestFolder(base / "masked" / "read", 0755);
             SetTestAcl(base / "masked" / "read", "u::rwx,u:65534:r-x,g::r-x,m::r-x,o::r-x");
         },
         "masked/read",
         FolderRole::Own,
         "",
         {}},
        {"a default ACL naming another user above the root: the folders made keep nothing of it",
         false,
         makeProject,
         "project/a/root",
         FolderRole::Own,
         "",
         {},
         "project"},
        {"a default ACL naming another user above an output's folder: the same",
         false,
         makeProject,
         "project/a/outputs",
         FolderRole::Holder,
         "",
         {},
         "project"},
        {"an output's folder that is another user's, though others may write in it anyway",
         true,
         [&] { MakeTestFolder(base / "theirs", 0777, kNobody, kNogroup); },
         "theirs",
         FolderRole::Holder,
         "lies in " + (base / "theirs").string() + ", another user's (uid 65534)",
         {}},
        {"the user's root with a default ACL naming another user: it goes",
         false,
         [&] {
             MakeTestFolder(base / "root", 0755);
             SetTestAcl(base / "root", "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x", ACL_TYPE_DEFAULT);
         },
         "root",
         FolderRole::Own,
         "",
         {}},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (PassedOverWithoutRoot(c.needsRoot, c.why, skipped)) continue;
        fs::remove_all(base);
        MakeTestFolder(base, 0755);
        c.make();
        const fs::path path = base / c.path;
        const auto walked = WalkTo(path, c.role, MissingFolders::Make);
        if (!c.refusal.empty()) {
            ASSERT_FALSE(walked) << "taken";
            EXPECT_NE(walked.error().find(c.refusal), std::string::npos) << walked.error();
            EXPECT_EQ(walked.error().rfind("the machine root " + path.string(), 0), 0u)
                << walked.error();
            EXPECT_FALSE(fs::exists(base / "target" / "root")) << "made through the link";
            continue;
        }
        ASSERT_TRUE(walked) << walked.error();
        ASSERT_TRUE(walked->whole);
        const struct stat is = StatOf(c.is.empty() ? path : base / c.is);
        EXPECT_EQ(walked->device, is.st_dev);
        EXPECT_EQ(walked->number, is.st_ino);
        struct stat held {};
        ASSERT_EQ(::fstat(walked->fd.get(), &held), 0);
        EXPECT_EQ(held.st_ino, is.st_ino) << "the descriptor is the folder checked";
        if (!c.bare.empty()) {
            for (const auto& entry : fs::recursive_directory_iterator(base / c.bare)) {
                const UniqueFd made(::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC));
                EXPECT_FALSE(HasExtendedAcl(made.get())) << entry.path() << " inherited";
            }
        }
        if (c.role == FolderRole::Own) {
            EXPECT_EQ(held.st_mode & 022, 0u) << "writable by the user alone";
            // What the run makes in its root inherits nothing.
            const UniqueFd made(
                ::openat(walked->fd.get(), "made", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
            ASSERT_TRUE(made);
            EXPECT_FALSE(HasExtendedAcl(made.get())) << "a file made in it inherited ACL entries";
        }
    }
    if (!skipped.empty()) GTEST_SKIP() << "playing another user needs root, skipped: " << skipped;
}

// Checking without making stops at the first folder missing and makes nothing; a root that is
// there is found whole.
TEST(CheckedFolder, ACheckMakesNothingAndStopsWhereTheFoldersEnd) {
    const fs::path base = Machine::Root() / "check";
    MakeTestFolder(base, 0755);
    const auto missing = WalkTo(base / "a" / "b", FolderRole::Own, MissingFolders::Stop);
    ASSERT_TRUE(missing) << missing.error();
    EXPECT_FALSE(missing->whole);
    EXPECT_EQ(missing->number, StatOf(base).st_ino) << "the last folder there";
    EXPECT_FALSE(fs::exists(base / "a"));
    const auto there = WalkTo(base, FolderRole::Own, MissingFolders::Stop);
    ASSERT_TRUE(there) << there.error();
    EXPECT_TRUE(there->whole);
    const auto relative = WalkTo("a/b", FolderRole::Own, MissingFolders::Make);
    ASSERT_FALSE(relative);
    EXPECT_NE(relative.error().find("is not an absolute path"), std::string::npos);
}

// Another user (nobody) makes the folder the walk is to make, in a sticky folder both may write
// in, or puts there a link to a folder of the user's, as fast as it can while the user walks to a
// root below it, and the test takes away what it made after each try. However the race goes, no
// walk takes the other user's folder or link: each either makes the folder itself first (the
// user's, writable by the user alone) or refuses, saying whose it is.
TEST(CheckedFolder, AnotherUserRacingToMakeTheMissingFolderNeverGetsTheWalkThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    const fs::path base = Machine::Root() / "race";
    // The other user reaches the sticky folder through the test's machine root.
    const fs::perms rootMode = fs::status(Machine::Root()).permissions();
    fs::permissions(Machine::Root(), fs::perms(0711));
    MakeTestFolder(base, 0755);
    MakeTestFolder(base / "sticky", 01777);
    MakeTestFolder(base / "users", 0700);
    const fs::path contested = base / "sticky" / "a";
    std::error_code ec;
    vl::testing::PipeSignal started;
    vl::testing::ChildProcess other([&] {
        if (::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            return 10;
        // At work once it has made the folder the user's walk is to make.
        for (int turn = 0; ::mkdir(contested.c_str(), 0777) != 0; ++turn) {
            if (turn == 1'000'000) return 11;
        }
        started.Notify();
        // Until the test ends it; bounded all the same.
        for (long turn = 0; turn < 100'000'000; ++turn) {
            if (turn % 2 == 0)
                ::mkdir(contested.c_str(), 0777);
            else
                ::symlink((base / "users").c_str(), contested.c_str());
        }
        return 0;
    });
    // The other user is at work before the first try.
    ASSERT_EQ(started.WaitFor(30'000), 1) << "the other user did not start";
    // At least this many tries, and more (to a bound) until the other user has won one.
    constexpr int kTries = 200;
    constexpr int kMostTries = 5'000;
    int made = 0;
    int refused = 0;
    int tries = 0;
    for (; tries < kMostTries && (tries < kTries || refused == 0); ++tries) {
        fs::remove_all(contested);
        const auto walked = WalkTo(contested / "root", FolderRole::Own, MissingFolders::Make);
        if (walked) {
            ++made;
            // What the walk holds is the root in the contested folder as it stands, the user's:
            // by the descriptor, not by the path, which a link would send elsewhere.
            struct stat held {};
            struct stat above {};
            ASSERT_EQ(::fstat(walked->fd.get(), &held), 0);
            ASSERT_EQ(::fstatat(walked->fd.get(), "..", &above, 0), 0);
            const struct stat a = StatOf(contested);
            EXPECT_TRUE(S_ISDIR(a.st_mode) && a.st_ino == above.st_ino && a.st_dev == above.st_dev)
                << "try " << tries << ": the root held is not in the contested folder";
            EXPECT_TRUE(above.st_uid == 0 && (above.st_mode & 022) == 0 && held.st_uid == 0)
                << "try " << tries << ": taken through a folder not the user's";
        } else {
            ++refused;
            EXPECT_NE(walked.error().find("another user's (uid 65534)"), std::string::npos)
                << "try " << tries << ": " << walked.error();
        }
        EXPECT_FALSE(fs::exists(base / "users" / "root", ec))
            << "try " << tries << ": made through a link";
    }
    other.Kill();
    fs::permissions(Machine::Root(), rootMode);
    std::printf("%d tries: %d made by the user, %d refused\n", tries, made, refused);
    EXPECT_GT(refused, 0) << "the other user never won a race in " << tries << " tries";
}

// A folder of the user's whose default ACL names another user (nobody), who may read it but not
// write in it. Round after round the run makes folders in it (the walk, as for an output's) and a
// new file (as the speech and the picture are made), while nobody watches the folder (inotify)
// and, the moment something is made there, makes a folder of theirs inside the new folder, or
// opens the new file for writing: what the run makes inherits the ACL entry naming nobody, so
// only its mode at creation can keep nobody out until KeepToOwner takes the entry away. Nobody
// sees what is made, and gets into none of it.
TEST(CheckedFolder, WhatIsMadeUnderADefaultAclIsNeverOpenToTheUserItNamesEvenForAMoment) {
    if (::geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    const fs::path shared = Machine::Root() / "shared";
    const fs::perms rootMode = fs::status(Machine::Root()).permissions();
    fs::permissions(Machine::Root(), fs::perms(0711));
    MakeTestFolder(shared, 0755);
    SetTestAcl(shared, "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x", ACL_TYPE_DEFAULT);
    vl::testing::PipeSignal started;
    vl::testing::PipeSignal seen;  // 's' for each thing nobody saw made, 'g' for each it got
    vl::testing::ChildProcess other([&] {
        if (::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            return 10;
        const UniqueFd watch(::inotify_init1(IN_CLOEXEC));
        if (!watch || ::inotify_add_watch(watch.get(), shared.c_str(), IN_CREATE) < 0) return 11;
        started.Notify();
        alignas(struct inotify_event) char events[4096];
        // Until the test ends it; bounded all the same.
        for (int turn = 0; turn < 1'000'000; ++turn) {
            const ssize_t got = ::read(watch.get(), events, sizeof events);
            if (got <= 0) return 12;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
                at += static_cast<ssize_t>(sizeof *event + event->len);
                const fs::path made = shared / event->name;
                bool got_in = false;
                if (event->mask & IN_ISDIR) {
                    got_in = ::mkdir((made / "outputs").c_str(), 0777) == 0;
                } else if (std::strncmp(event->name, ".new-", 5) == 0) {
                    // Kept open, as a neighbour would keep it to write in later.
                    got_in = ::open(made.c_str(), O_WRONLY) >= 0;
                }
                seen.Notify('s');
                if (got_in) seen.Notify('g');
            }
        }
        return 0;
    });
    ASSERT_EQ(started.WaitFor(30'000), 1) << "the other user did not start";
    constexpr int kRounds = 300;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path folder = shared / ("r" + std::to_string(round));
        const auto walked = WalkTo(folder / "outputs", FolderRole::Holder, MissingFolders::Make);
        ASSERT_TRUE(walked) << "round " << round << ": " << walked.error();
        struct stat held {};
        ASSERT_EQ(::fstat(walked->fd.get(), &held), 0);
        EXPECT_EQ(held.st_uid, ::geteuid()) << "round " << round << ": another user's folder";
        auto file = NewFile::Create(shared / ("f" + std::to_string(round) + ".png"));
        ASSERT_TRUE(file) << file.error().text;
        ASSERT_TRUE(std::move(*file).Place());
    }
    other.Kill();
    fs::permissions(Machine::Root(), rootMode);
    int saw = 0;
    int gotIn = 0;
    for (int value; (value = seen.WaitFor(0)) != -1;)
        (value == 'g' ? gotIn : saw)++;
    std::printf("%d rounds: the other user saw %d things made and got into %d\n", kRounds, saw,
                gotIn);
    EXPECT_GT(saw, 0) << "the other user never saw anything made: no race was run";
    EXPECT_EQ(gotIn, 0) << "the other user got into what the run made";
}

TEST(CheckedFolder, AGroupHasOthersWhenAnotherUserIsInItAsTheirOwnOrItCannotBeNamed) {
    EXPECT_TRUE(GroupHasOthers(kNogroup, 0)) << "nogroup is nobody's own";
    EXPECT_TRUE(GroupHasOthers(4'000'000'000u, 0)) << "a group the system cannot name";
}

}  // namespace
