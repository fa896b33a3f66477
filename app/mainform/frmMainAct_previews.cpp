// The options dialog's live previews: the mask controls drive the toolbar's screen mask or mouse
// underline at once, a left-button release on the speed slider gives the speech manager its
// speed, and the text colour pickers colour the sample, warning when both colours are the same.
// Nothing here writes a setting: OK stores what the controls show, and Cancel's reload puts the
// stored values back through these same handlers.
#include "app/mainform/frmMainAct.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/RecordedSteps.h"
#include "interfaces/MBColorPicker.h"
#include "platform/vb/error.h"

namespace vl::app {
namespace {

constexpr int kLeftButton = 1;
constexpr std::u16string_view kSameColours = u"Background and Foreground Colours are the same";

// The pickers' key events: the dialog takes every key from them.
void TakeKey(forms::EventArguments& args) {
    args.Set(0, com::Variant::I2(0));
}

}  // namespace

void frmMainAct::WirePreviews() {
    const auto wire = [this](std::function<void()>& event, std::u16string_view where,
                             void (frmMainAct::*handler)()) {
        event = [this, where, handler] {
            Contained(program(), where, [&] { (this->*handler)(); });
        };
    };
    wire(rdShadeover->Click, u"rdShadeover_Click", &frmMainAct::rdShadeover_Click);
    wire(rdMouseUnderline->Click, u"rdMouseUnderline_Click", &frmMainAct::rdMouseUnderline_Click);
    wire(sdrOpacity->Change, u"sdrOpacity_Change", &frmMainAct::sdrOpacity_Change);
    wire(sdrUnderline->Change, u"sdrUnderline_Change", &frmMainAct::sdrUnderline_Change);
    sldSpeed->MouseUp = [this](int button, int, double, double) {
        Contained(program(), u"sldSpeed_MouseUp", [&] { sldSpeed_MouseUp(button); });
    };
    clrShadeover->OnEvent(MBColorPicker::ColourPicked, [this](forms::EventArguments& args) {
        Contained(program(), u"clrShadeover_ColourEvent3",
                  [&] { clrShadeover_ColourEvent3(args.Value(0).ToLong()); });
    });
    cpFore->OnEvent(MBColorPicker::ColourPicked, [this](forms::EventArguments&) {
        Contained(program(), u"cpFore_ColourEvent3", [&] { cpFore_ColourEvent3(); });
    });
    cpBack->OnEvent(MBColorPicker::ColourPicked, [this](forms::EventArguments&) {
        Contained(program(), u"cpBack_ColourEvent3", [&] { cpBack_ColourEvent3(); });
    });
    for (ColourPicker* picker : {&*cpFore, &*cpBack}) {
        picker->OnEvent(MBColorPicker::KeyUp, TakeKey);
        picker->OnEvent(MBColorPicker::KeyDown, TakeKey);
    }
}

void frmMainAct::rdShadeover_Click() {
    CallToolbar(u"mskUnderlineStatusChange", {com::Variant(rdShadeover->Value())});
}

void frmMainAct::rdMouseUnderline_Click() {
    // The screen mask's button tells the mode: False once this button is chosen.
    CallToolbar(u"mskUnderlineStatusChange", {com::Variant(rdShadeover->Value())});
}

void frmMainAct::sdrOpacity_Change() {
    CallToolbar(u"mskOpacityChange", {com::Variant::I2(SHORT(sdrOpacity->Value()))});
}

void frmMainAct::sdrUnderline_Change() {
    CallToolbar(u"mskUnderlineThicknessChange", {com::Variant::I2(SHORT(sdrUnderline->Value()))});
}

void frmMainAct::clrShadeover_ColourEvent3(std::int32_t colour) {
    CallToolbar(u"mskColourChange", {com::Variant(LONG(colour))});
}

void frmMainAct::sldSpeed_MouseUp(int button) {
    LogAndGoOn(program(), {}, [&] {
        if (button == kLeftButton) {
            IqlVoiceManager* voices = program().state.frmMainAct.m_oVoices.get();
            if (!voices) vb::Raise(vb::kObjectVariableNotSet);
            Check(voices->put_Speed(sldSpeed->Value() * 10));
        }
        // Any button: the reading under way stops.
        recorded::StopAll(program());
    });
}

void frmMainAct::cpFore_ColourEvent3() {
    chktrfont->ForeColor(static_cast<OLE_COLOR>(cpFore->Value()));
    CheckSameColours();
}

void frmMainAct::cpBack_ColourEvent3() {
    chktrfont->BackColor(static_cast<OLE_COLOR>(cpBack->Value()));
    CheckSameColours();
}

void frmMainAct::CheckSameColours() {
    // A warning only: the pick stands, and OK stores it.
    if (cpBack->Value() != cpFore->Value()) return;
    const std::u16string& localised = program().state.modMain.gstrLocColorsMessage;
    ShowMessage(program(), localised.empty() ? std::u16string(kSameColours) : localised);
}

}  // namespace vl::app
