// The shipped data files load through the settings classes and save back to the same bytes.
#include <filesystem>

#include "settings/Config/clsGran.h"
#include "settings/Config/clsMiscSet.h"
#include "settings/Config/clsProns.h"
#include "settings/Config/clsSRSites.h"
#include "settings/Config/clsSites.h"
#include "settings/Config/clsTRSet.h"
#include "settings/Config/clsVersion.h"
#include "settings/Config/tests/data_folder.h"

namespace vl::config {
namespace {

// Every test works on copies of the shipped .ini files, made in its own SetUp, so saving leaves
// the source folder alone. Get reads the copy and Shipped the original, which gives the byte
// comparisons two separate sides.
class ShippedData : public testing::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        for (const auto& entry : std::filesystem::directory_iterator(VOCALINE_SOURCE_DATA_DIR)) {
            if (entry.path().extension() != ".ini") continue;
            // A failed copy ends SetUp, and the framework then skips the test body, so no test
            // runs on half a data set.
            ASSERT_EQ(win::files::CopyFile(win::FromHostPath(entry.path()),
                                           File(win::FromHostPath(entry.path().filename())), false),
                      ERROR_SUCCESS);
        }
    }
    static std::string Shipped(const char* name) {
        return *win::files::ReadAll(
            win::FromHostPath(std::filesystem::path(VOCALINE_SOURCE_DATA_DIR) / name));
    }
};

TEST_F(ShippedData, UserOptionsAndTheirDefaults) {
    // Both passes must end in the same values. The object is new each time, so only files written
    // by the first pass carry over into the second.
    for (const bool defaults : {true, false}) {
        clsMiscSet misc;
        misc.DataFolder(folder);
        misc.Defaults = defaults;
        // The checks below do not accept -1, so 50 and 5 can only have been set by GetMisc.
        misc.Speed = misc.MaskOpacity = -1;
        misc.GetMisc();
        EXPECT_EQ(misc.Speed, 50);
        EXPECT_EQ(misc.HighBack, 65535);
        EXPECT_EQ(misc.MaskOpacity, 5);
        EXPECT_TRUE(misc.ShowBar);
        EXPECT_FALSE(misc.DictionaryOn);
        EXPECT_EQ(misc.GetLocale(), u"en");
        misc.WriteToSettings();
        EXPECT_EQ(Get(u"settings.ini"), Shipped("Default.ini"));
    }
    // The two shipped files must stay identical: a change to one needs the same change in the
    // other.
    EXPECT_EQ(Shipped("settings.ini"), Shipped("Default.ini"));
}

TEST_F(ShippedData, TextReaderOptionsAndTheirDefaults) {
    clsTRSet tr;
    tr.DataFolder(folder);
    tr.Defaults = true;
    tr.GetTRSet();
    EXPECT_EQ(tr.TRFName, u"Arial");
    EXPECT_EQ(tr.TRFSize, 24);
    tr.WriteTRSet();
    EXPECT_EQ(Get(u"TRSet.ini"), Shipped("DefaultTRSet.ini"));
    EXPECT_EQ(Shipped("TRSet.ini"), Shipped("DefaultTRSet.ini"));
}

TEST_F(ShippedData, ListsAndVersion) {
    clsVersion version;
    version.DataFolder(folder);
    version.ReadINI();
    EXPECT_EQ(version.MajVer(), 6);
    EXPECT_FALSE(version.Silent());

    clsProns prons;
    prons.DataFolder(folder);
    EXPECT_EQ(prons.UserProns()->RecordCount(), 0);
    // With zero records the save must still write the shipped file's exact bytes.
    prons.WriteProns();
    EXPECT_EQ(Get(u"userprons.ini"), Shipped("userprons.ini"));

    clsSites sites;
    sites.DataFolder(folder);
    sites.SetPass(u"AnyKey12");
    sites.SetURL(u"http://example.org/");
    EXPECT_FALSE(sites.VerifyURL());

    clsSRSites sr;
    sr.DataFolder(folder);
    sr.GetID(u"1");
    EXPECT_FALSE(sr.CheckSR());

    clsGran gran;
    gran.DataFolder(folder);
    gran.SetID(u"000001");
    gran.URLPath(u"http://example.org/");
    EXPECT_FALSE(gran.GranRules());
    // Checked last, so that it covers every class used in this test: a false answer must not bring
    // up a box.
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace vl::config
