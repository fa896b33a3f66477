// The component as the main program meets it: registered, created by its ProgID, bound late by
// the members' names, and failing its creation when the settings component is missing.
#include <gtest/gtest.h>

#include "aids/ReaderWin/tests/reader_fixture.h"
#include "platform/com/invoke.h"
#include "platform/forms/text_box.h"

namespace reader_test {
namespace {

TEST_F(ReaderTest, CreatedByItsProgIdAndBoundLate) {
    ASSERT_EQ(com::RegisterServer(READERWIN_MODULE), S_OK);
    com::ComPtr<IDispatch> object;
    ASSERT_EQ(com::CoCreate(u"ReaderWin.clsShowForm", object), S_OK);
    com::ComPtr<_clsShowForm> typed;
    EXPECT_EQ(object->QueryInterface(IID__clsShowForm, typed.put_void()), S_OK);

    DISPID ticker = 0, wordNo = 0;
    ASSERT_EQ(com::GetDispId(object.get(), u"TickerText", ticker), S_OK);
    ASSERT_EQ(com::GetDispId(object.get(), u"WordNo", wordNo), S_OK);
    ASSERT_EQ(com::PutProperty(object.get(), ticker,
                               com::Variant(com::SafeArray::OfStrings({u"The", u"cat"}))),
              S_OK);
    ASSERT_EQ(com::PutProperty(object.get(), wordNo, com::Variant(LONG(1))), S_OK);
    com::Variant last;
    ASSERT_EQ(com::GetProperty(object.get(), wordNo, last), S_OK);
    EXPECT_EQ(last.ToLong(), 1);

    // The module's own bar, seen through the loaded forms.
    const auto bar = vl::forms::FindForm(u"frmDocked");
    ASSERT_TRUE(bar);
    auto* box = dynamic_cast<vl::forms::TextBox*>(bar->FindControl(u"txtFull"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->SelText(), u"cat");
    object.reset();
    typed.reset();
    EXPECT_FALSE(vl::forms::FindForm(u"frmDocked")) << "the last release closes it";
}

TEST_F(ReaderTest, CreationFailsWithoutTheSettingsComponent) {
    ASSERT_EQ(com::RegisterServer(CONFIG_MODULE, /*unregister=*/true), S_OK);
    EXPECT_EQ(rw::CreateClsShowForm(IID__clsShowForm, reader.put_void()), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(reader);
}

}  // namespace
}  // namespace reader_test
