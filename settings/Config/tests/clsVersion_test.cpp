/*
 * Checks that ReadINI takes the version notice from version.ini in the data folder and makes it
 * available through the getters. The values are read in a fixed order, and the first one that does
 * not convert ends the read. That error is shown in a message box and not raised, so a caller sees
 * only the values read before it.
 */
#include "settings/Config/clsVersion.h"

#include "settings/Config/tests/data_folder.h"

namespace vl::config {
namespace {

using Version = testing::DataFolderTest;

TEST_F(Version, ReadsTheSixValues) {
    Put(u"version.ini",
        "[VersionInfo]\r\nSilent=True\r\nMajorVersion=6\r\nMinorVersion=0\r\nRevision=123\r\n"
        "msg=A new version is ready\r\nurl=http://updates.test/get\r\n");
    clsVersion version;
    version.DataFolder(folder);
    version.ReadINI();
    EXPECT_TRUE(version.Silent());
    EXPECT_EQ(version.MajVer(), 6);
    EXPECT_EQ(version.MinVer(), 0);
    EXPECT_EQ(version.Revision(), 123);
    EXPECT_EQ(version.GetMsg(), u"A new version is ready");
    EXPECT_EQ(version.GetUrl(), u"http://updates.test/get");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Version, ABadValueIsShownAndEndsTheRead) {
    // In the first case the missing Silent fails at once, so the major version stays 0 although
    // the file says 6. In the second, x fails after Silent and MajorVersion, so the valid msg is
    // never reached.
    struct Case {
        const char* file;
        bool silent;
        int major;
    } cases[] = {
        {"[VersionInfo]\r\nMajorVersion=6\r\n", false, 0},  // no Silent: nothing read
        {"[VersionInfo]\r\nSilent=1\r\nMajorVersion=6\r\nMinorVersion=x\r\nmsg=m\r\n", true, 6},
    };
    for (const auto& c : cases) {
        // Boxes add up over the loop, and ExpectOneBox demands exactly one.
        desktop::model::ResetMessageBoxes();
        Put(u"version.ini", c.file);
        clsVersion version;
        version.DataFolder(folder);
        version.ReadINI();
        EXPECT_EQ(version.Silent(), c.silent);
        EXPECT_EQ(version.MajVer(), c.major);
        EXPECT_EQ(version.GetMsg(), u"");
        ExpectOneBox(u"frmMain.FormLoad", u"Error Number: 13\r\nError Description: Type mismatch",
                     desktop::kCritical);
    }
}

}  // namespace
}  // namespace vl::config
