// The sample form driven as a person drives it: pressing, typing, picking, the tab order, Enter
// and Esc, KeyPreview and access keys.
#include <gtest/gtest.h>

#include "platform/forms/driving.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen_object.h"
#include "platform/forms/tests/sample_form.h"
#include "platform/win/cursors.h"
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
