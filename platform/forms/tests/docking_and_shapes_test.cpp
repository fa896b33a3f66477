// Docked picture boxes, shapes, labels that size themselves to their caption, forms without a
// caption bar, and a form whose last holder goes inside its own control's event.
#include <gtest/gtest.h>

#include "platform/forms/driving.h"
#include "platform/forms/shape.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/tests/forms_fixture.h"
#include "platform/forms/twips.h"
#include "platform/win/window.h"

namespace forms_test {
namespace {

namespace forms = vl::forms;

class frmDocking : public forms::Form {
public:
    frmDocking() : Form(u"frmDocking") {}
    forms::Ref<forms::PictureBox> picTop{*this, u"picTop"};
    forms::Ref<forms::Label> lblFit{*this, u"lblFit"};
    forms::Ref<forms::Shape> shpFrame{*this, u"shpFrame"};
    int holderClicks = 0;

protected:
    void Design() override {
        BorderStyle(forms::kBorderFixedDialog);
        Caption(u"");
        ControlBox(false);
        auto& box = Add<forms::PictureBox>(u"picTop", {300, 300, 1000, 900});
        box.Click = [this] { ++holderClicks; };
        auto& label = AddTo<forms::Label>(&box, u"lblFit", {0, 0, 100, 100});
        label.AutoSize(true);
        AddTo<forms::Shape>(&box, u"shpFrame", {0, 0, 1000, 900});
    }
};

TEST_F(FormsTest, DockedBoxesShapesAndSelfSizingLabels) {
    auto form = forms::New<frmDocking>();
    form->Move(0, 0, 3000, 2000);
    form->picTop->Align(1);
    EXPECT_EQ(form->picTop->Left(), 0);
    EXPECT_EQ(form->picTop->Top(), 0);
    EXPECT_EQ(form->picTop->Width(), form->ScaleWidth()) << "spans the top edge";
    EXPECT_EQ(form->picTop->Height(), 900) << "keeps its own height";
    form->Width(4500);
    EXPECT_EQ(form->picTop->Width(), form->ScaleWidth()) << "follows the resize";
    form->picTop->Align(2);
    EXPECT_EQ(form->picTop->Top(), form->ScaleHeight() - 900) << "on the bottom edge";

    form->lblFit->Caption(u"Two\r\nlines of text");
    EXPECT_EQ(form->lblFit->Width(), form->TextWidth(u"lines of text"));
    EXPECT_EQ(form->lblFit->Height(), form->TextHeight(u"Two\r\nlines of text"));

    // Without a caption and a control box the form has no caption bar: its dialog frame only.
    const vl::win::RECT outer = vl::win::GetWindowRect(form->hWnd());
    EXPECT_EQ(form->ScaleHeight(), forms::PixelsToTwipsY(outer.height() - 6));

    // The shape covers the box, but a click through it reaches the box.
    form->Show();
    forms::drive::ClickAt(*form->picTop, {40, 40});
    EXPECT_EQ(form->holderClicks, 1);
}

class frmClosesItself : public forms::Form {
public:
    frmClosesItself() : Form(u"frmClosesItself") {}
    std::shared_ptr<forms::Form>* holder = nullptr;

protected:
    void Design() override {
        auto& label = Add<forms::Label>(u"lblClose", {0, 0, 2000, 2000});
        label.Click = [this] {
            Unload();
            holder->reset();  // the last holder goes while the click runs
        };
    }
};

TEST_F(FormsTest, AFormReleasedInItsOwnEventEndsAfterTheEvent) {
    std::shared_ptr<forms::Form> held = forms::New<frmClosesItself>();
    auto& form = static_cast<frmClosesItself&>(*held);
    form.holder = &held;
    form.Show();
    forms::drive::ClickAt(*form.FindControl(u"lblClose"), {20, 20});
    EXPECT_FALSE(held);
    EXPECT_TRUE(forms::Forms().empty());
}

}  // namespace
}  // namespace forms_test
