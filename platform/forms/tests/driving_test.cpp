// The sample form driven as a person drives it: pressing, typing, picking, the tab order, Enter
// and Esc, KeyPreview and access keys.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/colour.h"
#include "platform/base/text.h"
#include "platform/desktop/mouse.h"
#include "platform/desktop/screen_image.h"
#include "platform/forms/driving.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen_object.h"
#include "platform/forms/tests/sample_form.h"
#include "platform/win/cursors.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace forms_test {
namespace {

namespace drive = vl::forms::drive;

class Driving : public ShownSampleTest {};

TEST_F(Driving, PressTypePickAndRead) {
    drive::Press(*form->chkSpeak);
    EXPECT_EQ(form->chkSpeak->Value(), 1);
    drive::Press(*form->chkSpeak);
    EXPECT_EQ(form->chkSpeak->Value(), 0);

    drive::Press(*form->txtName);
    EXPECT_EQ(form->ActiveControl(), &*form->txtName);
    EXPECT_EQ(f::Screen().ActiveForm(), form);
    EXPECT_EQ(f::Screen().ActiveControl(), &*form->txtName);
    f::Screen().MousePointer(vl::win::kMousePointerHourglass);  // shown over every window
    EXPECT_EQ(vl::win::ScreenMousePointer(), vl::win::kMousePointerHourglass);
    f::Screen().MousePointer(vl::win::kMousePointerDefault);
    form->txtName->SelStart(4);
    drive::Type(u"ly 2");
    drive::PressKey(f::vbKeyBack);
    drive::Type(u"!A");  // "!" refused by the KeyPress handler
    EXPECT_EQ(form->txtName->Text(), u"Kately A");

    drive::Pick(*form->cmbVoices, 2);
    EXPECT_EQ(form->cmbVoices->ListIndex(), 2);
    EXPECT_EQ(form->cmbVoices->Text(), u"Child");
    EXPECT_EQ(form->cmbVoices->DropDownWindow(), 0u);  // closed after the pick
    drive::Pick(*form->lstWords, 3);
    EXPECT_EQ(form->lstWords->Text(), u"delta");

    drive::Press(form->optSpeed(0));
    EXPECT_TRUE(form->optSpeed(0).Value());
    drive::ClickAt(*form->tbTabs, {form->tbTabs->Tabs(u"About").Rect().left + 3, 8});
    EXPECT_EQ(form->tbTabs->SelectedItem().Key(), u"About");
    drive::ClickAt(*form->sldSpeed, {2, 10});  // left of the thumb: a large change down
    EXPECT_EQ(form->sldSpeed->Value(), 5);
    drive::Press(*form->lblName);  // windowless: the form passes the click on
    drive::Press(*form->cmdOK);

    const std::vector<std::u16string> typed(6, u"txtName_Change");  // "l", "y", " ", "2", back, "A"
    std::vector<std::u16string> expected{u"chkSpeak_Click", u"chkSpeak_Click"};
    expected.insert(expected.end(), typed.begin(), typed.end());
    for (auto* e : {u"cmbVoices_Click", u"lstWords_Click", u"optSpeed_Click 0", u"tbTabs_Click",
                    u"sldSpeed_Change", u"lblName_Click", u"cmdOK_Click"})
        expected.push_back(e);
    EXPECT_EQ(form->log, expected);
}

TEST_F(Driving, ComboDropDownIsAWindowOfItsOwnClass) {
    drive::Press(*form->cmbVoices);
    const vl::win::HWND list = form->cmbVoices->DropDownWindow();
    ASSERT_NE(list, 0u);
    EXPECT_EQ(vl::win::GetClassName(list), u"ComboLBox");
    EXPECT_TRUE(vl::win::IsWindowVisible(list));
    drive::Press(*form->cmbVoices);
    EXPECT_FALSE(vl::win::IsWindow(list));
    EXPECT_TRUE(form->log.empty());
}

// A list of many voices: the drop-down stays eight rows high and scrolls, by its scroll bar, the
// wheel and the arrow keys, to every item; typing a letter selects the next item of that letter.
TEST_F(Driving, ALongComboListScrollsToEveryItemInEightRows) {
    auto& combo = *form->cmbVoices;
    combo.Clear();
    constexpr int kItems = 133;
    for (int i = 0; i < kItems; ++i)
        combo.AddItem(std::u16string(1, char16_t(u'A' + i % 26)) + u" voice " +
                      vl::text::U16(std::to_string(i)));
    combo.ListIndex(0);
    form->log.clear();

    drive::Pick(combo, 100);  // beyond the first page: the scroll bar brings it into view
    EXPECT_EQ(combo.ListIndex(), 100);
    EXPECT_EQ(combo.Text(), u"W voice 100");
    EXPECT_EQ(combo.DropDownWindow(), 0u);
    drive::Pick(combo, 3);  // back up, from a list that opens at the selection
    EXPECT_EQ(combo.Text(), u"D voice 3");
    drive::Pick(combo, kItems - 1);
    EXPECT_EQ(combo.ListIndex(), kItems - 1);

    drive::Press(combo);  // opens scrolled to the selection, eight rows high
    const vl::win::HWND list = combo.DropDownWindow();
    ASSERT_NE(list, 0u);
    EXPECT_EQ(combo.DropDownTopIndex(), kItems - 8);
    EXPECT_EQ(vl::win::GetClientRect(list).height(), 8 * combo.RowHeight());
    const vl::gdi::Bitmap shot = vl::desktop::RenderWindow(list);
    const auto bar = combo.DropDownScrollBar(vl::win::GetClientRect(list));
    const vl::win::POINT origin = vl::win::ClientToScreen(list, {0, 0});
    const vl::win::RECT frame = vl::win::GetWindowRect(list);
    const auto at = [&](int x, int y) {
        return shot.Pixel(origin.x - frame.left + x, origin.y - frame.top + y);
    };
    EXPECT_EQ(at(bar.thumb.left + 4, bar.thumb.bottom - 3),
              vl::colour::GetSysColor(vl::colour::COLOR_BTNFACE))
        << "the thumb at the bottom of its track";
    EXPECT_EQ(at(bar.up.left - 4, 7 * combo.RowHeight() + 2),
              vl::colour::GetSysColor(vl::colour::COLOR_HIGHLIGHT))
        << "the selection in the last row";
    std::filesystem::create_directories(VL_FORMS_REVIEW_DIR);
    EXPECT_TRUE(shot.SaveAsPng(std::filesystem::path(VL_FORMS_REVIEW_DIR) / "combo_scrolled.png"));

    // The wheel: three rows a notch, never beyond either end.
    const auto turn = [](int notches) {
        vl::desktop::model::TurnWheel(notches * vl::win::WHEEL_DELTA);
        vl::win::DoEvents();
    };
    turn(2);
    EXPECT_EQ(combo.DropDownTopIndex(), kItems - 8 - 6);
    turn(-1);
    EXPECT_EQ(combo.DropDownTopIndex(), kItems - 8 - 3);
    turn(100);
    EXPECT_EQ(combo.DropDownTopIndex(), 0);
    turn(-100);
    EXPECT_EQ(combo.DropDownTopIndex(), kItems - 8);
    // The arrow keys move the selection, and the list follows it.
    drive::PressKey(vl::forms::vbKeyHome);
    EXPECT_EQ(combo.DropDownTopIndex(), 0);
    for (int i = 0; i < 9; ++i)
        drive::PressKey(vl::forms::vbKeyDown);
    EXPECT_EQ(combo.ListIndex(), 9);
    EXPECT_EQ(combo.DropDownTopIndex(), 2);
    drive::Press(combo);
    EXPECT_EQ(combo.DropDownWindow(), 0u);

    // A letter: the next item of that letter after the selection, round to the start.
    drive::Type(u"k");
    EXPECT_EQ(combo.Text(), u"K voice 10");
    drive::Type(u"k");
    EXPECT_EQ(combo.Text(), u"K voice 36");
    drive::Type(u"B");
    EXPECT_EQ(combo.Text(), u"B voice 53");
    combo.ListIndex(kItems - 1);
    drive::Type(u"a");
    EXPECT_EQ(combo.Text(), u"A voice 0");
    drive::Type(u"9");  // no item starts with it
    EXPECT_EQ(combo.Text(), u"A voice 0");
}

TEST_F(Driving, TabMovesTheFocusInTabOrderPastWhatCannotTakeIt) {
    form->txtName->SetFocus();
    form->optSpeed(0).Enabled(false);
    form->optSpeed(1).TabStop(false);
    drive::PressKey(f::vbKeyTab);
    EXPECT_EQ(form->ActiveControl(), &*form->chkSpeak);  // the frame and its options passed over
    drive::PressKey(f::vbKeyTab, f::kShiftMask);
    EXPECT_EQ(vl::win::GetFocus(), form->txtName->hWnd());
}

TEST_F(Driving, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
    form->txtName->SetFocus();
    drive::PressKey(f::vbKeyReturn);
    EXPECT_EQ(form->result, u"ok");
    EXPECT_EQ(form->txtName->Text(), u"Kate");  // the key went to the button, not the box
    drive::PressKey(f::vbKeyEscape);
    EXPECT_EQ(form->result, u"cancel");

    // A focused command button takes Enter itself; a disabled default button takes nothing.
    form->cmdCancel->SetFocus();
    drive::PressKey(f::vbKeyReturn);
    EXPECT_EQ(form->result, u"cancel");
    form->cmdOK->Enabled(false);
    form->result.clear();
    form->txtName->SetFocus();
    drive::PressKey(f::vbKeyReturn);
    EXPECT_EQ(form->result, u"");
}

// An open drop-down list takes Enter (the item the arrow moved to stays) and Esc (the item it
// opened on comes back), and closes; neither reaches the default or cancel button. Closed, the
// combo box lets both through to them.
TEST_F(Driving, AnOpenDropDownListTakesEnterAndEscItself) {
    auto& combo = *form->cmbVoices;
    const struct {
        int key;
        int index;
        std::vector<std::u16string> clicks;
    } cases[] = {
        {f::vbKeyReturn, 1, {u"cmbVoices_Click"}},
        {f::vbKeyEscape, 0, {u"cmbVoices_Click", u"cmbVoices_Click"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        combo.ListIndex(0);
        form->log.clear();
        drive::Press(combo);
        ASSERT_NE(combo.DropDownWindow(), 0u);
        drive::PressKey(f::vbKeyDown);
        EXPECT_EQ(combo.ListIndex(), 1);
        drive::PressKey(c.key);
        EXPECT_EQ(combo.DropDownWindow(), 0u);
        EXPECT_EQ(combo.ListIndex(), c.index);
        EXPECT_EQ(combo.Text(), combo.List(c.index));
        EXPECT_EQ(form->result, u"") << "no button was pressed";
        EXPECT_EQ(form->log, c.clicks);
    }
    drive::PressKey(f::vbKeyReturn);
    EXPECT_EQ(form->result, u"ok");
    drive::PressKey(f::vbKeyEscape);
    EXPECT_EQ(form->result, u"cancel");
}

TEST_F(Driving, KeyPreviewLetsTheFormSeeKeysFirst) {
    form->txtName->SetFocus();
    drive::PressKey('K');
    EXPECT_EQ(form->log, std::vector<std::u16string>{u"txtName_Change"});
    form->KeyPreview(true);
    drive::PressKey('K');
    EXPECT_EQ(form->log.at(1), u"Form_KeyDown K");
    EXPECT_EQ(form->txtName->Text(), u"kkKate");  // typed at the start
}

TEST_F(Driving, AccessKeysReachTheirControl) {
    drive::PressKey('P', f::kAltMask);  // "S&peak selections"
    EXPECT_EQ(form->chkSpeak->Value(), 1);
    EXPECT_EQ(vl::win::GetFocus(), form->chkSpeak->hWnd());
    drive::PressKey('N', f::kAltMask);  // the label "&Name:" gives the focus to the next control
    EXPECT_EQ(vl::win::GetFocus(), form->txtName->hWnd());
}

TEST_F(Driving, CloseBoxAndAltF4Unload) {
    drive::Close(*form);
    EXPECT_FALSE(form->IsLoaded());
    form->Show();
    form->txtName->SetFocus();
    drive::PressKey(f::vbKeyF4, f::kAltMask);
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_EQ(form->log.back(), u"Form_Unload");
}

}  // namespace
}  // namespace forms_test
