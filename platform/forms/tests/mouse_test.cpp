// The mouse as the forms language has it: the order of a double click's events, kinds without
// DblClick taking the second press as a press, the right button, a click needing its press and
// release on the same control, and labels and images (which have no window) getting their events
// from the form or the picture box they sit in, as in the system's pop-up message window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/forms/driving.h"
#include "platform/forms/tests/sample_form.h"
#include "platform/win/window_input.h"

namespace forms_test {
namespace {

namespace drive = vl::forms::drive;
using EventLog = std::vector<std::u16string>;

std::u16string Number(int n) {
    return std::u16string(1, char16_t(u'0' + n));
}

// Records a control's mouse events under its name ("txtName_MouseDown 1").
void WatchMouse(f::Control& control, EventLog& log) {
    const std::u16string name = control.Name();
    control.MouseDown = [&log, name](int button, int, double, double) {
        log.push_back(name + u"_MouseDown " + Number(button));
    };
    control.MouseUp = [&log, name](int button, int, double, double) {
        log.push_back(name + u"_MouseUp " + Number(button));
    };
    control.MouseMove = [&log, name](int button, int, double, double) {
        log.push_back(name + u"_MouseMove " + Number(button));
    };
}

// A picture box holding a label and an image, as the pop-up message window lays them out.
class frmPointer : public f::Form {
public:
    frmPointer() : Form(u"frmPointer") {}
    f::Ref<f::PictureBox> picHolder{*this, u"picHolder"};
    f::Ref<f::Label> lblMessage{*this, u"lblMessage"};
    f::Ref<f::Image> imgBackground{*this, u"imgBackground"};
    EventLog log;

protected:
    void Design() override {
        Move(1500, 1500, 6000, 4500);
        auto& holder = Add<f::PictureBox>(u"picHolder", {600, 600, 4200, 2400});
        holder.Click = [this] { log.push_back(u"picHolder_Click"); };
        auto& image = AddTo<f::Image>(&holder, u"imgBackground", {0, 0, 1200, 1200});
        image.Click = [this] { log.push_back(u"imgBackground_Click"); };
        auto& label = AddTo<f::Label>(&holder, u"lblMessage", {1500, 300, 2400, 600});
        label.Caption(u"A message");
        label.Click = [this] { log.push_back(u"lblMessage_Click"); };
        label.DblClick = [this] { log.push_back(u"lblMessage_DblClick"); };
    }
    void Form_Click() override { log.push_back(u"Form_Click"); }
    void Form_DblClick() override { log.push_back(u"Form_DblClick"); }
    void Form_MouseMove(int button, int, double, double) override {
        log.push_back(u"Form_MouseMove " + Number(button));
    }
};

class MouseOnForms : public ShownSampleTest {
protected:
    EventLog log;
};

TEST_F(MouseOnForms, DoubleClickRaisesDblClickAfterTheFirstClick) {
    auto& name = *form->txtName;
    WatchMouse(name, log);
    name.Click = [this] { log.push_back(u"txtName_Click"); };
    name.DblClick = [this] { log.push_back(u"txtName_DblClick"); };
    drive::DoubleClick(name);
    // The pointer moves onto the box first.
    EXPECT_EQ(log, (EventLog{u"txtName_MouseMove 0", u"txtName_MouseDown 1", u"txtName_MouseUp 1",
                             u"txtName_Click", u"txtName_DblClick", u"txtName_MouseUp 1"}));

    // The same through the form for a label, and on a list box's row after its selection.
    log.clear();
    form->lblName->DblClick = [this] { log.push_back(u"lblName_DblClick"); };
    form->lstWords->DblClick = [this] {
        log.push_back(u"lstWords_DblClick " + form->lstWords->Text());
    };
    drive::DoubleClick(*form->lblName);
    const int row = form->lstWords->RowHeight();
    drive::DoubleClickAt(*form->lstWords, {4, 2 * row + row / 2});
    EXPECT_EQ(log, (EventLog{u"lblName_DblClick", u"lstWords_DblClick charlie"}));
    EXPECT_EQ(form->log, (EventLog{u"lblName_Click", u"lstWords_Click"}));
}

// The row is chosen as the button goes down, so that the form's MouseDown and MouseUp handlers
// (an editor filling its boxes from the chosen row) see it; Click comes with the choice.
TEST_F(MouseOnForms, AListBoxChoosesTheRowBeforeItsMouseDown) {
    auto& words = *form->lstWords;
    words.MouseDown = [&](int button, int, double, double) {
        log.push_back(u"MouseDown " + Number(button) + u" " + words.Text());
    };
    words.MouseUp = [&](int button, int, double, double) {
        log.push_back(u"MouseUp " + Number(button) + u" " + words.Text());
    };
    words.Click = [&] { log.push_back(u"Click " + words.Text()); };
    const int row = words.RowHeight();
    drive::ClickAt(words, {4, 1 * row + row / 2});
    drive::ClickAt(words, {4, 1 * row + row / 2});  // the same row again: no Click
    drive::ClickAt(words, {4, 3 * row + row / 2}, f::kRightButton);
    drive::ClickAt(words, {4, 4 * row + row / 2});  // below the last row: the choice stays
    EXPECT_EQ(log, (EventLog{u"Click bravo", u"MouseDown 1 bravo", u"MouseUp 1 bravo",
                             u"MouseDown 1 bravo", u"MouseUp 1 bravo", u"MouseDown 2 bravo",
                             u"MouseUp 2 bravo", u"MouseDown 1 bravo", u"MouseUp 1 bravo"}));
}

TEST_F(MouseOnForms, KindsWithoutDblClickTakeTheSecondPressAsAPress) {
    drive::DoubleClick(*form->chkSpeak);
    EXPECT_EQ(form->chkSpeak->Value(), 0);  // ticked and cleared again
    drive::DoubleClick(*form->cmdCancel);
    EXPECT_EQ(form->log, (EventLog{u"chkSpeak_Click", u"chkSpeak_Click", u"cmdCancel_Click",
                                   u"cmdCancel_Click"}));
}

TEST_F(MouseOnForms, OtherButtonsRaiseMouseEventsButNoClick) {
    WatchMouse(*form->sldSpeed, log);
    WatchMouse(*form->cmdOK, log);
    drive::ClickAt(*form->sldSpeed, {2, 10}, f::kRightButton);
    drive::ClickAt(*form->cmdOK, {4, 4}, f::kMiddleButton);
    EXPECT_EQ(log,
              (EventLog{u"sldSpeed_MouseMove 0", u"sldSpeed_MouseDown 2", u"sldSpeed_MouseUp 2",
                        u"cmdOK_MouseMove 0", u"cmdOK_MouseDown 4", u"cmdOK_MouseUp 4"}));
    EXPECT_EQ(form->sldSpeed->Value(), 10);
    EXPECT_TRUE(form->log.empty());
}

// A slider as a trackbar: pressed beside the thumb it moves a large change towards the pointer
// before MouseDown; pressed on the thumb, the thumb follows the pointer to the nearest position
// while the button is held, off the slider too (it holds the mouse), and MouseUp sees where it
// settled. Each move to another value raises Scroll then Change.
TEST_F(MouseOnForms, ASlidersThumbFollowsThePointerWhileTheButtonIsHeld) {
    auto& slider = *form->sldSpeed;  // 200 pixels wide, 0 to 20 at 10: positions 8.8 px apart
    ASSERT_EQ(slider.ThumbX(), 100);
    const auto note = [&](const char16_t* what) {
        log.push_back(what + std::u16string(u" ") +
                      vl::text::FromUtf8(std::to_string(slider.Value())));
    };
    slider.Scroll = [&] { note(u"Scroll"); };
    slider.Change = [&] { note(u"Change"); };
    slider.MouseDown = [&](int, int, double, double) { note(u"MouseDown"); };
    slider.MouseUp = [&](int, int, double, double) { note(u"MouseUp"); };

    drive::MoveTo(slider, {102, 10});  // on the thumb, 2 px right of its centre
    drive::PressButton();
    drive::MoveTo(slider, {128, 10});  // the thumb's centre to 126: nearest 13
    EXPECT_EQ(slider.Value(), 13) << "the slider follows its thumb while the button is held";
    drive::MoveTo(slider, {400, 60});  // off the slider, past its end
    drive::MoveTo(slider, {67, 12});   // the centre to 65: nearest 6
    drive::ReleaseButton();
    drive::MoveTo(slider, {150, 10});  // the button is up: the thumb stays
    drive::ClickAt(slider, {2, 10});   // beside the thumb: a large change down, at the press
    EXPECT_EQ(log, (EventLog{u"MouseDown 10", u"Scroll 13", u"Change 13", u"Scroll 20",
                             u"Change 20", u"Scroll 6", u"Change 6", u"MouseUp 6", u"Scroll 1",
                             u"Change 1", u"MouseDown 1", u"MouseUp 1"}));
    EXPECT_EQ(vl::win::GetCapture(), 0u) << "the mouse is let go with the button";
}

TEST_F(MouseOnForms, AClickNeedsItsPressAndReleaseOnTheSameControl) {
    drive::MoveTo(*form->cmdOK);
    drive::PressButton();
    drive::MoveTo(*form->cmdCancel);
    drive::ReleaseButton();
    drive::MoveTo(*form->lblName);
    drive::PressButton();
    drive::MoveTo(*form->chkSpeak);
    drive::ReleaseButton();
    EXPECT_TRUE(form->log.empty());
    EXPECT_EQ(form->chkSpeak->Value(), 0);
}

TEST_F(MouseOnForms, LabelsAndImagesGetTheirEventsFromTheWindowTheySitIn) {
    auto pointer = f::New<frmPointer>();
    pointer->Show();
    WatchMouse(*pointer->lblMessage, pointer->log);
    WatchMouse(*pointer->imgBackground, pointer->log);
    WatchMouse(*pointer->picHolder, pointer->log);

    drive::MoveTo(*pointer->lblMessage, {5, 5});
    drive::MoveTo(*pointer->picHolder, {200, 10});
    drive::Press(*pointer->imgBackground);
    drive::DoubleClick(*pointer->lblMessage);
    EXPECT_EQ(
        pointer->log,
        (EventLog{u"lblMessage_MouseMove 0", u"picHolder_MouseMove 0", u"imgBackground_MouseMove 0",
                  u"imgBackground_MouseDown 1", u"imgBackground_MouseUp 1", u"imgBackground_Click",
                  u"lblMessage_MouseMove 0", u"lblMessage_MouseDown 1", u"lblMessage_MouseUp 1",
                  u"lblMessage_Click", u"lblMessage_DblClick", u"lblMessage_MouseUp 1"}));

    // The form's own area: its MouseMove, Click and DblClick.
    pointer->log.clear();
    drive::DoubleClickAt(*pointer->picHolder, {-20, -20});
    EXPECT_EQ(pointer->log, (EventLog{u"Form_MouseMove 0", u"Form_Click", u"Form_DblClick"}));
    pointer->log.clear();
    drive::ClickAt(*pointer->picHolder, {0, -50});  // on the caption bar: not the form's area
    EXPECT_TRUE(pointer->log.empty());
}

TEST_F(MouseOnForms, ADragMovesWithTheButtonHeld) {
    auto pointer = f::New<frmPointer>();
    pointer->Show();
    WatchMouse(*pointer->lblMessage, pointer->log);
    drive::MoveTo(*pointer->lblMessage, {5, 5});
    drive::PressButton();
    drive::MoveTo(*pointer->lblMessage, {25, 15});
    drive::ReleaseButton();
    EXPECT_EQ(pointer->log,
              (EventLog{u"lblMessage_MouseMove 0", u"lblMessage_MouseDown 1",
                        u"lblMessage_MouseMove 1", u"lblMessage_MouseUp 1", u"lblMessage_Click"}));
}

}  // namespace
}  // namespace forms_test
