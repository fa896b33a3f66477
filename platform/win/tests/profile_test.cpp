/*
 * Checks the INI functions by writing raw bytes to one settings file under the machine's root
 * folder and reading them back through the `profile` calls, or by changing the file through them
 * and comparing its exact bytes. The fixture holds only the file's path, so a test has to write
 * its content before it reads. Only the list-fitting test works without a file.
 */
#include "platform/win/profile.h"

#include <gtest/gtest.h>

#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace {

using namespace vl::win;

class Profile : public ::testing::Test {
protected:
    std::u16string file = JoinPath(FromHostPath(Machine::Root()), u"settings.ini");
    // ASSERT returns from this helper alone, so after a failed write the test body still runs on.
    void Write(std::string_view bytes) { ASSERT_EQ(files::WriteAll(file, bytes), ERROR_SUCCESS); }
};

TEST_F(Profile, ValuesAreTrimmedAndMatchedWithoutCase) {
    Write(
        "[Misc]\r\n  Voice =  Alex Voice  \r\nBlank=   \r\nQuoted=\"a "
        "b\"\r\n[misc]\r\nVoice=second\r\n");
    // A key that is present but blank gives an empty string; the default is for a missing key,
    // section or file.
    struct Case {
        const char *section, *key, *expected;
    } cases[] = {{"Misc", "Voice", "Alex Voice"}, {"MISC", "voice", "Alex Voice"},  // first wins
                 {"Misc", "Blank", ""},           {"Misc", "Quoted", "a b"},
                 {"Misc", "Missing", "dflt"},     {"Nothing", "Voice", "dflt"}};
    for (const auto& c : cases)
        EXPECT_EQ(profile::GetString(file, c.section, c.key, "dflt", 255), c.expected) << c.key;
    EXPECT_EQ(profile::GetString(u"C:\\nofile.ini", "Misc", "Voice", "dflt", 255), "dflt");
}

TEST_F(Profile, LongValuesAreCutToTheBuffer) {
    // The size of 255 counts the closing NUL, so 254 characters fit: 300 are cut to 254, and
    // exactly 254 come back whole.
    Write("[s]\nk=" + std::string(300, 'v') + "\nexact=" + std::string(254, 'e') + "\n");
    EXPECT_EQ(profile::GetString(file, "s", "k", "", 255), std::string(254, 'v'));
    EXPECT_EQ(profile::GetString(file, "s", "exact", "", 255), std::string(254, 'e'));
}

TEST_F(Profile, SettingsIniAndSettingsIniInAnotherCaseAreOneFile) {
    Write("[s]\nk=1\n");
    const auto other = JoinPath(FromHostPath(Machine::Root()), u"Settings.INI");
    EXPECT_EQ(profile::GetString(other, "S", "K", "", 255), "1");
    ASSERT_TRUE(profile::WriteString(other, "s", "k", "2"));
    EXPECT_EQ(profile::GetString(file, "s", "k", "", 255), "2");
    // A single entry in the folder shows that the write went into the existing file instead of
    // creating a second one beside it.
    EXPECT_EQ(files::Enumerate(FromHostPath(Machine::Root())).size(), 1u);
}

TEST_F(Profile, MalformedLinesAreSkippedForKeysButKeptAsSectionLines) {
    Write(
        "junk before sections\n[list]\n  IFRAME  \n\nkey = "
        "value\n\x01\x02garbage\n[keys]\nnoequals\na=1\n");
    // A line without an equals sign is no key, so the lookup falls back to the default.
    EXPECT_EQ(profile::GetString(file, "keys", "noequals", "d", 255), "d");
    EXPECT_EQ(profile::GetString(file, "keys", "a", "", 255), "1");
    // Section lines come back trimmed and without the blank ones, but the spaces around an inner
    // equals sign stay.
    const auto lines = profile::SectionLines(file, "LIST");
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (std::vector<std::string>{"IFRAME", "key = value", "\x01\x02garbage"}));
    EXPECT_FALSE(profile::SectionLines(file, "absent"));
    EXPECT_EQ(profile::SectionNames(file), (std::vector<std::string>{"list", "keys"}));
    EXPECT_EQ(profile::KeyNames(file, "keys"), (std::vector<std::string>{"a"}));
}

TEST_F(Profile, WritingKeepsOtherLinesAndUsesCrLf) {
    Write("; comment\n[a]\nx=1\n\n[b]\ny=2\n");
    ASSERT_TRUE(profile::WriteString(file, "A", "x", "10"));
    ASSERT_TRUE(profile::WriteString(file, "a", "new", "n"));
    ASSERT_TRUE(profile::WriteString(file, "c", "z", "3"));
    ASSERT_TRUE(profile::WriteString(file, "b", "y", std::nullopt));
    // The new key goes after the section's last filled line, before the blank one, and a new
    // section is set off by a blank line.
    EXPECT_EQ(files::ReadAll(file),
              "; comment\r\n[a]\r\nx=10\r\nnew=n\r\n\r\n[b]\r\n\r\n[c]\r\nz=3\r\n");
    // No key at all removes the whole section, header included.
    ASSERT_TRUE(profile::WriteString(file, "b", std::nullopt, std::nullopt));
    EXPECT_EQ(profile::SectionNames(file), (std::vector<std::string>{"a", "c"}));
}

TEST_F(Profile, AFailedWriteLeavesTheFileWhole) {
    Write("[a]\nx=1\n");
    ASSERT_EQ(files::SetReadOnly(file, true), ERROR_SUCCESS);
    EXPECT_FALSE(profile::WriteString(file, "a", "x", "2"));
    // The line ends are still bare LF, so not even the conversion to CRLF reached the file.
    EXPECT_EQ(files::ReadAll(file), "[a]\nx=1\n");
    EXPECT_FALSE(profile::WriteString(u"C:\\no\\such\\folder.ini", "a", "x", "2"));
}

TEST_F(Profile, ListsAreFittedToTheBufferAsThePlatformDoes) {
    const std::vector<std::string> names{"abc", "de", "fghij"};
    EXPECT_EQ(profile::FitList(names, 100), names);
    EXPECT_EQ(profile::FitList(names, 8), (std::vector<std::string>{"abc", "de"}));  // 3+1+2+1 +1
    EXPECT_EQ(profile::FitList(names, 9), (std::vector<std::string>{"abc", "de"}));
    // Each name costs its length plus a NUL, and the list one more NUL: 4 + 3 + 1 = 8. With 10
    // there is room for one letter and its NUL; with 9 only for an empty name, which is dropped.
    EXPECT_EQ(profile::FitList(names, 10), (std::vector<std::string>{"abc", "de", "f"}));
    EXPECT_TRUE(profile::FitList(names, 2).empty());
}

TEST_F(Profile, WideCallsConvertThroughTheAnsiCodePage) {
    Write("[s]\nname=caf\xE9\n");
    EXPECT_EQ(profile::GetStringW(file, u"s", u"name", u"", 255), u"caf\u00e9");
    ASSERT_TRUE(profile::WriteStringW(file, u"s", u"euro", u"\u20ac"));
    // The euro sign is the single byte 0x80 in Windows-1252, where 0xE9 is the accented e read
    // above.
    EXPECT_EQ(profile::GetString(file, "s", "euro", "", 255), "\x80");
}

}  // namespace
