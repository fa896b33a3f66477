// Caption and link boxes: no caret or selection whatever the user does, the focus passed on (or
// kept when the captioned control cannot take it), the click's action, and a link's look.
#include <gtest/gtest.h>

#include "platform/forms/buttons.h"
#include "platform/forms/caption_box.h"
#include "platform/forms/common_controls.h"
#include "platform/forms/driving.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen_object.h"
#include "platform/forms/tests/forms_fixture.h"
#include "platform/win/caret.h"
#include "platform/win/cursors.h"

namespace forms_test {
namespace {

namespace drive = vl::forms::drive;

// Two locked, borderless text boxes go through MakeCaptionBox, one as a caption that hands its
// focus to a slider and one as a link, and their click actions only add to counters on the form.
// The fixture shows a new form for each test with the focus on the command button. The tests then
// drive it with simulated keys and mouse moves and read back focus, caret, selection, font and
// pointer. Later steps in a test rely on the state and counts left by earlier ones, so their order
// matters.
class frmCaptions : public f::Form {
public:
    frmCaptions() : Form(u"frmCaptions") {}
    f::Ref<f::CommandButton> cmdFirst{*this, u"cmdFirst"};
    f::Ref<f::TextBox> lblSpeed{*this, u"lblSpeed"};
    f::Ref<f::Slider> sldSpeed{*this, u"sldSpeed"};
    f::Ref<f::TextBox> txtLink{*this, u"txtLink"};
    int activations = 0;
    int opened = 0;

protected:
    void Design() override {
        Add<f::CommandButton>(u"cmdFirst", {120, 120, 1215, 375});
        auto& caption = Add<f::TextBox>(u"lblSpeed", {120, 600, 1215, 285});
        caption.Text(u"Speed");
        caption.BorderStyle(0);
        caption.Locked(true);
        Add<f::Slider>(u"sldSpeed", {1440, 600, 2400, 495});
        auto& link = Add<f::TextBox>(u"txtLink", {120, 1200, 2400, 285});
        link.Text(u"Open the web site");
        link.BorderStyle(0);
        link.Locked(true);
        // The lambda finds the slider when it is called, not here, so a later change such as
        // disabling the slider still counts. Both actions hold the form's bare pointer and must
        // not run after it is gone.
        f::MakeCaptionBox(caption, {.passFocusTo = [this] { return &*sldSpeed; },
                                    .activate = [this] { ++activations; }});
        f::MakeCaptionBox(
            link, {.activate = [this] { ++opened; }, .link = true, .linkLeftColour = 0xFF0000});
    }
};

class CaptionBox : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        form = f::New<frmCaptions>();
        form->Show();
        form->cmdFirst->SetFocus();
    }
    std::shared_ptr<frmCaptions> form;
};

TEST_F(CaptionBox, TheFocusGoesOnToTheCaptionedControlOrStaysWithoutACaret) {
    drive::PressKey(f::vbKeyTab);
    EXPECT_EQ(form->ActiveControl(), &*form->sldSpeed) << "tabbing into the caption";

    form->sldSpeed->Enabled(false);
    // A selection is set first, so that the zeros expected below show it was cleared and not
    // merely never made.
    form->lblSpeed->SelStart(2);
    form->lblSpeed->SelLength(2);
    drive::Press(*form->lblSpeed);
    EXPECT_EQ(form->ActiveControl(), &*form->lblSpeed) << "a disabled control cannot take it";
    EXPECT_FALSE(vl::win::CaretShownIn(form->lblSpeed->hWnd()));
    EXPECT_EQ(form->lblSpeed->SelStart(), 0);
    EXPECT_EQ(form->lblSpeed->SelLength(), 0);
    EXPECT_EQ(form->activations, 1);
    drive::DoubleClick(*form->lblSpeed);
    // One from the press above and two from the double click make 3.
    EXPECT_EQ(form->activations, 3) << "a double click is a click and a double click";
    drive::Type(u"x");
    EXPECT_EQ(form->lblSpeed->Text(), u"Speed");
    EXPECT_FALSE(vl::win::CaretShownIn(form->lblSpeed->hWnd()));
    EXPECT_EQ(form->activations, 3) << "typing is no click";

    vl::win::SetScreenMousePointer(vl::win::kMousePointerDefault);
    // Moving to the button first makes the next move enter the caption from outside.
    drive::MoveTo(*form->cmdFirst);
    drive::MoveTo(*form->lblSpeed);
    EXPECT_EQ(f::Screen().MousePointer(), vl::win::kMousePointerArrow) << "program-wide";
    // The screen's pointer outlives this form, and the link test expects to find the default.
    f::Screen().MousePointer(vl::win::kMousePointerDefault);
}

TEST_F(CaptionBox, ALinkIsUnderlinedWhileInUseAndOpensOnAClickOrATypedCharacter) {
    drive::MoveTo(*form->txtLink);
    EXPECT_TRUE(form->txtLink->GetFont().Underline);
    EXPECT_EQ(form->txtLink->MousePointer(), vl::win::kMousePointerArrow);
    EXPECT_EQ(f::Screen().MousePointer(), vl::win::kMousePointerDefault) << "the link's own";
    drive::Press(*form->txtLink);
    EXPECT_EQ(form->opened, 1);
    EXPECT_FALSE(vl::win::CaretShownIn(form->txtLink->hWnd()));
    drive::Type(u"q");
    EXPECT_EQ(form->opened, 2);
    EXPECT_EQ(form->txtLink->Text(), u"Open the web site");

    drive::PressKey(f::vbKeyTab);  // the focus leaves the link
    // The mouse was never moved off the link, so losing the focus is enough to end the underline.
    EXPECT_FALSE(form->txtLink->GetFont().Underline);
    EXPECT_EQ(form->txtLink->ForeColor(), 0xFF0000u);
}

}  // namespace
}  // namespace forms_test
