/*
 * Exercises the file functions on real files below the machine's root, which Windows paths also
 * reach as drive C:. Most calls take Windows paths and answer with a Windows error code, so the
 * tests check which code a failure gives as well as what is left on disk. TextStream adds
 * line-break translation on top, while the functions for host files take native paths and guard
 * against anything that is not a regular file. Each test makes the files it needs under names of
 * its own.
 */
#include "platform/win/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/base/text.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace {

using namespace vl::win;

std::u16string InRoot(std::u16string_view name) {
    return JoinPath(FromHostPath(Machine::Root()), name);
}

TEST(Files, WriteReadCopyMoveDelete) {
    const auto a = InRoot(u"a.txt"), b = InRoot(u"b.txt"), c = InRoot(u"c.txt");
    ASSERT_EQ(files::WriteAll(a, "one\r\ntwo"), ERROR_SUCCESS);
    EXPECT_EQ(files::ReadAll(u"C:\\A.TXT"), "one\r\ntwo");  // any case, drive = root
    // The last argument forbids replacing: the first copy finds no b and succeeds, the second
    // finds one and is refused. A move onto an existing file is refused too, but with a different
    // code.
    EXPECT_EQ(files::CopyFile(a, b, true), ERROR_SUCCESS);
    EXPECT_EQ(files::CopyFile(a, b, true), ERROR_FILE_EXISTS);
    EXPECT_EQ(files::MoveFile(b, a), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(files::MoveFile(b, c), ERROR_SUCCESS);
    EXPECT_FALSE(files::Exists(b));
    EXPECT_EQ(files::ReadAll(c), "one\r\ntwo");
    EXPECT_EQ(files::DeleteFile(c), ERROR_SUCCESS);
    EXPECT_EQ(files::DeleteFile(c), ERROR_FILE_NOT_FOUND);
    // A missing file and a missing folder on the way to it have separate codes.
    EXPECT_EQ(files::DeleteFile(InRoot(u"nofolder\\c.txt")), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(files::ReadAll(c));
}

TEST(Files, AppendAddsAtTheEndAndCreatesTheFile) {
    const auto log = InRoot(u"trace.log");
    ASSERT_EQ(files::AppendAll(log, std::string("a\0\n", 3)), ERROR_SUCCESS);  // bytes as given
    // The other spelling must find the file just made; a second file beside it would leave the
    // first at 3 bytes.
    ASSERT_EQ(files::AppendAll(u"C:\\TRACE.LOG", "bc"), ERROR_SUCCESS);
    // The explicit length counts the NUL: 3 bytes from the first call and 2 from the second.
    EXPECT_EQ(files::ReadAll(log), std::string("a\0\nbc", 5));
    EXPECT_EQ(files::AppendAll(InRoot(u"missing\\x.log"), "x"), ERROR_PATH_NOT_FOUND);
    ASSERT_EQ(files::SetReadOnly(log, true), ERROR_SUCCESS);
    EXPECT_EQ(files::AppendAll(log, "d"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(files::ReadAll(log)->size(), 5u);
}

// The new name, looked up without regard to case, finds the source itself. That must not count as
// a target in the way, and the listing must show the new spelling.
TEST(Files, RenamingToAnotherCaseOfTheSameNameWorks) {
    const auto a = InRoot(u"name.ini");
    ASSERT_EQ(files::WriteAll(a, "x"), ERROR_SUCCESS);
    EXPECT_EQ(files::MoveFile(a, InRoot(u"Name.INI")), ERROR_SUCCESS);
    EXPECT_EQ(files::Enumerate(FromHostPath(Machine::Root()), u"name.*"),
              std::vector<std::u16string>{u"Name.INI"});
}

// Permission bits do not stop root from writing, so the refusal has to come from the functions
// themselves for the test to hold under every user.
TEST(Files, ReadOnlyFilesRefuseWritesWhoeverRuns) {
    const auto a = InRoot(u"ro.txt");
    ASSERT_EQ(files::WriteAll(a, "old"), ERROR_SUCCESS);
    ASSERT_EQ(files::SetReadOnly(a, true), ERROR_SUCCESS);
    EXPECT_TRUE(files::GetAttributes(a)->readOnly);
    EXPECT_EQ(files::WriteAll(a, "new"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(files::DeleteFile(a), ERROR_ACCESS_DENIED);
    // The mode "r+" asks for writing as well and is refused, while plain reading is still allowed.
    EXPECT_EQ(files::TextStream::Open(a, "r+"), nullptr);
    EXPECT_NE(files::TextStream::Open(a, "r"), nullptr);
    EXPECT_EQ(files::ReadAll(a), "old");
    ASSERT_EQ(files::SetReadOnly(a, false), ERROR_SUCCESS);
    EXPECT_EQ(files::WriteAll(a, "new"), ERROR_SUCCESS);
}

TEST(Files, FailedWriteLeavesTheOldFileWholeAndNoLitter) {
    const auto a = InRoot(u"keep.txt");
    ASSERT_EQ(files::WriteAll(a, "whole"), ERROR_SUCCESS);
    EXPECT_EQ(files::WriteAll(InRoot(u"missing\\x.txt"), "x"), ERROR_PATH_NOT_FOUND);
    // A directory in the way of the rename makes the write fail after the temporary was written.
    ASSERT_EQ(files::CreateFolder(InRoot(u"dir")), ERROR_SUCCESS);
    // Only failure is asked for, not a particular code.
    EXPECT_NE(files::WriteAll(InRoot(u"dir"), "x"), ERROR_SUCCESS);
    EXPECT_EQ(files::ReadAll(a), "whole");
    // Looks for temporaries left behind by either failed write.
    EXPECT_EQ(files::Enumerate(FromHostPath(Machine::Root()), u"*.vltmp*").size(), 0u);
}

TEST(Files, FoldersAndEnumeration) {
    const auto f = InRoot(u"A\\B");
    // CreateFolder makes one level and fails while A is missing; CreateFolders makes the parents
    // too.
    EXPECT_EQ(files::CreateFolder(f), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(files::CreateFolders(f), ERROR_SUCCESS);
    EXPECT_EQ(files::CreateFolder(f), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(files::IsFolder(InRoot(u"a\\b")));
    for (auto n : {u"x.ini", u"Y.INI", u"z.txt"})
        files::WriteAll(JoinPath(f, n), "");
    // The pattern ignores case, and so does the order: by character code "Y" (59 hex) would come
    // before "x" (78 hex).
    EXPECT_EQ(files::Enumerate(f, u"*.ini"), (std::vector<std::u16string>{u"x.ini", u"Y.INI"}));
    EXPECT_EQ(files::Enumerate(f).size(), 3u);
    EXPECT_EQ(files::RemoveFolder(f), ERROR_ALREADY_EXISTS);  // not empty
}

// A question mark takes exactly one character, so "?.txt" does not fit "ab.txt", and a pattern
// must cover the whole name, so "a*b" does not fit "abc". "*.*" fits even a name without a dot.
// For "*.c" on "a.b.c" the star has to take "a.b" and not stop at the first dot.
TEST(Files, Wildcards) {
    struct Case {
        const char16_t *name, *pattern;
        bool match;
    } cases[] = {
        {u"a.txt", u"*", true},       {u"a.txt", u"*.TXT", true}, {u"a.txt", u"?.txt", true},
        {u"ab.txt", u"?.txt", false}, {u"abc", u"a*c", true},     {u"abc", u"a*b", false},
        {u"noext", u"*.*", true},     {u"a.b.c", u"*.c", true},   {u"", u"*", true}};
    for (const auto& c : cases)
        EXPECT_EQ(files::MatchesWildcard(c.name, c.pattern), c.match)
            << vl::text::ToUtf8(c.name) << " ~ " << vl::text::ToUtf8(c.pattern);
}

TEST(Files, TextStreamsTranslateLineBreaks) {
    const auto a = InRoot(u"t.txt");
    {
        // The inner block closes the stream before the file is read back, so that all of the text
        // has reached it.
        auto s = files::TextStream::Open(a, "w+");
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->Write("one\n\ntwo"));
    }
    // Each "\n" is written as "\r\n" and read back as "\n", so the 8 characters given make 10
    // bytes in the file.
    EXPECT_EQ(files::ReadAll(a), "one\r\n\r\ntwo");
    auto s = files::TextStream::Open(a, "r");
    EXPECT_EQ(s->ReadLine(100), "one\n");
    EXPECT_EQ(s->ReadLine(100), "\n");
    EXPECT_EQ(s->ReadLine(100), "two");  // last line without a break keeps its last character
    EXPECT_EQ(s->ReadLine(100), std::nullopt);
}

// The size given to ReadLine counts a terminating NUL, as with fgets, so 1999 yields at most 1998
// characters. Of the 3000, 1002 are left, and with the translated line break the second piece has
// 1003. Only the last piece of a line ends in "\n", which is how a caller knows the line is
// complete.
TEST(Files, LongLinesComeInPiecesOfTheBufferSize) {
    const auto a = InRoot(u"long.txt");
    files::WriteAll(a, std::string(3000, 'x') + "\r\n");
    auto s = files::TextStream::Open(a, "r");
    EXPECT_EQ(s->ReadLine(1999)->size(), 1998u);
    const auto rest = s->ReadLine(1999);
    EXPECT_EQ(rest->size(), 1003u);
    EXPECT_EQ(rest->back(), '\n');
    EXPECT_EQ(s->ReadLine(1), std::nullopt);
}

TEST(Files, OpeningForReadingAMissingFileFails) {
    LSTATUS error = ERROR_SUCCESS;
    EXPECT_EQ(files::TextStream::Open(InRoot(u"none.txt"), "r", &error), nullptr);
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
}

// A path that outside input names is read only when it is a regular file within the bound: a
// pipe with no writer or a device is refused at once, never waited on or read without end.
TEST(Files, ARegularFileIsReadWithinItsBoundAndNothingElse) {
    namespace fs = std::filesystem;
    const fs::path folder = Machine::Root() / "reads";
    fs::create_directories(folder);
    // ASSERT_EQ leaves only this lambda when it fails, not the test around it.
    const auto write = [&](const char* name, std::size_t bytes) {
        const fs::path path = folder / name;
        ASSERT_EQ(files::WriteAll(FromHostPath(path), std::string(bytes, 'x')), ERROR_SUCCESS);
    };
    write("small", 10);
    write("bound", 100);
    write("past", 101);
    fs::create_symlink(folder / "small", folder / "link");
    // Opening a pipe for reading normally blocks until a writer comes, so a reader that does not
    // guard against it would hang here.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    const struct {
        const char* reason;
        fs::path path;
        std::optional<std::size_t> bytes;  // nothing: refused
    } kCases[] = {
        {"a small file", folder / "small", 10},
        {"a file of the bound", folder / "bound", 100},
        {"a file past the bound", folder / "past", std::nullopt},
        {"a link to a file", folder / "link", 10},
        {"a folder", folder, std::nullopt},
        {"a pipe that no one writes", folder / "fifo", std::nullopt},
        {"a device that never ends", "/dev/zero", std::nullopt},
        {"a missing file", folder / "none", std::nullopt},
    };
    for (const auto& c : kCases) {
        // The bound of 100 is inclusive: 100 bytes are read and 101 are refused outright, not cut
        // short.
        const auto read = files::ReadRegularHostFile(c.path, 100);
        EXPECT_EQ(read ? std::optional(read->size()) : std::nullopt, c.bytes) << c.reason;
    }
}

// A file weighed by stat is read only while its path still names it: a pipe or another file put
// in its place afterwards is refused at once, the pipe never waited on.
TEST(Files, AWeighedFileIsReadOnlyWhileItsPathNamesIt) {
    namespace fs = std::filesystem;
    const fs::path folder = Machine::Root() / "weighed";
    fs::create_directories(folder);
    const fs::path page = folder / "page", other = folder / "other", fifo = folder / "fifo";
    ASSERT_EQ(files::WriteAll(FromHostPath(page), "page"), ERROR_SUCCESS);
    ASSERT_EQ(files::WriteAll(FromHostPath(other), "other"), ERROR_SUCCESS);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(page, folder / "link");

    // Taken while the path still names the first file; the reads below compare against this record
    // after the path has changed hands.
    const auto seen = files::StatHostFile(page);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->regular);
    EXPECT_EQ(seen->size, 4u);
    const auto link = files::StatHostFile(folder / "link");
    ASSERT_TRUE(link);
    // The stat follows the link, so device and number are those of the page. That is why the read
    // through the link below is accepted with the record taken from the page.
    EXPECT_EQ(std::pair(link->device, link->number), std::pair(seen->device, seen->number));
    EXPECT_FALSE(files::StatHostFile(fifo)->regular);
    EXPECT_FALSE(files::StatHostFile(folder / "none"));

    EXPECT_EQ(files::ReadRegularHostFile(folder / "link", *seen, 100), "page");
    EXPECT_EQ(files::ReadRegularHostFile(page, *seen, 3), std::nullopt) << "past the bound";
    // The rename puts another file under the same path. The path is as before but the file's
    // identity is not, so the old record no longer fits.
    fs::rename(other, page);
    EXPECT_EQ(files::ReadRegularHostFile(page, *seen, 100), std::nullopt) << "another file";
    // Now the path names a pipe without a writer, and the read must return at once instead of
    // waiting for one.
    fs::rename(fifo, page);
    EXPECT_EQ(files::ReadRegularHostFile(page, *seen, 100), std::nullopt) << "a pipe";
}

}  // namespace
