// A build held to the user's alone: taken where only the user or root could have put each entry
// and what its links lead to, refused, naming the entry and why, where another user could write,
// now or in what is made later; and a tree that leads on without end looked at no further than
// its bound.
#include "platform/win/checked_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/win/machine.h"
#include "platform/win/tests/folder_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace vl::win;
using namespace vl::win::testing;

void MakeTestFile(const fs::path& file, mode_t mode, uid_t owner = ::geteuid()) {
    std::ofstream(file) << "#!/bin/sh\n";
    ASSERT_EQ(::chmod(file.c_str(), mode), 0) << file;
    ASSERT_EQ(::chown(file.c_str(), owner, static_cast<gid_t>(-1)), 0) << file;
}

// A build as one is laid out: a program, a library folder, the registry made for roots; and a
// folder of the user's elsewhere that links lead to.
void MakeBuild(const fs::path& base) {
    MakeTestFolder(base, 0755);
    MakeTestFolder(base / "build", 0755);
    MakeTestFolder(base / "build" / "app", 0755);
    MakeTestFile(base / "build" / "app" / "program", 0755);
    MakeTestFolder(base / "build" / "lib", 0755);
    MakeTestFile(base / "build" / "lib" / "libone.so", 0755);
    MakeTestFolder(base / "build" / "registry", 0700);
    MakeTestFolder(base / "build" / "registry" / "made", 0755);
    MakeTestFile(base / "build" / "registry" / "made" / "HKLM", 0600);
    MakeTestFolder(base / "elsewhere", 0755);
    MakeTestFile(base / "elsewhere" / "tool", 0755);
}

TEST(CheckedTree, TakesWhatOnlyTheUserControlsAndNamesWhatAnotherUserCouldChange) {
    const fs::path base = Machine::Root() / "tree";
    const fs::path build = base / "build";
    struct Case {
        const char* why;
        bool needsRoot;
        std::function<void()> make;  // on the build above
        std::string fault;           // a part of what the check says; "": taken
    };
    const Case cases[] = {
        {"the build as made", false, [] {}, ""},
        {"a program others may write", false,
         [&] { ASSERT_EQ(::chmod((build / "app" / "program").c_str(), 0777), 0); },
         "app/program may be written by other users (mode 777)"},
        {"a folder whose ACL lets another user write", false,
         [&] { SetTestAcl(build / "app", "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x"); },
         "app may be written by other users (its ACL lets uid 65534 write)"},
        {"a folder whose mask takes another user's write away", false,
         [&] { SetTestAcl(build / "app", "u::rwx,u:65534:rwx,g::r-x,m::r-x,o::r-x"); }, ""},
        {"a folder of the registry whose default ACL hands what is made to another user", false,
         [&] {
             SetTestAcl(build / "registry" / "made", "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x",
                        ACL_TYPE_DEFAULT);
         },
         "registry/made hands other users what is made in it (its default ACL lets uid 65534 "
         "write"},
        {"a default ACL whose mask keeps what is made to the user", false,
         [&] {
             SetTestAcl(build / "registry" / "made", "u::rwx,u:65534:rwx,g::r-x,m::r-x,o::r-x",
                        ACL_TYPE_DEFAULT);
         },
         ""},
        {"the build itself with a default ACL naming another user", false,
         [&] { SetTestAcl(build, "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x", ACL_TYPE_DEFAULT); },
         "the build hands other users what is made in it"},
        {"a link of the user's to a folder of the user's", false,
         [&] { MakeTestLink(base / "elsewhere", build / "tools"); }, ""},
        {"a link to a folder others may write in", false,
         [&] {
             ASSERT_EQ(::chmod((base / "elsewhere").c_str(), 0777), 0);
             MakeTestLink(base / "elsewhere", build / "tools");
         },
         "may be written by other users (mode 777)"},
        {"a link to a folder that holds a program others may write", false,
         [&] {
             ASSERT_EQ(::chmod((base / "elsewhere" / "tool").c_str(), 0757), 0);
             MakeTestLink(base / "elsewhere", build / "tools");
         },
         "elsewhere/tool may be written by other users (mode 757)"},
        {"a link to a program in a folder others may write in", false,
         [&] {
             ASSERT_EQ(::chmod((base / "elsewhere").c_str(), 0777), 0);
             fs::create_symlink(base / "elsewhere" / "tool", build / "app" / "linked");
         },
         "where other users may write (mode 777)"},
        {"a link to what is not there", false,
         [&] { fs::create_symlink(base / "gone", build / "app" / "linked"); },
         "app/linked is a link to what is not there"},
        {"another user's program", true,
         [&] { ASSERT_EQ(::chown((build / "app" / "program").c_str(), kNobody, -1), 0); },
         "app/program is another user's (uid 65534)"},
        {"another user's file deep in the registry", true,
         [&] {
             ASSERT_EQ(::chown((build / "registry" / "made" / "HKLM").c_str(), kNobody, -1), 0);
         },
         "registry/made/HKLM is another user's (uid 65534)"},
        {"a folder that nobody's group may write in", true,
         [&] {
             ASSERT_EQ(::chown((build / "lib").c_str(), -1, kNogroup), 0);
             ASSERT_EQ(::chmod((build / "lib").c_str(), 02775), 0);
         },
         "lib may be written by other users (its group, gid 65534, has other members; mode "
         "2775)"},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (PassedOverWithoutRoot(c.needsRoot, c.why, skipped)) continue;
        fs::remove_all(base);
        MakeBuild(base);
        c.make();
        const auto fault = TreeFault(build, {.subject = "the build", .mostEntries = 1000});
        if (c.fault.empty()) {
            EXPECT_FALSE(fault) << *fault;
            continue;
        }
        ASSERT_TRUE(fault) << "taken";
        EXPECT_EQ(fault->rfind("the build", 0), 0u) << *fault;
        EXPECT_NE(fault->find(c.fault), std::string::npos) << *fault;
    }
    if (!skipped.empty()) GTEST_SKIP() << "playing another user needs root, skipped: " << skipped;
}

// A build whose link leads to "/" is looked at no further than the entries it may hold; a folder
// that many links lead to is looked into once, so such a build is not that many times as long.
TEST(CheckedTree, LooksAtNoMoreEntriesThanItsBoundAndIntoEachFolderOnce) {
    const fs::path base = Machine::Root() / "bound";
    MakeTestFolder(base, 0755);
    MakeTestFolder(base / "build", 0755);
    MakeTestFolder(base / "build" / "shared", 0755);
    for (int i = 0; i < 20; ++i)
        MakeTestFile(base / "build" / "shared" / ("f" + std::to_string(i)), 0644);
    for (int i = 0; i < 10; ++i)
        fs::create_directory_symlink(base / "build" / "shared",
                                     base / "build" / ("link" + std::to_string(i)));
    // 1 folder, 20 files, 10 links: 31 entries; looked into once for each link, 231.
    const auto once = TreeFault(base / "build", {.subject = "the build", .mostEntries = 31});
    EXPECT_FALSE(once) << *once;
    EXPECT_EQ(TreeFault(base / "build", {.subject = "the build", .mostEntries = 30}),
              "the build holds more than 30 entries, those its links lead to among them");

    fs::create_directory_symlink("/", base / "build" / "everything");
    const auto endless = TreeFault(base / "build", {.subject = "the build", .mostEntries = 500});
    ASSERT_TRUE(endless) << "a link to / taken";
    EXPECT_NE(endless->find("more than 500 entries"), std::string::npos) << *endless;
}

}  // namespace
