// The file-version reader over executables built here with known version blocks, a file without
// a resource, this system's own (ELF) modules and malformed files.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/text.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "setup/common/VersionInfo.h"
#include "setup/common/tests/pe_test_files.h"

namespace {

namespace setup = vl::setup;
namespace fixtures = vl::setup::testing;

// Puts the bytes under the installed program folder and returns the UTF-16 path that SetFilename
// takes. A failed write is recorded with EXPECT, because gtest's ASSERT macros cannot be used in a
// function that returns a value, so the caller runs on after it.
std::u16string WriteFile(const std::string& name, const std::string& bytes) {
    const auto path =
        vl::text::FromUtf8((vl::win::Machine::InstalledProgramFolder() / name).string());
    EXPECT_EQ(vl::win::files::WriteAll(path, bytes), ERROR_SUCCESS);
    return path;
}

// An empty record is not the same as a record of zeros or unknown codes: those read as words such
// as "Unknown API" for the system or "Unknown" for the subtype, while here every text must be
// empty as well as every number zero.
void ExpectEmptyRecord(const setup::VersionInfo& info) {
    for (const auto& text :
         {info.CompanyName(), info.FileDescription(), info.FileVersion(), info.ProductName(),
          info.FileFlags(), info.FileOS(), info.FileType(), info.FileSubType()})
        EXPECT_EQ(text, u"");
    EXPECT_EQ(info.Language(), 0);
    EXPECT_EQ(info.CodePage(), 0);
    EXPECT_EQ(info.FileFlagsRaw(), 0);
    EXPECT_EQ(info.FileOSRaw(), 0);
    EXPECT_EQ(info.FileTypeRaw(), 0);
}

TEST(VersionInfo, ReadsEveryFieldOfAViewerExecutable) {
    fixtures::VersionFields fields;
    fields.flags = 0x3;  // debug and pre-release
    const std::u16string names[] = {u"CompanyName",      u"FileDescription",  u"FileVersion",
                                    u"InternalName",     u"LegalCopyright",   u"OriginalFileName",
                                    u"ProductName",      u"ProductVersion",   u"LegalTrademarks",
                                    u"LegalTrademarks1", u"LegalTrademarks2", u"Comments",
                                    u"PrivateBuild",     u"SpecialBuild"};
    // Each string carries its own name in its value, so a getter that reads another field's entry
    // fails the comparison.
    for (const auto& name : names)
        fields.strings.emplace_back(name, u"value of " + name);
    setup::VersionInfo info;
    info.SetFilename(WriteFile("viewer.exe", fixtures::PeFile(fixtures::VersionResource(fields))));

    // The key is the language and then the code page, four hex digits each: 0x0409 and 0x04E4 give
    // 040904E4. That is also the default table key of the fixture, which is why the strings below
    // are found.
    EXPECT_EQ(info.LanguageCodePage(), u"040904E4");
    EXPECT_EQ(info.Language(), 0x409);
    EXPECT_EQ(info.CodePage(), 0x4E4);
    // The getters stand in the same order as names above, since the two arrays are compared index
    // by index.
    const std::u16string values[] = {
        info.CompanyName(),      info.FileDescription(),  info.FileVersion(),
        info.InternalName(),     info.LegalCopyright(),   info.OriginalFileName(),
        info.ProductName(),      info.ProductVersion(),   info.LegalTrademarks(),
        info.LegalTrademarks1(), info.LegalTrademarks2(), info.Comments(),
        info.PrivateBuild(),     info.SpecialBuild()};
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(values[i], u"value of " + names[i]);
    EXPECT_EQ(info.FileFlagsRaw(), 3);
    // Each flag word brings its own trailing space, so the space at the end belongs to the
    // expected text.
    EXPECT_EQ(info.FileFlags(), u"Debug Pre-release ");
    EXPECT_EQ(info.FileOSRaw(), 0x40004);
    EXPECT_EQ(info.FileOS(), u"Win32 API on Windows NT");
    EXPECT_EQ(info.FileType(), u"Application");
    EXPECT_EQ(info.FileSubType(), u"Unknown");
    // Two 16-bit numbers share each half: 0x00050001 is 5.1 and 0x00020003 is 2.3, together
    // version 5.1.2.3.
    EXPECT_EQ(info.Fixed().fileVersionMS, 0x00050001u);
    EXPECT_EQ(info.Fixed().fileVersionLS, 0x00020003u);
    EXPECT_EQ(info.Fixed().signature, 0xFEEF04BDu);
}

TEST(VersionInfo, ZeroTranslationReadsTheUsEnglishTable) {
    fixtures::VersionFields fields;
    fields.language = 0;
    fields.codePage = 0;
    fields.strings = {{u"CompanyName", u"Adobe Systems"}};
    setup::VersionInfo info;
    info.SetFilename(WriteFile("zero.exe", fixtures::PeFile(fixtures::VersionResource(fields))));
    EXPECT_EQ(info.LanguageCodePage(), u"040904E4");
    EXPECT_EQ(info.CompanyName(), u"Adobe Systems");

    // Another translation keys another table: the US English one is not consulted.
    fields.language = 0x0407;
    fields.codePage = 0x04B0;
    // The table in the file is still keyed 040904E4, so a CompanyName does exist in it, but the
    // lookup under 040704B0 must not reach it.
    info.SetFilename(WriteFile("german.exe", fixtures::PeFile(fixtures::VersionResource(fields))));
    EXPECT_EQ(info.LanguageCodePage(), u"040704B0");
    EXPECT_EQ(info.Language(), 0x407);
    EXPECT_EQ(info.CompanyName(), u"");
}

TEST(VersionInfo, FlagsOsTypeAndSubtypeAsWords) {
    // Flags count only where the mask has the same bit: in the second row 0x3F under mask 0x01
    // leaves "Debug " alone, and bit 0x10 has no word at all. The low half of the system value
    // picks the API and the high half the host, so 0x10001 is Win16 on DOS, and a high half of
    // zero drops the "on" part. Subtype words depend on the type: 5 under type 3 is Mouse, while
    // type 5 shows its subtype as a plain number.
    const struct {
        std::uint32_t mask, flags, os, type, subtype;
        std::u16string flagWords, osWords, typeWord, subtypeWord;
    } cases[] = {
        {0x3F, 0x3F, 0x10001, 3, 5, u"Debug Patched Pre-release Private Special ",
         u"Win16 API on DOS", u"Driver", u"Mouse"},
        {0x01, 0x3F, 0x20002, 4, 3, u"Debug ", u"PM16 API on OS2/16", u"Font", u"TrueType"},
        {0x3F, 0x10, 0x30003, 5, 1234, u"", u"PM32 API on OS2/32", u"VXD", u"1234"},
        {0x3F, 0x00, 0x50009, 6, 1, u"", u"Unknown API", u"", u"Unknown"},
        {0x3F, 0x00, 0x00004, 7, 0, u"", u"Win32 API", u"Static-link library", u"Unknown"},
        {0x3F, 0x00, 0x40004, 3, 12, u"", u"Win32 API on Windows NT", u"Driver", u"Unknown"},
        {0x3F, 0x00, 0x40004, 2, 0, u"", u"Win32 API on Windows NT", u"DLL", u"Unknown"},
    };
    setup::VersionInfo info;
    int n = 0;
    for (const auto& c : cases) {
        fixtures::VersionFields fields;
        fields.flagsMask = c.mask;
        fields.flags = c.flags;
        fields.os = c.os;
        fields.type = c.type;
        fields.subtype = c.subtype;
        info.SetFilename(WriteFile("case" + std::to_string(n++) + ".exe",
                                   fixtures::PeFile(fixtures::VersionResource(fields))));
        // By now n has been incremented, so a failure marked 1 belongs to case0.exe.
        EXPECT_EQ(info.FileFlags(), c.flagWords) << n;
        EXPECT_EQ(info.FileOS(), c.osWords) << n;
        EXPECT_EQ(info.FileType(), c.typeWord) << n;
        EXPECT_EQ(info.FileSubType(), c.subtypeWord) << n;
    }
}

TEST(VersionInfo, FilesWithoutAVersionResourceGiveTheEmptyRecord) {
    fixtures::VersionFields fields;
    fields.strings = {{u"CompanyName", u"Adobe Systems"}};
    const std::string good = fixtures::PeFile(fixtures::VersionResource(fields));
    setup::VersionInfo info;
    info.SetFilename(WriteFile("good.exe", good));
    // Were the good file unreadable, the checks below would pass without proving anything, so the
    // test stops here.
    ASSERT_EQ(info.CompanyName(), u"Adobe Systems");

    // Each starts afresh: nothing of the previous file shows.
    const std::pair<std::string, std::string> files[] = {
        {"icons-only.exe", fixtures::PeFile({})},
        {"truncated.exe", good.substr(0, good.size() / 2)},
        {"text.exe", "MZ but nothing else"},
        {"empty.exe", ""},
    };
    // The good file is 880 bytes long, so its half ends at byte 440: all headers are there, but
    // the section data at 0x200 (512) is not.
    for (const auto& [name, bytes] : files) {
        info.SetFilename(WriteFile(name, bytes));
        SCOPED_TRACE(name);
        ExpectEmptyRecord(info);
        // Loading the full record again before each bad file, and before the missing path after
        // the loop, makes any value left over from it visible.
        info.SetFilename(WriteFile("good.exe", good));
    }
    info.SetFilename(u"C:\\missing\\viewer.exe");
    ExpectEmptyRecord(info);
}

TEST(VersionInfo, ModulesOfThisSystemAreFoundByNameAndHaveNoResource) {
    setup::VersionInfo info;
    info.SetModuleName(u"LIBVL_WIN.SO");
    // Only the end of the path is compared, as the folder depends on where the library was built.
    // The name is matched without regard to letter case, and an ELF file has no PE resource to
    // read.
    EXPECT_TRUE(info.Filename().ends_with(u"libvl_win.so")) << vl::text::ToUtf8(info.Filename());
    ExpectEmptyRecord(info);
    info.SetModuleName(u"libvl_win.dll");  // the Windows name finds the shared library too
    EXPECT_TRUE(info.Filename().ends_with(u"libvl_win.so"));
}

}  // namespace
