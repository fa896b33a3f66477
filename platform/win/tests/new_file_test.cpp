// A file written in the place of a name: whatever stood there, a link to the user's own file
// included, is replaced as an entry of the folder and never written through; a file never placed
// leaves nothing behind.
#include "platform/win/new_file.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/win/machine.h"

namespace {

namespace fs = std::filesystem;
using vl::win::NewFile;

std::string ContentsOf(const fs::path& file) {
    std::stringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    return bytes.str();
}

void WriteText(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Writes `bytes` into a new file for `name` and places it; the error, if any step failed.
std::string WriteNew(const fs::path& name, const std::string& bytes) {
    auto file = NewFile::Create(name);
    if (!file) return file.error().text;
    if (::write(file->fd(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return "cannot write";
    auto placed = std::move(*file).Place();
    return placed ? "" : placed.error().text;
}

// A folder whose default ACL hands what is made in it to another user (nobody, uid 65534);
// empty when the ACL cannot be set.
fs::path SharedByDefaultAcl() {
    const fs::path folder = vl::win::Machine::Root() / "shared";
    fs::create_directories(folder);
    acl_t inherited = ::acl_from_text("u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x");
    if (!inherited) return {};
    const int set = ::acl_set_file(folder.c_str(), ACL_TYPE_DEFAULT, inherited);
    ::acl_free(inherited);
    return set == 0 ? folder : fs::path();
}

TEST(NewFile, ReplacesWhatStandsAtTheNameWithoutWritingThroughIt) {
    const fs::path folder = vl::win::Machine::Root() / "outputs";
    const fs::path own = vl::win::Machine::Root() / "own.txt";
    struct Case {
        const char* why;
        std::function<void(const fs::path& name)> make;
    };
    const Case cases[] = {
        {"nothing there", [](const fs::path&) {}},
        {"an earlier file", [](const fs::path& name) { WriteText(name, "earlier"); }},
        {"a link to the user's own file",
         [&](const fs::path& name) { fs::create_symlink(own, name); }},
        {"a link to a file that is not there yet",
         [&](const fs::path& name) { fs::create_symlink(folder / "elsewhere", name); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteText(own, "the user's own");
        const fs::path name = folder / "speech.wav";
        c.make(name);
        ASSERT_EQ(WriteNew(name, "new bytes"), "");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << "a file of its own";
        EXPECT_EQ(ContentsOf(name), "new bytes");
        EXPECT_EQ(ContentsOf(own), "the user's own");
        EXPECT_FALSE(fs::exists(folder / "elsewhere"));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
            << "nothing left beside it";
    }
}

TEST(NewFile, AFileNeverPlacedOrThatCannotBePlacedLeavesNothingBehind) {
    const fs::path folder = vl::win::Machine::Root() / "outputs";
    fs::create_directories(folder / "taken" / "inside");
    {
        auto file = NewFile::Create(folder / "dropped.png");
        ASSERT_TRUE(file) << file.error().text;
    }
    const std::string error = WriteNew(folder / "taken", "bytes");
    EXPECT_NE(error.find((folder / "taken").string() + ": cannot put the file in place"),
              std::string::npos)
        << error;
    EXPECT_TRUE(fs::exists(folder / "taken" / "inside")) << "the folder at the name is kept";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "no new file left beside it";
    const auto missing = NewFile::Create(folder / "none" / "s.wav");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT) << "the errno of the call that failed";
    EXPECT_NE(missing.error().text.find("cannot open its folder"), std::string::npos)
        << missing.error().text;
}

// Whatever the name's length, up to the system's 255 bytes, and whatever a default ACL of the
// folder would hand another user, the file placed is the user's alone.
TEST(NewFile, ANameOfUpTo255BytesIsWrittenAndTheFileInheritsNoAclEntry) {
    const fs::path folder = SharedByDefaultAcl();
    ASSERT_FALSE(folder.empty());
    for (const std::size_t length : {1, 243, 244, 255}) {
        SCOPED_TRACE(length);
        const fs::path name = folder / std::string(length, 'n');
        ASSERT_EQ(WriteNew(name, "bytes"), "");
        EXPECT_EQ(ContentsOf(name), "bytes");
        acl_t acl = ::acl_get_file(name.c_str(), ACL_TYPE_ACCESS);
        ASSERT_NE(acl, nullptr);
        EXPECT_EQ(::acl_equiv_mode(acl, nullptr), 0) << "an ACL entry beyond the mode bits";
        ::acl_free(acl);
        EXPECT_EQ(
            fs::status(name).permissions() & (fs::perms::group_write | fs::perms::others_write),
            fs::perms::none);
    }
}

// A file made 0600 is the user's alone, whatever a default ACL of its folder hands another user,
// until KeepToOwner gives it the mode it keeps.
TEST(NewFile, AFileMadeForTheUserAloneStaysSoUntilGivenItsMode) {
    const fs::path folder = SharedByDefaultAcl();
    ASSERT_FALSE(folder.empty());
    auto file = NewFile::Create(folder / "speech.mp3", 0600);
    ASSERT_TRUE(file) << file.error().text;
    const auto modeOf = [&] {
        struct stat st {};
        EXPECT_EQ(::fstat(file->fd(), &st), 0);
        return st.st_mode & 07777;
    };
    acl_t acl = ::acl_get_fd(file->fd());
    ASSERT_NE(acl, nullptr);
    EXPECT_EQ(::acl_equiv_mode(acl, nullptr), 0) << "an ACL entry beyond the mode bits";
    ::acl_free(acl);
    EXPECT_EQ(modeOf(), 0600u);
    ASSERT_EQ(vl::win::KeepToOwner(file->fd(), vl::win::LessUmask(0666)), 0);
    EXPECT_EQ(modeOf(), vl::win::LessUmask(0666) & 0755);
    EXPECT_TRUE(std::move(*file).Place());
}

// A bare name is a file of the working folder.
TEST(NewFile, ABareNameIsInTheWorkingFolder) {
    const fs::path folder = vl::win::Machine::Root() / "working";
    fs::create_directories(folder);
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    const std::string error = WriteNew("speech.wav", "bytes");
    fs::current_path(before);
    ASSERT_EQ(error, "");
    EXPECT_EQ(ContentsOf(folder / "speech.wav"), "bytes");
}

}  // namespace
