/*
 * Puts files in the machine's root folder and checks the bytes or lines that come back, and the
 * error numbers raised on failure. Reading is tested on raw bytes from files::WriteAll, and
 * writing is read back with files::ReadAll, so a mistake shared by the module's reader and writer
 * cannot hide itself.
 */
#include "platform/vb/file_io.h"

#include <gtest/gtest.h>

#include "platform/vb/trap.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace {

using namespace vl::vb;
using namespace vl::win;
using Lines = std::vector<std::u16string>;

std::u16string InRoot(std::u16string_view name) {
    return JoinPath(FromHostPath(Machine::Root()), name);
}

TEST(FileIo, LinesEndAtCrLfCrOrLf) {
    // A line end at the end of the file starts no further line. In "a\rb\r\r\n" the first two CRs
    // end "a" and "b", and the CR LF pair ends one empty line. The explicit length 4 keeps the
    // zero byte, where a plain literal would stop.
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"a\r\nb\r\n", {u"a", u"b"}},
        {"a\nb", {u"a", u"b"}},
        {"a\rb\r\r\n", {u"a", u"b", u""}},
        {"\r\n\r\nx", {u"", u"", u"x"}},
        {"", {}},
        {std::string("\x80\xe9\0z", 4), {std::u16string(u"\u20ac\u00e9") + u'\0' + u"z"}},
    };
    const auto path = InRoot(u"lines.txt");
    for (const auto& c : cases) {
        ASSERT_EQ(files::WriteAll(path, c.bytes), ERROR_SUCCESS);
        EXPECT_EQ(ReadLines(path), c.lines) << c.bytes;
    }
}

TEST(FileIo, WritingReplacesTheWholeFileInAnsiWithCrLf) {
    const auto path = InRoot(u"out.ini");
    WriteLines(path, {u"[S]", u"k=\u00e9"});
    EXPECT_EQ(files::ReadAll(path), "[S]\r\nk=\xe9\r\n");
    // The name differs only in case, so the append must reach the file written above.
    AppendLine(InRoot(u"OUT.INI"), u"more");
    EXPECT_EQ(files::ReadAll(path), "[S]\r\nk=\xe9\r\nmore\r\n");
}

TEST(FileIo, FailuresRaiseTheRuntimesFileErrors) {
    const auto readOnly = InRoot(u"ro.txt");
    ASSERT_EQ(files::WriteAll(readOnly, "keep\r\n"), ERROR_SUCCESS);
    ASSERT_EQ(files::SetReadOnly(readOnly, true), ERROR_SUCCESS);
    EXPECT_EQ(ErrorNumberOf([&] { ReadLines(InRoot(u"missing.txt")); }), 53);
    EXPECT_EQ(ErrorNumberOf([&] { ReadLines(InRoot(u"nofolder\\x.txt")); }), 76);
    EXPECT_EQ(ErrorNumberOf([&] { WriteLines(InRoot(u"nofolder\\x.txt"), {u"x"}); }), 76);
    EXPECT_EQ(ErrorNumberOf([&] { WriteLines(readOnly, {u"lost"}); }), 70);
    EXPECT_EQ(ErrorNumberOf([&] { AppendLine(readOnly, u"lost"); }), 70);
    EXPECT_EQ(ErrorNumberOf([&] { AppendLine(InRoot(u"nofolder\\x.txt"), u"x"); }), 76);
    // The refused writes must fail before they truncate or add anything.
    EXPECT_EQ(files::ReadAll(readOnly), "keep\r\n");
    EXPECT_FALSE(files::Exists(InRoot(u"nofolder")));
}

}  // namespace
