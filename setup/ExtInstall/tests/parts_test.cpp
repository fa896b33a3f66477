// The installer's small rules: the version item, the digit filter and the package check.
#include <gtest/gtest.h>

#include "platform/vb/error.h"
#include "setup/ExtInstall/GetCharacters.h"
#include "setup/ExtInstall/PackageCheck.h"
#include "setup/ExtInstall/VersionFile.h"
#include "setup/ExtInstall/tests/zip_fixture.h"

namespace {

using namespace vl::extinstall;
using namespace vl::extinstall::testing;

TEST(VersionFile, TheFirstItemIsReadStrictlyAsA16BitInteger) {
    const struct {
        std::string content;
        int version;  // -1000000: refused
    } cases[] = {
        {"12", 12},       {" 7 ,1.0\r\n", 7}, {"3\r\n4", 3},    {"-2", -2},
        {"32767", 32767}, {"1.2", -1000000},  {"", -1000000},   {"32768", -1000000},
        {"x1", -1000000}, {"1 2", -1000000},  {",5", -1000000},
    };
    for (const auto& c : cases) {
        if (c.version == -1000000) {
            try {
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
    badChecksum[30 + 13] ^= 1;  // a byte of the stored entry's data
    std::string badDeflate = GoodPackage();
    badDeflate[30 + 13 + 3] ^= 0x55;  // inside the manifest's deflated data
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
        std::string why;
        EXPECT_EQ(IsExtensionPackageBytes(c.bytes, &why), c.package) << c.what << ": " << why;
    }
}

}  // namespace
