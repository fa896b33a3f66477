/*
 * Checks the COM wrapper over a recordset from both sides: calls go in by name or through the
 * interface, and the table behind them is then inspected directly. One test covers shared data and
 * the way back to the table, the other covers errors and null pointers.
 */
#include "platform/ado/recordset_object.h"

#include <gtest/gtest.h>

#include "platform/com/error_info.h"
#include "platform/com/invoke.h"
#include "platform/vb/error.h"

namespace {

using namespace vl::ado;
using namespace vl::com;

// A failed lookup is recorded but does not stop the test; the caller then goes on with
// DISPID_UNKNOWN or whatever the lookup stored.
DISPID Id(IDispatch* object, std::u16string_view name) {
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(GetDispId(object, name, id), S_OK) << name.size();
    return id;
}

TEST(RecordsetObject, CallersByNameReachTheSharedTable) {
    auto table = Recordset::Create();
    table->AppendField(u"Original", DataType::VarChar, 4);
    table->Open();
    const ComPtr<IDispatch> object = RecordsetObject(table);
    ASSERT_TRUE(object);
    EXPECT_EQ(TableOf(object.get()), table);

    EXPECT_EQ(CallMethod(object.get(), Id(object.get(), u"AddNew")), S_OK);
    // The field comes first and the new value last. "abc" fits the defined size of 4.
    EXPECT_EQ(Invoke(object.get(), Id(object.get(), u"Collect"), DISPATCH_PROPERTYPUT,
                     {Variant(u"Original"), Variant(u"abc")}),
              S_OK);
    EXPECT_EQ(table->GetValue(u"Original"), u"abc");
    Variant value;
    EXPECT_EQ(Invoke(object.get(), Id(object.get(), u"Collect"), DISPATCH_PROPERTYGET,
                     {Variant(LONG(0))}, &value),
              S_OK);
    EXPECT_EQ(value.ToString(), u"abc");
    // Added through the table, yet the object reads this record next, because both share the
    // current position.
    table->AddNew();  // a new record holds Null
    EXPECT_EQ(Invoke(object.get(), Id(object.get(), u"Collect"), DISPATCH_PROPERTYGET,
                     {Variant(u"Original")}, &value),
              S_OK);
    EXPECT_EQ(value.type(), VT_NULL);
    Variant count;
    EXPECT_EQ(GetProperty(object.get(), Id(object.get(), u"RecordCount"), count), S_OK);
    // One record came through the object and one through the table.
    EXPECT_EQ(count.ToLong(), 2);
}

TEST(RecordsetObject, ErrorsBecomeTheDataLibrarysHResultsWithAnErrorObject) {
    auto table = Recordset::Create();
    table->AppendField(u"Original", DataType::VarChar, 2);
    table->Open();
    ComPtr<IRecordset> object = RecordsetObject(table).As<IRecordset>();
    ASSERT_TRUE(object);
    // The table is still empty, which counts as EOF, so moving on must fail.
    EXPECT_EQ(object->MoveNext(), vl::vb::HResultOf(kErrNoCurrentRecord));
    ErrorDetails details;
    ASSERT_TRUE(TakeErrorInfo(details));
    EXPECT_EQ(details.source, u"ADODB.Recordset");
    // Without a current record the next call would report 3021 instead of the size error.
    object->AddNew();
    Variant field(u"Original");
    // Eight characters do not fit a size of 2. The error number is already an HRESULT, -2147217887
    // being 0x80040E21, and comes back as it is.
    EXPECT_EQ(object->put_Collect(field, Variant(u"too long")), HRESULT(0x80040E21u));
    EXPECT_EQ(object->get_Collect(field, nullptr), E_POINTER);
    EXPECT_EQ(TableOf(nullptr), nullptr);
}

}  // namespace
