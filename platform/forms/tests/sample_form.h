// A form with every kind of control, as the system's dialogs lay them out, that records each
// event it gets ("chkSpeak_Click", "optSpeed_Click 1", ...).
#pragma once

#include <string>
#include <vector>

#include "platform/forms/buttons.h"
#include "platform/forms/common_controls.h"
#include "platform/forms/control_array.h"
#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/forms/menu.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/tests/forms_fixture.h"
#include "platform/forms/text_box.h"
#include "platform/forms/timer.h"

namespace forms_test {

namespace f = vl::forms;

// Design builds the controls and gives them handlers that append to one log, which the form's own
// events share, so a test can check the order across both. Tests steer the form through its public
// fields. The handlers hold a plain pointer to the form, so they don't keep it alive.
class frmSample : public f::Form {
public:
    frmSample() : Form(u"frmSample") {}

    // Each member finds its control by name, so the string here must match the one given to Add or
    // AddTo in Design.
    f::Ref<f::Label> lblName{*this, u"lblName"};
    f::Ref<f::TextBox> txtName{*this, u"txtName"};
    f::Ref<f::Frame> fraSpeed{*this, u"fraSpeed"};
    f::Array<f::OptionButton> optSpeed{*this, u"optSpeed"};
    f::Ref<f::CheckBox> chkSpeak{*this, u"chkSpeak"};
    f::Ref<f::ComboBox> cmbVoices{*this, u"cmbVoices"};
    f::Ref<f::ListBox> lstWords{*this, u"lstWords"};
    f::Ref<f::PictureBox> picSkin{*this, u"picSkin"};
    f::Ref<f::Image> imgLogo{*this, u"imgLogo"};
    f::Ref<f::ImageList> imlIcons{*this, u"imlIcons"};
    f::Ref<f::Slider> sldSpeed{*this, u"sldSpeed"};
    f::Ref<f::TabStrip> tbTabs{*this, u"tbTabs"};
    f::Ref<f::ProgressBar> prgSave{*this, u"prgSave"};
    f::Ref<f::TimerControl> tmrTick{*this, u"tmrTick"};
    f::Ref<f::Menu> mnuFile{*this, u"mnuFile"};
    f::Ref<f::Menu> mnuExit{*this, u"mnuExit"};
    f::Ref<f::CommandButton> cmdOK{*this, u"cmdOK"};
    f::Ref<f::CommandButton> cmdCancel{*this, u"cmdCancel"};

    // Entries stand in the order the events came, those of creation and loading included, until a
    // test clears it.
    std::vector<std::u16string> log;
    // The answers given to the two unload events. Zero lets the form go; a test sets another value
    // to have it refuse.
    int cancelQueryUnload = 0;
    int cancelUnload = 0;
    // Set by the button last clicked, "ok" or "cancel", and empty until then.
    std::u16string result;

protected:
    // Places are left, top, width and height in twips, 15 to a pixel. For most controls the
    // starting value is set before the handler is assigned, so that building the form doesn't log
    // it as a change; keep that order when adding controls.
    void Design() override {
        Caption(u"Sample");
        Move(1500, 1500, 7800, 6000);
        auto& menu = Add<f::Menu>(u"mnuFile", {});
        menu.Caption(u"&File");
        // Added to the File menu and not to the form, which makes it an item of that menu.
        auto& exit = AddTo<f::Menu>(&menu, u"mnuExit", {});
        exit.Caption(u"E&xit");
        exit.Click = [this] { Note(u"mnuExit_Click"); };

        auto& label = Add<f::Label>(u"lblName", {120, 120, 1200, 255});
        label.Caption(u"&Name:");
        label.Click = [this] { Note(u"lblName_Click"); };
        auto& name = Add<f::TextBox>(u"txtName", {1440, 90, 3000, 315});
        name.Text(u"Kate");
        name.Change = [this] { Note(u"txtName_Change"); };
        name.KeyPress = [this](int& key) {
            if (key == '!') key = 0;  // the handler refuses a character
        };

        // The option buttons are placed within the frame: the first, at 120, 300 in a frame at
        // 120, 540, lies at 240, 840 on the form.
        auto& frame = Add<f::Frame>(u"fraSpeed", {120, 540, 2400, 1200});
        frame.Caption(u"Speed");
        // One function wires the whole array. The index is captured by value, so each button logs
        // its own number: "optSpeed_Click 1" for Fast.
        optSpeed.Wire([this](f::OptionButton& b, int index) {
            b.Click = [this, index] { Note(u"optSpeed_Click " + Digit(index)); };
        });
        AddElement<f::OptionButton>(&frame, u"optSpeed", 0, {120, 300, 2000, 255})
            .Caption(u"&Slow");
        auto& fast = AddElement<f::OptionButton>(&frame, u"optSpeed", 1, {120, 660, 2000, 255});
        fast.Caption(u"&Fast");
        fast.Value(true);

        auto& check = Add<f::CheckBox>(u"chkSpeak", {2760, 600, 3000, 255});
        check.Caption(u"S&peak selections");
        check.Click = [this] { Note(u"chkSpeak_Click"); };

        auto& voices = Add<f::ComboBox>(u"cmbVoices", {2760, 960, 3000, 315});
        voices.Style(f::ComboBox::kDropdownList);
        for (auto* v : {u"Adult Male", u"Adult Female", u"Child"})
            voices.AddItem(v);
        // Chosen before Click is assigned, so "Adult Male" is the starting voice without an entry
        // in the log.
        voices.ListIndex(0);
        voices.Click = [this] { Note(u"cmbVoices_Click"); };

        // No row is selected at first; a test picks its own.
        auto& words = Add<f::ListBox>(u"lstWords", {120, 1920, 2400, 1200});
        for (auto* w : {u"alpha", u"bravo", u"charlie", u"delta"})
            words.AddItem(w);
        words.Click = [this] { Note(u"lstWords_Click"); };

        // Both start without a picture. Stretch makes the image scale what it is given to its own
        // 40 x 40 pixels.
        Add<f::PictureBox>(u"picSkin", {2760, 1440, 1200, 900});
        Add<f::Image>(u"imgLogo", {4080, 1440, 600, 600}).Stretch(true);
        Add<f::ImageList>(u"imlIcons", {});

        auto& slider = Add<f::Slider>(u"sldSpeed", {2760, 2460, 3000, 450});
        // The maximum comes before the value, so that 10 is set within the range meant for it.
        slider.Max(20);
        slider.Value(10);
        slider.Change = [this] { Note(u"sldSpeed_Change"); };

        auto& tabs = Add<f::TabStrip>(u"tbTabs", {120, 3300, 5640, 900});
        tabs.Add(0, u"Speech", u"Speech");
        tabs.Add(0, u"Appearance", u"Appearance");
        tabs.Add(0, u"About", u"About");
        tabs.Click = [this] { Note(u"tbTabs_Click"); };

        auto& progress = Add<f::ProgressBar>(u"prgSave", {120, 4320, 5640, 255});
        progress.Value(45);

        // Only the handler is set here, with no interval.
        auto& timer = Add<f::TimerControl>(u"tmrTick", {});
        timer.Timer = [this] { Note(u"tmrTick_Timer"); };

        auto& ok = Add<f::CommandButton>(u"cmdOK", {4200, 4800, 1215, 375});
        ok.Caption(u"OK");
        // Default makes this the button for Enter, drawn with a black frame; Cancel below makes
        // the other the one for Esc. Their handlers only record the click and don't close the
        // form.
        ok.Default(true);
        ok.Click = [this] {
            Note(u"cmdOK_Click");
            result = u"ok";
        };
        auto& cancel = Add<f::CommandButton>(u"cmdCancel", {5520, 4800, 1215, 375});
        cancel.Caption(u"Cancel");
        cancel.Cancel(true);
        cancel.Click = [this] {
            Note(u"cmdCancel_Click");
            result = u"cancel";
        };
    }

    void Form_Initialize() override { Note(u"Form_Initialize"); }
    void Form_Load() override { Note(u"Form_Load"); }
    // Logs first, so a refused unload leaves its entry too. The mode, which tells why the form is
    // closing, becomes the entry's last digit.
    void Form_QueryUnload(int& cancel, int mode) override {
        Note(u"Form_QueryUnload " + Digit(mode));
        cancel = cancelQueryUnload;
    }
    void Form_Unload(int& cancel) override {
        Note(u"Form_Unload");
        cancel = cancelUnload;
    }
    // The log dies with the form, so the news goes to a bool outside it. That bool must outlive
    // the form; with no pointer set, nothing is written.
    void Form_Terminate() override {
        if (terminated) *terminated = true;
    }
    // Logs one key only, so that typing other keys leaves the log to the controls' events. The key
    // code isn't changed.
    void Form_KeyDown(int& keyCode, int) override {
        if (keyCode == 'K') Note(u"Form_KeyDown K");
    }

public:
    bool* terminated = nullptr;  // set by Form_Terminate (the form is gone by then)

private:
    // Good for 0 to 9 only: 10 would give ":", the character after "9".
    static std::u16string Digit(int n) { return std::u16string(1, char16_t(u'0' + n)); }
    void Note(std::u16string entry) { log.push_back(std::move(entry)); }
};

// A test with the sample form shown and its log empty, for driving it.
class ShownSampleTest : public FormsTest {
protected:
    // The fixture's own set-up runs first, before a form is made. Clearing the log last removes
    // the entries of creation and loading, so a test sees only what it causes.
    void SetUp() override {
        FormsTest::SetUp();
        form = f::New<frmSample>();
        form->Show();
        form->log.clear();
    }
    // The test's hold on the form; a test that wants to see the form end has to reset it.
    std::shared_ptr<frmSample> form;
};

}  // namespace forms_test
