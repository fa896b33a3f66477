// The forms language's rules that the system's forms rely on: what a set from code raises,
// error 438 for a member a control lacks, control arrays, and enumeration of a form's controls.
#include <gtest/gtest.h>

#include <functional>

#include "platform/forms/tests/forms_fixture.h"
#include "platform/forms/tests/sample_form.h"
#include "platform/vb/trap.h"
#include "platform/win/window.h"

namespace forms_test {
namespace {

class LanguageRules : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        form = f::New<frmSample>();
        form->Load();
        // Creating and loading the form has already logged Form_Initialize and Form_Load; with
        // those cleared, a test can compare the log with just the events it causes.
        form->log.clear();
    }
    std::shared_ptr<frmSample> form;
};

TEST_F(LanguageRules, SetsFromCodeRaiseTheirEventOnlyForAChange) {
    struct Case {
        const char* why;
        std::function<void(frmSample&)> set;
        std::vector<std::u16string> raised;
    };
    // The rows lean on the sample form's designed state: check box 0, optSpeed(1) selected, combo
    // at item 0, slider at 10, text Kate, first tab selected. Changing one of these turns a
    // "nothing" row into a real change. Clearing optSpeed(1) is the exception: it asks for a new
    // value and still expects no event.
    const std::vector<Case> cases = {
        {"check box ticked from code: Click once",
         [](frmSample& s) { s.chkSpeak->Value(1); },
         {u"chkSpeak_Click"}},
        {"check box set to the value it has: nothing",
         [](frmSample& s) { s.chkSpeak->Value(0); },
         {}},
        {"check box greyed: a change too",
         [](frmSample& s) { s.chkSpeak->Value(2); },
         {u"chkSpeak_Click"}},
        {"option button selected: Click for it alone",
         [](frmSample& s) { s.optSpeed(0).Value(true); },
         {u"optSpeed_Click 0"}},
        {"option button selected again: nothing",
         [](frmSample& s) { s.optSpeed(1).Value(true); },
         {}},
        {"option button cleared: nothing", [](frmSample& s) { s.optSpeed(1).Value(false); }, {}},
        {"combo ListIndex moved: Click",
         [](frmSample& s) { s.cmbVoices->ListIndex(2); },
         {u"cmbVoices_Click"}},
        {"combo ListIndex to the same item: nothing",
         [](frmSample& s) { s.cmbVoices->ListIndex(0); },
         {}},
        {"drop-down list Text selects its item: Click",
         [](frmSample& s) { s.cmbVoices->Text(u"child"); },
         {u"cmbVoices_Click"}},
        {"list box ListIndex: Click",
         [](frmSample& s) { s.lstWords->ListIndex(1); },
         {u"lstWords_Click"}},
        {"slider Value: Change", [](frmSample& s) { s.sldSpeed->Value(12); }, {u"sldSpeed_Change"}},
        {"slider to the same Value: nothing", [](frmSample& s) { s.sldSpeed->Value(10); }, {}},
        {"text box Text: Change",
         [](frmSample& s) { s.txtName->Text(u"Anna"); },
         {u"txtName_Change"}},
        {"text box to the same Text: nothing", [](frmSample& s) { s.txtName->Text(u"Kate"); }, {}},
        {"tab strip selects another tab: Click",
         [](frmSample& s) { s.tbTabs->SelectedItem(s.tbTabs->Tabs(u"About")); },
         {u"tbTabs_Click"}},
        {"tab strip selects the selected tab: nothing",
         [](frmSample& s) { s.tbTabs->Tabs(1).Selected(true); },
         {}},
        {"command button Value True: Click",
         [](frmSample& s) { s.cmdOK->Value(true); },
         {u"cmdOK_Click"}},
        {"late-bound Value on a check box: Click",
         [](frmSample& s) { s.chkSpeak->Let(u"value", vl::com::Variant(LONG(1))); },
         {u"chkSpeak_Click"}},
    };
    // Each case needs a fresh form. Were one form shared, the first case would leave the check box
    // at 1, and the second case's Value(0) would then be a change and raise Click.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto sample = f::New<frmSample>();
        sample->Load();
        sample->log.clear();
        c.set(*sample);
        EXPECT_EQ(sample->log, c.raised);
        // The loaded-forms collection keeps a loaded form alive, so without this each case's form
        // would stay loaded after its pointer goes out of scope.
        sample->Unload();
    }
}

TEST_F(LanguageRules, OptionButtonsClearTheOthersOfTheirContainer) {
    // optSpeed(1) is the selected button by design, so the last check sees it cleared by its
    // neighbour and not merely unset from the start.
    form->optSpeed(0).Value(true);
    EXPECT_TRUE(form->optSpeed(0).Value());
    EXPECT_FALSE(form->optSpeed(1).Value());
}

TEST_F(LanguageRules, OutOfRangeValuesRaise380AndListIndexes381) {
    using vl::vb::ErrorNumberOf;
    // The numbers sit just past the valid range: 3 for a check box that takes 0 to 2, 3 for a
    // combo whose last index is 2, 21 for a slider that ends at 20.
    EXPECT_EQ(ErrorNumberOf([&] { form->chkSpeak->Value(3); }), vl::vb::kInvalidPropertyValue);
    EXPECT_EQ(ErrorNumberOf([&] { form->cmbVoices->ListIndex(3); }), vl::vb::kInvalidPropertyValue);
    EXPECT_EQ(ErrorNumberOf([&] { form->sldSpeed->Value(21); }), vl::vb::kInvalidPropertyValue);
    EXPECT_EQ(ErrorNumberOf([&] { form->prgSave->Value(101); }), vl::vb::kInvalidPropertyValue);
    EXPECT_EQ(ErrorNumberOf([&] { form->lstWords->RemoveItem(4); }),
              vl::vb::kInvalidPropertyArrayIndex);
    EXPECT_EQ(ErrorNumberOf([&] { form->cmbVoices->Text(u"Nobody"); }), 383);
    EXPECT_EQ(ErrorNumberOf([&] { form->tbTabs->Tabs(u"Mask"); }), 35601);
    // The new key differs from the existing About only in case, so the error shows that tab keys
    // are compared without regard to case.
    EXPECT_EQ(ErrorNumberOf([&] { form->tbTabs->Add(0, u"about", u"x"); }), 35602);
    EXPECT_TRUE(form->log.empty());  // nothing changed, nothing raised
}

TEST_F(LanguageRules, LocalisationLoopMeetsError438OnControlsWithoutCaptionOrText) {
    // As the localisation walks a form: a text box gets its Text, every other control its
    // Caption, every error skipped.
    std::vector<std::u16string> refused;
    // Runs a statement, turns a raised error into a false result and leaves the details in Err(),
    // so the loop can look at the error and carry on with the next control.
    vl::vb::ResumeNext next;
    for (f::Control* c : form->Controls()) {
        // Let finds the member by name at run time. That is why a control without a Caption raises
        // an error here instead of failing to compile.
        const bool ok = next([&] {
            if (c->kind() == f::ControlKind::TextBox)
                c->Let(u"Text", vl::com::Variant(u"T " + c->Name()));
            else
                c->Let(u"Caption", vl::com::Variant(u"C " + c->Name()));
        });
        if (!ok) {
            EXPECT_EQ(vl::vb::Err().Number(), vl::vb::kObjectDoesNotSupportMember);
            EXPECT_EQ(vl::vb::Err().Description(),
                      u"Object doesn't support this property or method");
            refused.push_back(c->Name());
        }
    }
    // Only the TextBox kind is asked for Text, so cmbVoices is refused for its missing Caption
    // although it does have a Text. The list also fixes the order of the walk.
    EXPECT_EQ(refused, (std::vector<std::u16string>{u"cmbVoices", u"lstWords", u"picSkin",
                                                    u"imgLogo", u"imlIcons", u"sldSpeed", u"tbTabs",
                                                    u"prgSave", u"tmrTick"}));
    EXPECT_EQ(form->txtName->Text(), u"T txtName");
    EXPECT_EQ(form->chkSpeak->Caption(), u"C chkSpeak");
    EXPECT_EQ(form->optSpeed(1).Caption(), u"C optSpeed");
    EXPECT_EQ(form->mnuExit->Caption(), u"C mnuExit");
    EXPECT_EQ(vl::win::GetWindowText(form->cmdOK->hWnd()), u"C cmdOK");
    // Tabs take theirs through the tab strip's collection.
    form->tbTabs->Tabs(u"About").Let(u"Caption", vl::com::Variant(u"Info"));
    EXPECT_EQ(form->tbTabs->Tabs(3).Caption(), u"Info");
    EXPECT_EQ(
        vl::vb::ErrorNumberOf([&] { form->tbTabs->Tabs(1).Let(u"Text", vl::com::Variant(u"")); }),
        vl::vb::kObjectDoesNotSupportMember);
}

TEST_F(LanguageRules, EnumerationGivesNameKindAndIndexInDesignOrder) {
    std::vector<std::u16string> seen;
    for (f::Control* c : form->Controls()) {
        std::u16string entry = c->Name() + u" " + c->TypeName();
        // InArray is asked first because Index raises 343 on a control outside an array, as
        // checked below for txtName. Adding the index to u'0' gives one digit, so this holds for
        // indexes 0 to 9 only.
        if (c->InArray()) entry += u"(" + std::u16string(1, char16_t(u'0' + c->Index())) + u")";
        seen.push_back(entry);
    }
    EXPECT_EQ(seen, (std::vector<std::u16string>{
                        u"mnuFile Menu", u"mnuExit Menu", u"lblName Label", u"txtName TextBox",
                        u"fraSpeed Frame", u"optSpeed OptionButton(0)", u"optSpeed OptionButton(1)",
                        u"chkSpeak CheckBox", u"cmbVoices ComboBox", u"lstWords ListBox",
                        u"picSkin PictureBox", u"imgLogo Image", u"imlIcons ImageList",
                        u"sldSpeed Slider", u"tbTabs TabStrip", u"prgSave ProgressBar",
                        u"tmrTick Timer", u"cmdOK CommandButton", u"cmdCancel CommandButton"}));
    EXPECT_EQ(vl::vb::ErrorNumberOf([&] { form->txtName->Index(); }), 343);
    // Positions count from 0: mnuFile, mnuExit, lblName, then txtName at 3. The capitals in NAME
    // show that late-bound member names ignore case.
    EXPECT_EQ(form->Controls()[3]->Get(u"NAME").ToString(), u"txtName");
}

TEST_F(LanguageRules, ControlsHaveWindowsOfTheirKindsClassAndWindowlessOnesNone) {
    for (f::Control* c : form->Controls()) {
        SCOPED_TRACE(std::string(c->Name().begin(), c->Name().end()));
        const auto& info = c->info();
        // An empty class name marks a kind without a window. Such a control reports handle 0 and
        // refuses a late-bound hWnd, and the loop must skip the window checks below, which need a
        // real handle.
        if (info.windowClass.empty()) {
            EXPECT_EQ(c->hWnd(), 0u);
            EXPECT_EQ(vl::vb::ErrorNumberOf([&] { c->Get(u"hWnd"); }),
                      vl::vb::kObjectDoesNotSupportMember);
            continue;
        }
        EXPECT_EQ(vl::win::GetClassName(c->hWnd()), info.windowClass);
        EXPECT_TRUE(f::IsToolkitWindowClass(vl::win::GetClassName(c->hWnd())));
        // A control placed directly on the form has no Container, so its parent is the form's
        // window; optSpeed's parent is the window of fraSpeed.
        const vl::win::HWND parent = c->Container() ? c->Container()->hWnd() : form->hWnd();
        EXPECT_EQ(vl::win::GetAncestor(c->hWnd(), vl::win::GA_PARENT), parent);
    }
    EXPECT_EQ(vl::win::GetClassName(form->hWnd()), f::kFormClass);
    EXPECT_FALSE(f::IsToolkitWindowClass(u"Internet Explorer_Server"));
    // Twips to pixels: 1440 twips across at 15 twips a pixel.
    EXPECT_EQ(vl::win::GetClientRect(form->txtName->hWnd()).width(), 200);
}

TEST_F(LanguageRules, ControlArraysLoadAndUnloadElementsWithTheirIndex) {
    using vl::vb::ErrorNumberOf;
    EXPECT_EQ(form->optSpeed.LBound(), 0);
    EXPECT_EQ(form->optSpeed.UBound(), 1);
    // Index 5 leaves a gap after 0 and 1. Count is therefore 3, not 6, and asking for element 2
    // below raises an error instead of finding a neighbour.
    f::OptionButton& added = form->optSpeed.Load(5);
    EXPECT_FALSE(added.Visible());  // loaded hidden, with the lowest element's properties
    EXPECT_EQ(added.Caption(), u"&Slow");
    EXPECT_EQ(added.Container(), &*form->fraSpeed);
    EXPECT_EQ(form->optSpeed.Count(), 3);
    added.Value(true);
    // The whole log is compared, so neither loading the element nor clearing the button selected
    // before it may raise an event.
    EXPECT_EQ(form->log, std::vector<std::u16string>{u"optSpeed_Click 5"});

    EXPECT_EQ(ErrorNumberOf([&] { form->optSpeed(2); }), vl::vb::kControlArrayElementMissing);
    EXPECT_EQ(ErrorNumberOf([&] { form->optSpeed.Load(1); }), vl::vb::kObjectAlreadyLoaded);
    EXPECT_EQ(ErrorNumberOf([&] { form->optSpeed.Unload(0); }),
              vl::vb::kCannotUnloadDesignTimeControl);
    // Read before Unload, because the reference must not be used once its element is gone; the
    // saved handle still lets the test ask about the window.
    const vl::win::HWND hwnd = added.hWnd();
    form->optSpeed.Unload(5);
    EXPECT_FALSE(vl::win::IsWindow(hwnd));
    EXPECT_EQ(form->optSpeed.Count(), 2);
}

TEST_F(LanguageRules, TabIndexRenumbersTheOthers) {
    auto& ok = *form->cmdOK;
    auto& name = *form->txtName;
    EXPECT_EQ(name.TabIndex(), 1);  // after lblName
    // Moving the button to 0 pushes the controls ahead of its old place up by one: lblName goes
    // from 0 to 1 and txtName from 1 to 2.
    ok.TabIndex(0);
    EXPECT_EQ(ok.TabIndex(), 0);
    EXPECT_EQ(form->lblName->TabIndex(), 1);
    EXPECT_EQ(name.TabIndex(), 2);
    EXPECT_EQ(vl::vb::ErrorNumberOf([&] { form->tmrTick->TabIndex(0); }),
              vl::vb::kObjectDoesNotSupportMember);
}

TEST_F(LanguageRules, ComboHeightComesFromItsFontAndTabsAreReadInTwips) {
    auto& combo = *form->cmbVoices;
    const int height = combo.Height();
    // Move takes the new width and silently ignores the height of 2000, while setting Height by
    // itself raises 383.
    combo.Move(combo.Left(), combo.Top(), 2000, 2000);
    EXPECT_EQ(combo.Height(), height);
    EXPECT_EQ(combo.Width(), 2000);
    EXPECT_EQ(vl::vb::ErrorNumberOf([&] { combo.Let(u"Height", vl::com::Variant(LONG(900))); }),
              383);
    // The tab strip sits at 120 twips; its first tab starts 2 pixels in.
    EXPECT_EQ(form->tbTabs->Tabs(1).Left(), 120 + 2 * 15);
    EXPECT_EQ(form->tbTabs->Tabs(2).Left(),
              form->tbTabs->Tabs(1).Left() + form->tbTabs->Tabs(1).Width());
    EXPECT_EQ(form->tbTabs->Tabs(2).Get(u"Left").ToLong(), form->tbTabs->Tabs(2).Left());
}

TEST_F(LanguageRules, MissingControlRaises438AndAWrongKind13) {
    // Neither declaration may raise, as both stand outside ErrorNumberOf; the lookup error comes
    // with the first use through the arrow. One name does not exist on the form, the other belongs
    // to a text box, which gives the two different errors.
    f::Ref<f::CheckBox> missing{*form, u"chkNothing"};
    f::Ref<f::CheckBox> wrongKind{*form, u"txtName"};
    EXPECT_EQ(vl::vb::ErrorNumberOf([&] { missing->Value(); }),
              vl::vb::kObjectDoesNotSupportMember);
    EXPECT_EQ(vl::vb::ErrorNumberOf([&] { wrongKind->Value(); }), vl::vb::kTypeMismatch);
}

}  // namespace
}  // namespace forms_test
