/*
 * Checks how clsProns moves pairs of texts between userprons.ini and a recordset. ReadProns fills
 * the held table from the file and WriteProns writes that table back; the UserProns get reads the
 * file again before handing out a table. Errors go to the caller.
 */
#include "settings/Config/clsProns.h"

#include <algorithm>

#include "platform/vb/trap.h"
#include "settings/Config/tests/data_folder.h"

namespace vl::config {
namespace {

using vb::ErrorNumberOf;
using Rows = std::vector<std::pair<std::u16string, std::u16string>>;

class Prons : public testing::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        prons.DataFolder(folder);
    }
    // Moves to the first row because the cursor may stand anywhere. Both values are dereferenced,
    // so the table passed in must have no Null in them.
    static Rows RowsOf(ado::Recordset& table) {
        Rows rows;
        for (table.MoveFirst(); !table.Eof(); table.MoveNext())
            rows.emplace_back(*table.GetValue(u"Original"), *table.GetValue(u"Replacement"));
        return rows;
    }
    // The test framework builds a new fixture for each test, so no table carries over from one
    // test to the next.
    clsProns prons;
};

TEST_F(Prons, RoundTripThroughTheGoldenFile) {
    PutGolden(u"UserProns.ini", "userprons.ini");
    const auto table = prons.UserProns();
    // Split at the last "=", as the speech service reads the same file.
    EXPECT_EQ(RowsOf(*table), (Rows{{u"Vocaline", u"voke a line"},
                                    {u"SQL", u"sequel"},
                                    {u"x=y", u"z"},
                                    {u"", u"empty original"},
                                    {u"na\u00efve", u"nigh eve"}}));
    // Deleted so that the file compared next must have been written from the held table.
    ASSERT_EQ(win::files::DeleteFile(File(u"userprons.ini")), ERROR_SUCCESS);
    prons.WriteProns();
    EXPECT_EQ(Get(u"userprons.ini"), Golden("userprons.ini"));
}

TEST_F(Prons, WritingTrimsBlanksAroundBothTexts) {
    // Blanks stand around the heading as well as both texts; the heading must still be recognised
    // and not taken for a pair.
    Put(u"userprons.ini", " [UserPronunciations] \r\n  Hello  =  heh low  \r\n");
    prons.ReadProns();
    prons.WriteProns();
    EXPECT_EQ(Get(u"userprons.ini"), "[UserPronunciations]\r\nHello=heh low\r\n");
}

TEST_F(Prons, TheGetReadsTheFileNotTheTableThatWasSet) {
    Put(u"userprons.ini", "[UserPronunciations]\r\na=b\r\n");
    auto own = ado::Recordset::Create();
    own->AppendField(u"Original", ado::DataType::VarChar, 64);
    own->AppendField(u"Replacement", ado::DataType::VarChar, 64);
    own->Open();
    own->AddNew();
    own->SetValue(u"Original", u"mine");
    own->SetValue(u"Replacement", u"yours");
    prons.UserProns(own);
    // The table set by the caller is the one written, including the row just added without a call
    // to update it.
    prons.WriteProns();
    EXPECT_EQ(Get(u"userprons.ini"), "[UserPronunciations]\r\nmine=yours\r\n");
    own->AddNew();  // Null values are written as empty texts
    prons.WriteProns();
    EXPECT_EQ(Get(u"userprons.ini"), "[UserPronunciations]\r\nmine=yours\r\n=\r\n");
    // The file now differs from the table that was set, so getting a=b back shows that the get
    // went to the file.
    Put(u"userprons.ini", "[UserPronunciations]\r\na=b\r\n");
    EXPECT_EQ(RowsOf(*prons.UserProns()), (Rows{{u"a", u"b"}}));
}

TEST_F(Prons, BadFilesFailToTheCallerKeepingTheRowsBefore) {
    // A line without an equals sign, even a blank one, or a second heading gives error 9, and
    // reading stops there: in the first case a=b is kept and c=d is not reached. A text may have
    // 64 characters; 65 fails. A file without a heading still yields its rows.
    struct Case {
        std::string file;
        int error;
        std::size_t rowsKept;
    } cases[] = {
        {"[UserPronunciations]\r\na=b\r\nno equals\r\nc=d\r\n", 9, 1},
        {"[UserPronunciations]\r\na=b\r\n[Other]\r\n", 9, 1},
        {"a=b\r\n" + std::string(65, 'o') + "=r\r\n", ado::kErrMultipleStep, 1},
        {"a=" + std::string(65, 'r') + "\r\n", ado::kErrMultipleStep, 0},
        {std::string(64, 'o') + "=" + std::string(64, 'r') + "\r\n\r\n", 9, 1},
    };
    for (const auto& c : cases) {
        Put(u"userprons.ini", c.file);
        EXPECT_EQ(ErrorNumberOf([&] { prons.ReadProns(); }), c.error) << c.file;
        // The held table is the new one, with the rows read before the failure.
        prons.WriteProns();
        const auto written = *Get(u"userprons.ini");
        // The written file has one line for the heading and one for each row, hence the added 1.
        EXPECT_EQ(std::size_t(std::count(written.begin(), written.end(), '\n')), c.rowsKept + 1)
            << c.file;
    }
}

TEST_F(Prons, MissingFileAndMissingTable) {
    // Error 53 is file not found.
    EXPECT_EQ(ErrorNumberOf([&] { prons.ReadProns(); }), 53);
    clsProns fresh;
    fresh.DataFolder(folder);
    // Error 91 is object variable not set: a new object holds no table until one is read or set.
    // The write fails before any file is created.
    EXPECT_EQ(ErrorNumberOf([&] { fresh.WriteProns(); }), 91);
    EXPECT_FALSE(Get(u"userprons.ini"));
}

}  // namespace
}  // namespace vl::config
