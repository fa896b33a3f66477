/*
 * Exercises the line file and the whole-line reader on files under the test machine's root.
 * Contents are mostly prepared and checked as raw bytes, while lines pass through the text-mode
 * stream, so the expectations show where CR LF on disk becomes one LF in memory. Each test has
 * file names of its own.
 */
#include "speech/common/qlTextFile.h"

#include <gtest/gtest.h>

#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace {

using namespace vl;
using speech::DataFileLines;
using speech::qlTextFile;

std::u16string InRoot(std::u16string_view name) {
    return win::JoinPath(win::FromHostPath(win::Machine::Root()), name);
}

std::vector<std::string> AllLines(std::u16string_view path) {
    qlTextFile file;
    EXPECT_TRUE(file.SetFileAndOpen(path, false));
    std::vector<std::string> lines;
    DataFileLines reader(file);
    // An empty line arrives as an optional that holds "", so it does not end the loop; only
    // nullopt does.
    while (auto line = reader.Next())
        lines.push_back(*line);
    return lines;
}

TEST(qlTextFile, OpeningNeedsAPathAndAFile) {
    qlTextFile file;
    EXPECT_FALSE(file.OpenFile(false));  // no path yet
    EXPECT_FALSE(file.SetFileAndOpen(InRoot(u"missing.ini"), false));
    ASSERT_EQ(win::files::CreateFolder(InRoot(u"folder")), ERROR_SUCCESS);
    EXPECT_FALSE(file.SetFileAndOpen(InRoot(u"folder"), false));
    // The refused folder left no stream behind, so reading and writing fail, while closing with
    // nothing open still succeeds.
    EXPECT_FALSE(file.ReadLine(speech::kLineBufferSize));
    EXPECT_FALSE(file.WriteLine("x"));
    EXPECT_TRUE(file.CloseFile());
}

TEST(qlTextFile, WritesLinesWithCrLfAndTruncatesOnOpenForWriting) {
    const auto path = InRoot(u"out.txt");
    ASSERT_EQ(win::files::WriteAll(path, "old content that must go"), ERROR_SUCCESS);
    qlTextFile file;
    ASSERT_TRUE(file.SetFileAndOpen(path, true));
    EXPECT_TRUE(file.WriteLine(""));
    EXPECT_TRUE(file.WriteLine("a=b"));
    EXPECT_TRUE(file.WriteLineWide(u"caf\u00e9 \u4e2d"));  // ANSI: e-acute kept, the rest "?"
    // Each line is flushed at once: the file holds it while the object is still open.
    EXPECT_EQ(win::files::ReadAll(path), "\r\na=b\r\ncaf\xe9 ?\r\n");
}

TEST(qlTextFile, ReadOnlyFileOpensForReadingButRefusesWrites) {
    const auto path = InRoot(u"ro.ini");
    ASSERT_EQ(win::files::WriteAll(path, "key=value\r\n"), ERROR_SUCCESS);
    ASSERT_EQ(win::files::SetReadOnly(path, true), ERROR_SUCCESS);
    qlTextFile file;
    // A read-only file refuses "r+", so this open succeeds through the fallback to "r", and the
    // later write fails on a stream that is open.
    ASSERT_TRUE(file.SetFileAndOpen(path, false));
    EXPECT_EQ(file.ReadLine(1999), "key=value\n");
    EXPECT_FALSE(file.WriteLine("more"));
    EXPECT_EQ(win::files::ReadAll(path), "key=value\r\n");
}

TEST(qlTextFile, ReadLineSplitsALongLineAtTheBuffer) {
    const auto path = InRoot(u"long.txt");
    ASSERT_EQ(win::files::WriteAll(path, std::string(3000, 'x') + "\r\nnext"), ERROR_SUCCESS);
    qlTextFile file;
    ASSERT_TRUE(file.SetFileAndOpen(path, false));
    // A buffer of 1999 keeps one place for the terminator, so the 3000 characters split into 1998
    // without a line feed and 1002 with one.
    EXPECT_EQ(file.ReadLine(1999), std::string(1998, 'x'));
    EXPECT_EQ(file.ReadLine(1999), std::string(1002, 'x') + "\n");
    EXPECT_EQ(file.ReadLine(1999), "next");
    EXPECT_FALSE(file.ReadLine(1999));
}

TEST(DataFileLines, GivesLinesWithoutBreaksAndKeepsAnUnbrokenLastLine) {
    const auto path = InRoot(u"crlf.ini");
    ASSERT_EQ(win::files::WriteAll(path, "a=1\r\n\r\nb=2\nc=3"), ERROR_SUCCESS);
    // CR LF and a bare LF both end a line, and the empty second line is kept.
    EXPECT_EQ(AllLines(path), (std::vector<std::string>{"a=1", "", "b=2", "c=3"}));
}

TEST(DataFileLines, SkipsAnOverlongLineWholeAndGoesOn) {
    const auto path = InRoot(u"overlong.ini");
    // The tail of the long line looks like a line of its own; it must not be read as one.
    const std::string longLine = "x=" + std::string(2500, 'v') + "=tail=value";
    const std::string fits(1997, 'f');      // 1997 characters and the line feed fill the buffer
    const std::string lastFits(1998, 'l');  // a last line without a break may use all 1998
    // longLine has 2513 characters: the first piece takes 1998, and the other 515, ending in
    // "=tail=value", are dropped with it. The line of 1998 'o' is one too long: it fills the
    // buffer and its line feed follows as a separate piece, so it is skipped as well. lastFits
    // fills the buffer too, but nothing follows it, so it counts as a line.
    ASSERT_EQ(win::files::WriteAll(path, "first\r\n" + longLine + "\r\n" + fits + "\r\n" +
                                             std::string(1998, 'o') + "\r\n" + lastFits),
              ERROR_SUCCESS);
    EXPECT_EQ(AllLines(path), (std::vector<std::string>{"first", fits, lastFits}));
}

}  // namespace
