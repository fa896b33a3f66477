// The runtime folder that holds the folders of named objects and pipes: one that someone else
// could write to (and so move those folders away) is not used.
#include "platform/win/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/base/text.h"
#include "platform/testing/child_process.h"
#include "platform/win/file_mapping.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/named_mutex.h"
#include "platform/win/pipe.h"

namespace {

namespace fs = std::filesystem;
using namespace vl::win;

// Serves as both user and group id of the child that plays the other user.
constexpr uid_t kOtherUser = 65534;
constexpr std::u16string_view kSingleInstanceMutex = u"QuillonVocaline_APPLICATION_MUTEX";

// Uses lstat, so a link tells its own mode and not that of its target; 0 when nothing is there.
mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Each row puts something unfit at the runtime folder's name, then a mutex, a mapping and a pipe
// must all be refused and what stood there left alone.
TEST(PrivateFolder, ARuntimeFolderOthersCouldWriteToOrMoveIsRefusedForObjectsAndPipes) {
    const fs::path runtime = Machine::Root() / "runtime";
    const fs::path elsewhere = Machine::Root() / "elsewhere";
    fs::create_directories(elsewhere);
    // The link's target is itself private, so a refusal in that row is due to the link and not to
    // the mode behind it.
    fs::permissions(elsewhere, fs::perms(0700));
    struct Case {
        const char* why;
        bool needsRoot;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a link to a folder of the user's: whoever may change the link moves the folders", false,
         [&] { fs::create_directory_symlink(elsewhere, runtime); }},
        {"a file", false,
         [&] {
             ASSERT_EQ(files::WriteAll(vl::text::FromUtf8(runtime.string()), ""), ERROR_SUCCESS);
         }},
        {"another user's, made first where anyone may make folders: it could rename the folder "
         "of objects away, and a second instance of the program would run beside the first",
         true,
         [&] {
             // The other user can make a folder here only while the root is open to all; the mode
             // is put back once the child is done.
             fs::permissions(Machine::Root(), fs::perms(0777));
             // Done in a child because giving up root cannot be undone, and the test still needs
             // it afterwards.
             vl::testing::ChildProcess other([&] {
                 // The group goes first: once the user id is dropped, the process may no longer
                 // change its group.
                 if (::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
                     ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
                     return 10;
                 // mkdir takes the umask off the mode, so chmod sets the full 0777.
                 return ::mkdir(runtime.c_str(), 0777) == 0 && ::chmod(runtime.c_str(), 0777) == 0
                            ? 0
                            : 11;
             });
             ASSERT_EQ(other.Wait(), 0);
             fs::permissions(Machine::Root(), fs::perms(0700));
         }},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.needsRoot && ::geteuid() != 0) {
            // GTEST_SKIP returns from the test, so the reasons are gathered here and the remaining
            // rows still run.
            skipped += std::string(skipped.empty() ? "" : "; ") + c.why;
            continue;
        }
        c.make();
        const mode_t before = ModeOf(runtime);
        const auto mutex = NamedMutex::Create(kSingleInstanceMutex, true);
        EXPECT_EQ(mutex ? ERROR_SUCCESS : mutex.error(), ERROR_ACCESS_DENIED);
        LSTATUS error = ERROR_SUCCESS;
        EXPECT_FALSE(FileMapping::Create(u"qlcomevtspeed", 4, &error));
        EXPECT_EQ(error, ERROR_ACCESS_DENIED);
        // Reset, so that the error left by the mapping cannot pass for the pipe's.
        error = ERROR_SUCCESS;
        EXPECT_FALSE(PipeListener::Create(u"\\\\.\\pipe\\VLBridge", &error));
        EXPECT_EQ(error, ERROR_ACCESS_DENIED);
        // Nothing was made through the link.
        EXPECT_TRUE(fs::is_empty(elsewhere));
        EXPECT_EQ(ModeOf(runtime), before) << "left as it was";
        // Clears the name for the next row; a link is removed without touching its target.
        fs::remove_all(runtime);
    }
    // The other rows have run; the test says what it could not.
    if (!skipped.empty()) GTEST_SKIP() << "playing another user needs root, skipped: " << skipped;
}

// A folder of the user's own with too wide a mode is narrowed and used, where the test above
// expects a refusal and no change.
TEST(PrivateFolder, TheUsersOwnRuntimeFolderIsMadeOrKeptForTheUserAlone) {
    const fs::path runtime = Machine::Root() / "runtime";
    struct Case {
        const char* why;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"none yet: made for the user alone", [] {}},
        {"as earlier versions made it, with the default mode",
         [&] { fs::create_directory(runtime), ::chmod(runtime.c_str(), 0755); }},
        {"open to everyone for writing",
         [&] { fs::create_directory(runtime), ::chmod(runtime.c_str(), 0777); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.make();
        {
            // The mutex and the listener are gone at the end of their lines; the folders they made
            // stay for the checks below.
            EXPECT_TRUE(NamedMutex::Create(kSingleInstanceMutex, true));
            EXPECT_TRUE(PipeListener::Create(u"\\\\.\\pipe\\VLBridge"));
        }
        // Covers all three starts: 0755 and 0777 must both have become 0700, as must the folder
        // newly made.
        EXPECT_EQ(ModeOf(runtime), 0700u);
        EXPECT_EQ(ModeOf(runtime / "objects"), 0700u);
        EXPECT_EQ(ModeOf(runtime / "pipes"), 0700u);
        // The next row needs the name free, since its create_directory is to make the folder
        // afresh.
        fs::remove_all(runtime);
    }
}

}  // namespace
