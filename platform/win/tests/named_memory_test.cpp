/*
 * Checks the files behind named objects: how names become file names, who may reach the files and
 * their folder, and how long an object lives. Most tests create a small mapping, then look at its
 * file directly or write a byte that shows whether a later mapping is the same memory or a new
 * one. An object lasts while some process holds it, so the tests on lifetime use children that are
 * killed without closing anything.
 */
#include "platform/win/named_memory.h"

#include <fcntl.h>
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

namespace {

using namespace vl::win;
using vl::testing::ChildProcess;
using vl::testing::PipeSignal;

// The folder is looked up on each call, so the path belongs to the machine root in force at that
// moment.
std::string ShmPath(NamedKind kind, std::u16string_view name) {
    return (NamedObjectFolder() / NamedObjectFileName(kind, name).value()).string();
}

bool ShmExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

TEST(NamedMemory, NamesAreEscapedIntoTheNamespaceOfUserAndMachine) {
    const std::string prefix =
        "vocaline-" + std::to_string(::geteuid()) + "-" + Machine::NamespaceId() + "-";
    struct Case {
        NamedKind kind;
        std::u16string name;
        std::string file;
    };
    // Bytes of the UTF-8 form outside letters, digits and ".", "_", "-" become %XX: "\" gives %5C,
    // and U+00DC gives %C3%9C. A "/" left as it is would name a subfolder, and a bare "%" could be
    // confused with an escape.
    const Case cases[] = {
        {NamedKind::Event, u"qlComEvt1", "event-qlComEvt1"},
        {NamedKind::Mapping, u"qlcomevtvoice", "mapping-qlcomevtvoice"},
        {NamedKind::Mutex, u"Local\\A b/c%d.e_f-g", "mutex-Local%5CA%20b%2Fc%25d.e_f-g"},
        {NamedKind::Event, u"\u00dc\U0001F600", "event-%C3%9C%F0%9F%98%80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamedObjectFileName(c.kind, c.name), prefix + c.file);
    EXPECT_EQ(EventGenerationFileName(), prefix + "events");

    const auto empty = NamedObjectFileName(NamedKind::Event, u"");
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.error(), ERROR_INVALID_NAME);
    // Half of a surrogate pair has no UTF-8 form, so the name is refused instead of altered.
    const auto lone = NamedObjectFileName(NamedKind::Event, std::u16string(1, u'\xD800'));
    EXPECT_FALSE(lone);
    EXPECT_EQ(lone.error(), ERROR_INVALID_NAME);
    // 300 characters exceed the usual Linux limit of 255 bytes for a file name even before the
    // prefix is added.
    const auto tooLong = NamedObjectFileName(NamedKind::Event, std::u16string(300, u'x'));
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error(), ERROR_FILENAME_EXCED_RANGE);
}

TEST(NamedMemory, AnObjectIsAnOwnerOnlyFileThatGoesWithItsLastHandle) {
    const std::string path = ShmPath(NamedKind::Mapping, u"cell");
    auto first = FileMapping::Create(u"cell", 4);
    auto second = FileMapping::Create(u"cell", 4);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    first.reset();
    EXPECT_TRUE(ShmExists(path));
    second.reset();
    EXPECT_FALSE(ShmExists(path));
}

TEST(NamedMemory, MachineRootsAreSeparateNamespaces) {
    const auto here = FileMapping::Create(u"cell", 4);
    // The first mapping stays open with 7 in it, so a 0 read under the other root proves separate
    // memory.
    here->Data()[0] = std::byte{7};
    ScopedMachineRoot otherMachine;
    const auto there = FileMapping::Create(u"cell", 4);
    EXPECT_FALSE(there->AlreadyExisted());
    EXPECT_EQ(there->Data()[0], std::byte{0});
}

TEST(NamedMemory, AnObjectFileThatOthersCouldOpenIsRefused) {
    // The mapping closes at once but leaves its folder behind, which the open below needs.
    ASSERT_TRUE(FileMapping::Create(u"other", 4)) << "the folder made";
    const std::string path = ShmPath(NamedKind::Mapping, u"cell");
    const int fd = ::open(path.c_str(), O_CREAT | O_RDWR, 0600);
    // The mode is widened with fchmod because the umask could strip bits from the mode given to
    // open.
    ASSERT_GE(fd, 0);
    ::fchmod(fd, 0666);
    ::close(fd);
    LSTATUS error = ERROR_SUCCESS;
    EXPECT_FALSE(FileMapping::Create(u"cell", 4, &error));
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    ::unlink(path.c_str());
}

TEST(NamedMemory, AFolderOfObjectsThatOthersCouldReachIsNotUsed) {
    namespace fs = std::filesystem;
    const fs::path folder = NamedObjectFolder();
    const fs::path elsewhere = Machine::Root() / "elsewhere";
    fs::create_directories(elsewhere);
    // The link's target is itself private, so a refusal in that case can come only from the link.
    fs::permissions(elsewhere, fs::perms(0700));
    struct Case {
        const char* why;
        std::function<void()> make;
    };
    // Each case needs the folder's path to be free when it starts; the loop clears it at its end.
    const Case cases[] = {
        {"open to the group and others",
         [&] { fs::create_directory(folder), ::chmod(folder.c_str(), 0755); }},
        {"a link to a folder", [&] { fs::create_directory_symlink(elsewhere, folder); }},
        {"a file",
         [&] {
             ASSERT_EQ(files::WriteAll(vl::text::FromUtf8(folder.string()), ""), ERROR_SUCCESS);
         }},
        {"another user's",
         [&] { fs::create_directory(folder), ::chown(folder.c_str(), 65534, 65534); }},
    };
    for (const auto& c : cases) {
        if (::geteuid() != 0 && std::string_view(c.why) == "another user's") continue;  // no chown
        c.make();
        LSTATUS error = ERROR_SUCCESS;
        EXPECT_FALSE(FileMapping::Create(u"cell", 4, &error)) << c.why;
        EXPECT_EQ(error, ERROR_ACCESS_DENIED) << c.why;
        // A mapping made through the link would have left its file here.
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.why;
        // For the link, this removes the link itself and leaves its target in place.
        fs::remove_all(folder);
    }
    EXPECT_TRUE(FileMapping::Create(u"cell", 4)) << "a folder of its own is made";
    struct stat st {};
    // lstat does not follow links, so this proves a real folder and not a link to one.
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(NamedMemory, WhatHoldersLeaveWhenTheyAllDieIsNotReused) {
    const std::string path = ShmPath(NamedKind::Mapping, u"cell");
    auto crashAfterWriting = [] {
        PipeSignal written;
        ChildProcess child([&] {
            const auto cell = FileMapping::Create(u"cell", 4);
            if (!cell) return 1;
            cell->Data()[0] = std::byte{0xAB};
            // Sent after the write, so the kill cannot come before the byte is in the file.
            written.Notify();
            for (;;)
                pause();
        });
        EXPECT_EQ(written.WaitFor(), 1);
        // A killed child runs no destructors, so the file stays; waiting for its end makes sure
        // that it no longer holds the object.
        child.Kill();
        child.Wait();
    };
    crashAfterWriting();
    ASSERT_TRUE(ShmExists(path));  // the remains of the dead holder
    LSTATUS error = ERROR_SUCCESS;
    // Opening finds the file but no living holder, so it reports the object as missing and removes
    // the remains.
    EXPECT_FALSE(FileMapping::Open(u"cell", &error));
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(ShmExists(path));

    // Leaves remains again, this time for Create, which must start with zeroed memory and not the
    // old 0xAB.
    crashAfterWriting();
    const auto fresh = FileMapping::Create(u"cell", 4);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->AlreadyExisted());
    EXPECT_EQ(fresh->Data()[0], std::byte{0});
}

TEST(NamedMemory, AForkedChildHoldsWhatItOpensItself) {
    auto cell = FileMapping::Create(u"cell", 4);
    cell->Data()[0] = std::byte{7};
    PipeSignal opened;
    ChildProcess child([&] {
        // The parent's handle came along with the fork, but the child does not hold the object
        // through it: opening by name must join the object and hold it.
        const auto mine = FileMapping::Create(u"cell", 4);
        // The 7 proves that the child joined the parent's memory and did not make its own.
        if (!mine || !mine->AlreadyExisted() || mine->Data()[0] != std::byte{7}) return 1;
        opened.Notify();
        for (;;)
            pause();
    });
    ASSERT_EQ(opened.WaitFor(), 1);
    // From here on only the child holds the object, so the Open below succeeds only if the child's
    // own hold counts.
    cell.reset();
    const auto again = FileMapping::Open(u"cell");  // the child still holds it
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Data()[0], std::byte{7});
    child.Kill();
    child.Wait();  // our handle is the last now, and takes the object with it
}

}  // namespace
