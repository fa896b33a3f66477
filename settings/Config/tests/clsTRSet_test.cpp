/*
 * Checks that the text reader settings are read from and written to ini files in the data folder.
 * A test names the folder, may set Defaults, and calls GetTRSet to fill the public fields or
 * WriteTRSet to save them. The golden file serves as both input and expected output, so a change
 * of key order or number format in the writer shows up as a byte difference.
 */
#include "settings/Config/clsTRSet.h"

#include "platform/vb/trap.h"
#include "settings/Config/tests/data_folder.h"

namespace vl::config {
namespace {

using TRSet = testing::DataFolderTest;

TEST_F(TRSet, RoundTripThroughTheGoldenFile) {
    PutGolden(u"trset.ini", "TRSet.ini");
    clsTRSet tr;
    tr.DataFolder(folder);
    tr.GetTRSet();
    EXPECT_EQ(tr.TRFName, u"Caf\u00e9 Sans");
    EXPECT_EQ(tr.TRFSize, 14);
    EXPECT_TRUE(tr.TRFBold);
    EXPECT_FALSE(tr.TRFItalic);
    EXPECT_TRUE(tr.TRFUnderline);
    EXPECT_FALSE(tr.TRFStrikethru);
    EXPECT_EQ(tr.TRTop, 1200);
    EXPECT_EQ(tr.TRWidth, 9000);
    EXPECT_EQ(tr.TRHeight, -1500);
    EXPECT_EQ(tr.TRLeft, 300);
    EXPECT_TRUE(tr.TRTrans);
    EXPECT_FALSE(tr.TRFloat);
    EXPECT_TRUE(tr.TRSingle);
    // The input is deleted first, so that equal bytes can only come from WriteTRSet and not from
    // the file put there above.
    ASSERT_EQ(win::files::DeleteFile(File(u"TRSet.ini")), ERROR_SUCCESS);
    tr.WriteTRSet();
    EXPECT_EQ(Get(u"TRSet.ini"), Golden("TRSet.ini"));
}

TEST_F(TRSet, WithoutTheUsersFileTheFontIsTheSystemFont) {
    for (const bool defaults : {false, true}) {
        for (const bool shippedDefaults : {false, true}) {
            if (shippedDefaults) PutGolden(u"DefaultTRSet.ini", "TRSet.ini");
            clsTRSet tr;
            tr.DataFolder(folder);
            tr.Defaults = defaults;
            // Set to true beforehand, so that the false values below prove a reset and not just
            // the starting state.
            tr.TRFBold = tr.TRFItalic = tr.TRFUnderline = tr.TRFStrikethru = true;
            tr.TRWidth = 77;
            tr.TRSingle = true;
            // The absence of TRSet.ini decides: the system font is used even with Defaults set and
            // DefaultTRSet.ini present.
            tr.GetTRSet();
            EXPECT_EQ(tr.TRFName, u"MS Sans Serif");
            EXPECT_EQ(tr.TRFSize, 8);
            EXPECT_FALSE(tr.TRFBold || tr.TRFItalic || tr.TRFUnderline || tr.TRFStrikethru);
            EXPECT_EQ(tr.TRWidth, 77);  // position, size and switches stay
            EXPECT_TRUE(tr.TRSingle);
        }
    }
}

TEST_F(TRSet, DefaultsReadTheShippedFileAndSaveToTheUsersFile) {
    PutGolden(u"DefaultTRSet.ini", "TRSet.ini");
    // A user's file has to exist, or the system font would be used. Its different font name shows
    // which file was read.
    Put(u"TRSet.ini", "[CustomTRSet]\r\nFName=Mine\r\n");
    clsTRSet tr;
    tr.DataFolder(folder);
    tr.Defaults = true;
    tr.GetTRSet();
    EXPECT_EQ(tr.TRFName, u"Caf\u00e9 Sans");
    tr.WriteTRSet();
    EXPECT_EQ(Get(u"TRSet.ini"), Golden("TRSet.ini"));
}

TEST_F(TRSet, ABadValueFailsToTheCallerAfterTheValuesBeforeIt) {
    auto bytes = Golden("TRSet.ini");
    // Empties the width; 13 is the length of "TRPWidth=9000".
    bytes.replace(bytes.find("TRPWidth=9000"), 13, "TRPWidth=");
    Put(u"TRSet.ini", bytes);
    clsTRSet tr;
    tr.DataFolder(folder);
    // The marker -1 shows which fields the failed read never reached: the width itself and the
    // left edge after it.
    tr.TRWidth = tr.TRLeft = -1;
    EXPECT_EQ(vb::ErrorNumberOf([&] { tr.GetTRSet(); }), 13);
    EXPECT_EQ(tr.TRFName, u"Caf\u00e9 Sans");
    EXPECT_EQ(tr.TRTop, 1200);
    EXPECT_EQ(tr.TRWidth, -1);
    EXPECT_EQ(tr.TRLeft, -1);

    tr.DataFolder(folder + u"\\gone");
    // Saving does not create the folder; error 76 is "Path not found".
    EXPECT_EQ(vb::ErrorNumberOf([&] { tr.WriteTRSet(); }), 76);
}

}  // namespace
}  // namespace vl::config
