/*
 * Exercises the in-memory recordset directly: moving past both ends, field errors, sorting and
 * searching. Small tables are built by a helper, and a second helper reads one column in the
 * visible order, so a sort can be checked by the flags of its rows. Errors are compared by their
 * numbers.
 */
#include "platform/ado/recordset.h"

#include <gtest/gtest.h>

#include "platform/vb/trap.h"

namespace {

using namespace vl::ado;
using vl::vb::ErrorNumberOf;

// A recordset with the columns Site (8 characters) and Flag (1), filled in this order.
std::shared_ptr<Recordset> Sites(std::initializer_list<std::pair<Value, Value>> rows) {
    auto rs = Recordset::Create();
    rs->AppendField(u"Site", DataType::VarChar, 8);
    rs->AppendField(u"Flag", DataType::VarChar, 1);
    rs->Open();
    for (const auto& [site, flag] : rows) {
        rs->AddNew();
        // A Null in the row is never set, so the test sees what AddNew itself puts into a field.
        // Site is set by name and Flag by number, which covers both kinds of reference.
        if (site) rs->SetValue(u"Site", site);
        if (flag) rs->SetValue(1L, flag);
        rs->Update();
    }
    return rs;
}

// Walks the rows in their sorted order and leaves the recordset at EOF, so a caller needing a
// current record must move again.
std::vector<Value> Column(Recordset& rs, std::u16string_view field) {
    std::vector<Value> values;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        values.push_back(rs.GetValue(field));
    return values;
}

TEST(Recordset, AddMoveAndBoundaries) {
    auto rs = Sites({});
    EXPECT_TRUE(rs->Bof());
    EXPECT_TRUE(rs->Eof());
    rs->MoveFirst();  // no error on an empty recordset
    EXPECT_EQ(ErrorNumberOf([&] { rs->MoveNext(); }), kErrNoCurrentRecord);
    EXPECT_EQ(ErrorNumberOf([&] { rs->GetValue(u"Site"); }), kErrNoCurrentRecord);

    rs = Sites({{u"b", u"1"}, {u"a", std::nullopt}});
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->AbsolutePosition(), 2);            // the record just added is current
    EXPECT_EQ(rs->GetValue(u"FLAG"), std::nullopt);  // never set: Null
    rs->MoveFirst();
    EXPECT_EQ(rs->GetValue(0L), u"b");
    // Stepping off the first row is allowed and reaches BOF; only the second step back fails.
    // MoveNext behaves likewise at the other end.
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(ErrorNumberOf([&] { rs->MovePrevious(); }), kErrNoCurrentRecord);
    rs->MoveLast();
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->AbsolutePosition(), 0);
}

TEST(Recordset, FieldErrors) {
    auto rs = Sites({{u"a", u"1"}});
    EXPECT_EQ(ErrorNumberOf([&] { rs->GetValue(u"Nope"); }), kErrItemNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { rs->GetValue(2L); }), kErrItemNotFound);
    // Nine characters against a defined size of 8.
    EXPECT_EQ(ErrorNumberOf([&] { rs->SetValue(u"Site", u"123456789"); }), kErrMultipleStep);
    EXPECT_EQ(rs->GetValue(u"Site"), u"a");  // the old value stays
    rs->SetValue(u"Site", u"12345678");      // exactly the defined size
    EXPECT_EQ(ErrorNumberOf([&] { rs->AppendField(u"More", DataType::VarChar, 1); }),
              kErrIllegalOperation);
    rs->Close();
    EXPECT_EQ(ErrorNumberOf([&] { rs->AddNew(); }), kErrObjectClosed);
    // Looking up a field needs no open recordset, and closing keeps the definitions.
    EXPECT_EQ(rs->Field(u"flag").definedSize, 1);
}

TEST(Recordset, SortIsStableCaseBlindAndNullFirst) {
    auto rs = Sites({{u"b", u"1"}, {u"A", u"2"}, {std::nullopt, u"3"}, {u"a", u"4"}, {u"c", u"5"}});
    rs->Sort(u"Site ASC");
    // Null (3) comes first, then A (2) and a (4), which are equal and keep their order of
    // addition, then b (1) and c (5).
    EXPECT_EQ(Column(*rs, u"Flag"), (std::vector<Value>{u"3", u"2", u"4", u"1", u"5"}));
    rs->Sort(u"[Site] DESC, Flag");
    // Descending gives c (5) and b (1); the tie of A and a is settled by Flag, 2 before 4, and
    // Null (3) is last.
    EXPECT_EQ(Column(*rs, u"Flag"), (std::vector<Value>{u"5", u"1", u"2", u"4", u"3"}));
    rs->Sort(u"");
    // Empty criteria bring back the order of addition although two sorts came before.
    EXPECT_EQ(Column(*rs, u"Flag"), (std::vector<Value>{u"1", u"2", u"3", u"4", u"5"}));
    EXPECT_EQ(ErrorNumberOf([&] { rs->Sort(u"Site UP"); }), kErrInvalidArgument);
    EXPECT_EQ(ErrorNumberOf([&] { rs->Sort(u"Nope"); }), kErrItemNotFound);
}

// Rows 1 and 3 differ only in letter case and row 4 is Null, so one table shows case-blind
// matching, skipping and the treatment of Null.
TEST(Recordset, FindStopsOnTheFirstMatchOrAtTheEnd) {
    auto rs = Sites({{u"x.org", u"1"}, {u"it's", u"2"}, {u"X.ORG", u"3"}, {std::nullopt, u"4"}});
    struct Case {
        const char16_t* criteria;
        long skip;
        SearchDirection direction;
        long position;  // 0: EOF or BOF
    } cases[] = {
        {u"Site = 'x.org'", 0, SearchDirection::Forward, 1},
        {u"Site = 'x.org'", 1, SearchDirection::Forward, 3},
        {u"Site='it''s'", 0, SearchDirection::Forward, 2},
        {u"Site <> 'x.org'", 0, SearchDirection::Forward, 2},
        {u"Site LIKE 'x.*'", 1, SearchDirection::Forward, 3},
        {u"Site LIKE '*S'", 0, SearchDirection::Forward, 2},
        {u"Site = 'none'", 0, SearchDirection::Forward, 0},
        {u"Flag = 4", 0, SearchDirection::Forward, 4},
        {u"Site = 'x.org'", 0, SearchDirection::Backward, 3},
        {u"Site = 'x.org'", 1, SearchDirection::Backward, 3},
        {u"Site = 'none'", 0, SearchDirection::Backward, 0},
    };
    int row = 0;
    for (const auto& c : cases) {
        ++row;
        // Each search starts at the end opposite to its direction. Backward from row 4 with skip
        // 0, the Null row is tested and passed over before row 3 matches; with skip 1 the search
        // starts on row 3 itself.
        if (c.direction == SearchDirection::Forward)
            rs->MoveFirst();
        else
            rs->MoveLast();
        rs->Find(c.criteria, c.skip, c.direction);
        EXPECT_EQ(rs->AbsolutePosition(), c.position) << "case " << row;
    }
    // The last case ended at BOF, where Find would raise 3021 before reading the criterion.
    rs->MoveFirst();
    EXPECT_EQ(ErrorNumberOf([&] { rs->Find(u"Site = 'unclosed"); }), kErrInvalidArgument);
    EXPECT_EQ(ErrorNumberOf([&] { rs->Find(u"Site ~ 'x'"); }), kErrInvalidArgument);
    // The criterion itself is readable, so the failure comes from the field lookup and has a
    // different number.
    EXPECT_EQ(ErrorNumberOf([&] { rs->Find(u"Nope = 'x'"); }), kErrItemNotFound);
}

}  // namespace
