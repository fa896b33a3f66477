// The installer's small rules: the version item, the digit filter and the package check.
#include <gtest/gtest.h>

#include "platform/com/apartment.h"
#include "platform/com/com_ptr.h"
#include "platform/com/creation.h"
#include "platform/com/invoke.h"
#include "platform/com/module.h"
#include "platform/vb/error.h"
#include "setup/ExtInstall/GetCharacters.h"
#include "setup/ExtInstall/PackageCheck.h"
#include "setup/ExtInstall/VersionFile.h"
#include "setup/ExtInstall/tests/zip_fixture.h"

namespace parts {
namespace {

using namespace vl::extinstall;
using namespace vl::extinstall::testing;

// The first item ends at a comma or line break, and blanks around it are dropped: " 7 ,1.0" gives
// 7. A blank or point inside it is refused, as is an empty item. 32767 is the last value accepted
// upwards.
TEST(VersionFile, TheFirstItemIsReadStrictlyAsA16BitInteger) {
    const struct {
        std::string content;
        // The mark for a refusal lies far outside the 16-bit range, so it cannot be mistaken for a
        // version.
        int version;  // -1000000: refused
    } cases[] = {
        {"12", 12},       {" 7 ,1.0\r\n", 7}, {"3\r\n4", 3},    {"-2", -2},
        {"32767", 32767}, {"1.2", -1000000},  {"", -1000000},   {"32768", -1000000},
        {"x1", -1000000}, {"1 2", -1000000},  {",5", -1000000},
    };
    for (const auto& c : cases) {
        if (c.version == -1000000) {
            try {
                // The next line is reached only if nothing was raised. Even 32768, a proper number
                // that is too large, must raise a type mismatch and not some other error.
                ParseVersionItem(c.content);
                ADD_FAILURE() << c.content;
            } catch (const vl::vb::RuntimeError& e) {
                EXPECT_EQ(e.number(), vl::vb::kTypeMismatch) << c.content;
            }
        } else {
            EXPECT_EQ(ParseVersionItem(c.content), c.version) << c.content;
        }
    }
}

// The flag picks one of two complementary halves: "6.0.12" gives "6012" with it and ".." without
// it. Blanks and points count as non-digits, so "Firefox 3.6" without digits keeps both and gives
// "Firefox .".
TEST(GetCharacters, KeepsTheDigitsOrEverythingElse) {
    const struct {
        std::u16string text;
        bool digits;
        std::u16string kept;
    } cases[] = {
        {u"6.0.12", true, u"6012"},
        {u"6.0.12", false, u".."},
        {u"Firefox 3.6", false, u"Firefox ."},
        {u"no digits", true, u""},
        {u"", false, u""},
        {u"a1b22c", false, u"abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fnGetCharacters(c.text, c.digits), c.kept);
}

TEST(PackageCheck, OnlyAWholeZipWithItsManifestAtTheTopIsAPackage) {
    const std::string good = GoodPackage();
    std::string badChecksum = Zip({{"manifest.json", "{}"}});
    // A local record has 30 fixed bytes and then the name, here 13 characters, so byte 43 is the
    // first of the data. Zip has already written the checksum of the unchanged data, which no
    // longer fits.
    badChecksum[30 + 13] ^= 1;  // a byte of the stored entry's data
    std::string badDeflate = GoodPackage();
    // The same reckoning for the manifest, which comes first in GoodPackage: byte 46 is the fourth
    // of its deflated data.
    badDeflate[30 + 13 + 3] ^= 0x55;  // inside the manifest's deflated data
    // Cutting 10 bytes off breaks into the 22-byte end record, while cutting at half loses more.
    // The "junk" in front moves everything by 4 bytes, so the offsets in the directory no longer
    // point at their records.
    const struct {
        const char* what;
        std::string bytes;
        bool package;
    } cases[] = {
        {"a package", good, true},
        {"the older manifest", Zip({{"install.rdf", "<RDF/>", true}}), true},
        {"not a ZIP", "<html>Not found</html>", false},
        {"empty", "", false},
        {"cut short", good.substr(0, good.size() - 10), false},
        {"cut in the middle", good.substr(0, good.size() / 2), false},
        {"no manifest", Zip({{"content/reader.js", "x", true}}), false},
        {"manifest below the top", Zip({{"sub/manifest.json", "{}"}}), false},
        {"a stored entry's checksum", badChecksum, false},
        {"a damaged deflated entry", badDeflate, false},
        {"bytes before the archive", "junk" + good, false},
        {"no entries", Zip({}), false},
    };
    for (const auto& c : cases) {
        // Holds the reason given for a refusal, shown here only when a case fails.
        std::string why;
        EXPECT_EQ(IsExtensionPackageBytes(c.bytes, &why), c.package) << c.what << ": " << why;
    }
}

// Packages that would tie the start-up thread up unpacking are refused on what their directory
// says, before the entry that does it is unpacked (each archive here is real: every entry unpacks
// whole with its checksum).
TEST(PackageCheck, APackageThatWouldUnpackWithoutBoundIsRefusedUnread) {
    // The manifest and kMaxPackageEntries small files make one entry more than that number.
    std::vector<ZipEntry> many{{"manifest.json", "{}"}};
    for (std::uint32_t i = 0; i < kMaxPackageEntries; ++i)
        many.push_back({"f" + std::to_string(i), "x"});
    std::string reversed = Zip({{"manifest.json", "{}"}, {"a.js", "a"}});
    {
        // The same archive with its two directory entries swapped.
        const std::size_t directory = reversed.find("PK\x01\x02");
        // Searching from directory + 4 steps over the first record's signature; from directory
        // itself the same record would be found again.
        const std::size_t second = reversed.find("PK\x01\x02", directory + 4);
        const std::size_t end = reversed.find("PK\x05\x06");
        // Swapping changes neither the directory's size nor its start, so the end record still
        // holds and the order of the records is the only difference.
        reversed = reversed.substr(0, directory) + reversed.substr(second, end - second) +
                   reversed.substr(directory, second - directory) + reversed.substr(end);
    }
    // The reason is part of each case. 64 MB is too much for a single entry, while 4 MB is not, so
    // that archive is refused because its listings share one local record. 17 + 17 = 34 MB is too
    // much together, whereas 24 + 4 = 28 MB passes at the end of the test.
    const struct {
        const char* what;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"one 64 MB entry listed 100 times",
         Zip({{"manifest.json", "{}"}, {.name = "big", .listed = 100, .zeroMb = 64}}),
         "unpack to more"},
        {"one 4 MB entry listed 100 times",
         Zip({{"manifest.json", "{}"}, {.name = "big", .listed = 100, .zeroMb = 4}}), "shared"},
        {"records out of order", reversed, "out of order"},
        {"entries that together unpack too far",
         Zip({{"manifest.json", "{}"}, {.name = "a", .zeroMb = 17}, {.name = "b", .zeroMb = 17}}),
         "unpack to more"},
        {"more entries than a package has", Zip(many), "more entries"},
    };
    for (const auto& c : cases) {
        std::string why;
        // Under 1 MB each, although the first one's directory adds up to 6400 MB: the size of the
        // file gives no hint of what it unpacks to.
        EXPECT_LT(c.bytes.size(), 1u << 20) << c.what << ": small files, all of them";
        EXPECT_FALSE(IsExtensionPackageBytes(c.bytes, &why)) << c.what;
        // Without this a case could pass by being refused for some other fault in the archive.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    }
    // A package far larger than ours still passes.
    EXPECT_TRUE(IsExtensionPackageBytes(
        Zip({{"manifest.json", "{}"}, {.name = "a", .zeroMb = 24}, {.name = "b", .zeroMb = 4}})));
}

}  // namespace
}  // namespace parts

namespace registration {
namespace {

// Registered as the main program finds it, and called by DISPID as it calls it.
TEST(InjectPlugins, RegisteredAndCalledByDispid) {
    // Declared first so that it is destroyed last, after the object and the result, which must be
    // released while COM is still up.
    vl::com::ScopedApartment apartment;
    ASSERT_EQ(vl::com::RegisterServer(EXTINSTALL_MODULE), S_OK);
    vl::com::ComPtr<IDispatch> object;
    ASSERT_EQ(vl::com::CoCreate(u"ExtInstall.clsInjectPlugins", object), S_OK);
    // The order is part of the test, since a member's DISPID is 0x60030000 plus its place in this
    // list: fnGetCharacters, at place 6, is 0x60030006.
    const char16_t* const members[] = {u"IsPDFPlugInInstalled",
                                       u"InjectPDFPlugin",
                                       u"InjectFireFoxPlugin",
                                       u"GetString",
                                       u"RegQueryStringValue",
                                       u"InstallFirefox4Plugin",
                                       u"fnGetCharacters",
                                       u"DownloadFireFoxFile",
                                       u"DownloadFireFoxPlugins",
                                       u"DirExists",
                                       u"FileExists"};
    DISPID expected = 0x60030000;
    for (const auto* name : members) {
        DISPID id = 0;
        // Callers that use fixed DISPIDs never ask by name, so moving a member would make them
        // call a different one.
        ASSERT_EQ(vl::com::GetDispId(object.get(), name, id), S_OK);
        EXPECT_EQ(id, expected++);
    }
    vl::com::Variant result;
    // The arguments go in the order of the declaration, first the text and then the flag that
    // keeps the digits.
    ASSERT_EQ(vl::com::CallMethod(object.get(), 0x60030006,
                                  {vl::com::Variant(u"6.0.12"), vl::com::Variant(true)}, &result),
              S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(vl::com::View(result.bstrVal), u"6012");
    ASSERT_EQ(vl::com::CallMethod(object.get(), 0x60030008, {}, &result), S_OK);
    // The result still held a string from the call before, so the type shows that this call has
    // set it.
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_FALSE) << "the older browsers' file set is not offered";
}

}  // namespace
}  // namespace registration
