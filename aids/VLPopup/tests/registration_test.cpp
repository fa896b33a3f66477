// The component as the main program meets it: registered, created by its ProgIDs and bound
// late by the members' names.
#include <gtest/gtest.h>

#include "aids/VLPopup/tests/popup_fixture.h"
#include "platform/com/creation.h"
#include "platform/com/invoke.h"

namespace popup_test {
namespace {

TEST_F(PopupTest, CreatedByItsProgIdsAndBoundLate) {
    // Registration comes first because the creations below look their classes up by ProgID.
    ASSERT_EQ(com::RegisterServer(VLPOPUP_MODULE), S_OK);
    com::ComPtr<IDispatch> popups, message;
    ASSERT_EQ(com::CoCreate(u"VLPopup.clsPUMS", popups), S_OK);
    ASSERT_EQ(com::CoCreate(u"VLPopup.clsPUM", message), S_OK);

    // Every member is reached through an id looked up by name, as a late-bound caller would do it;
    // the fixture's own manager takes no part.
    DISPID caption = 0, show = 0, count = 0, visible = 0, delay = 0;
    ASSERT_EQ(com::GetDispId(message.get(), u"Caption", caption), S_OK);
    ASSERT_EQ(com::GetDispId(message.get(), u"Visible", visible), S_OK);
    ASSERT_EQ(com::GetDispId(popups.get(), u"Show", show), S_OK);
    ASSERT_EQ(com::GetDispId(popups.get(), u"Count", count), S_OK);
    ASSERT_EQ(com::GetDispId(popups.get(), u"ShowDelay", delay), S_OK);
    ASSERT_EQ(com::PutProperty(message.get(), caption, com::Variant(u"Vocaline")), S_OK);
    ASSERT_EQ(com::PutProperty(popups.get(), delay, com::Variant(LONG(2000))), S_OK);
    // The message travels as an object inside a Variant, and Count then reads 1 for this one
    // notice.
    ASSERT_EQ(com::CallMethod(popups.get(), show, {com::Variant(message.get())}), S_OK);
    com::Variant n, shown;
    ASSERT_EQ(com::GetProperty(popups.get(), count, n), S_OK);
    EXPECT_EQ(n.ToLong(), 1);
    ASSERT_EQ(com::GetProperty(message.get(), visible, shown), S_OK);
    EXPECT_TRUE(shown.ToBool());
    // Only the manager is released. The test still holds the message, so Visible can be read
    // afterwards and must have turned false.
    popups.reset();
    ASSERT_EQ(com::GetProperty(message.get(), visible, shown), S_OK);
    EXPECT_FALSE(shown.ToBool()) << "the manager closes its windows as it ends";
}

}  // namespace
}  // namespace popup_test
