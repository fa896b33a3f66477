// The common-dialog control's font dialog, as the options dialog uses it: the members go into the
// desktop's dialog and the choice comes back into them; Cancel with and without CancelError.
#include <gtest/gtest.h>

#include "platform/desktop/common_dialogs.h"
#include "platform/forms/common_dialog.h"
#include "platform/forms/tests/forms_fixture.h"
#include "platform/vb/trap.h"

namespace forms_test {
namespace {

namespace desk = vl::desktop;

// A form with nothing but the dialog control is run against a model of the desktop's dialogs,
// which hands out queued answers and records each dialog shown. The fixture gives the control a
// known font, Tahoma 10 bold, and the screen fonts flag. One test queues an answer and follows the
// font into the dialog and back; the other queues none, which counts as a cancel. The model's
// state is shared between tests, so the fixture resets it before and after each.
class frmFontChooser : public f::Form {
public:
    frmFontChooser() : Form(u"frmFontChooser") {}
    f::Ref<f::CommonDialog> CommonDialog1{*this, u"CommonDialog1"};

protected:
    void Design() override { Add<f::CommonDialog>(u"CommonDialog1", {}); }
};

class CommonDialogControl : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        // An answer left in the queue would turn an expected cancel into a choice, and old records
        // would upset the dialog counts.
        desk::model::ResetCommonDialogs();
        form = f::New<frmFontChooser>();
        f::CommonDialog& dialog = *form->CommonDialog1;
        dialog.FontName(u"Tahoma");
        dialog.FontSize(10);
        dialog.FontBold(true);
        dialog.Flags(f::cdlCFScreenFonts);
    }
    void TearDown() override {
        desk::model::ResetCommonDialogs();
        FormsTest::TearDown();
    }
    std::shared_ptr<frmFontChooser> form;
};

TEST_F(CommonDialogControl, ShowFontGivesTheMembersToTheDialogAndTakesTheChoiceBack) {
    f::CommonDialog& dialog = *form->CommonDialog1;
    // Name, size, bold and italic all differ from the fixture's font, so the values read back can
    // only come from this answer. Underline and strikethrough are set to show that they are
    // dropped.
    desk::model::QueueFontAnswer(desk::FontChoice{
        .name = u"Verdana", .size = 80, .italic = true, .underline = true, .strikethrough = true});
    dialog.ShowFont();

    const auto shown = desk::model::ShownFontDialogs();
    // An assertion that stops the test, since shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].owner, form->hWnd());
    EXPECT_EQ(shown[0].initial, (desk::FontChoice{.name = u"Tahoma", .size = 10, .bold = true}));
    EXPECT_EQ(shown[0].flags, std::uint32_t(desk::CF_SCREENFONTS));
    // Without the effects flag the dialog offers no underline or strikethrough.
    EXPECT_EQ(dialog.FontName(), u"Verdana");
    EXPECT_EQ(dialog.FontSize(), 80);
    EXPECT_FALSE(dialog.FontBold());
    EXPECT_TRUE(dialog.FontItalic());
    EXPECT_FALSE(dialog.FontUnderline());
    EXPECT_FALSE(dialog.FontStrikethru());
    EXPECT_EQ(dialog.Get(u"fontname").ToString(), u"Verdana");
}

TEST_F(CommonDialogControl, CancelLeavesTheMembersOrRaises32755WithCancelError) {
    f::CommonDialog& dialog = *form->CommonDialog1;
    dialog.ShowFont();  // nothing queued: the user cancels
    EXPECT_EQ(dialog.FontName(), u"Tahoma");
    EXPECT_EQ(dialog.FontSize(), 10);
    EXPECT_TRUE(dialog.FontBold());

    dialog.Let(u"CancelError", vl::com::Variant(true));
    vl::vb::ErrorInfo cancelled;
    try {
        dialog.ShowFont();
    } catch (...) {
        // Had ShowFont raised nothing, this would be skipped and the number check below would fail
        // on the untouched value.
        cancelled = vl::vb::CurrentErrorInfo();
    }
    EXPECT_EQ(cancelled.number, f::kCommonDialogCancel);
    EXPECT_EQ(cancelled.description, u"Cancel was selected.");

    dialog.Flags(0);  // neither screen nor printer fonts
    EXPECT_EQ(vl::vb::ErrorNumberOf([&] { dialog.ShowFont(); }), f::kCommonDialogNoFonts);
    // Still two, from the two cancelled calls: the call without font flags raised its error before
    // any dialog was shown.
    EXPECT_EQ(desk::model::ShownFontDialogs().size(), 2u);
    EXPECT_EQ(vl::vb::ErrorNumberOf([&] { dialog.Let(u"Caption", vl::com::Variant(u"x")); }),
              vl::vb::kObjectDoesNotSupportMember);
}

}  // namespace
}  // namespace forms_test
