// The options dialog's check boxes that act at once, before OK: they enable the controls that
// depend on them, set the program-wide flags of speech, and register the start-with-Windows entry
// and the alternative keypress. Setting a box's value from code raises its click too, so the
// settings fill and Cancel's reload pass through here and put the effects back.
//
// Some boxes count only a tick (value 1); the others count any non-zero value, so a greyed box
// (value 2) counts as ticked for them.
#include "app/mainform/frmMainAct.h"
#include "app/options/ReaderHover.h"
#include "app/options/SettingsAccess.h"
#include "app/reading/ActiveReader.h"
#include "app/reading/FirefoxReader.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"
#include "interfaces/HtmlctrlIE.h"
#include "interfaces/ReaderWin.h"
#include "platform/forms/caption_box.h"
#include "platform/vb/error.h"

namespace vl::app {
namespace {

using settings::Ticked;

bool NonZero(const forms::CheckBox& box) {
    return box.Value() != forms::CheckBox::kUnchecked;
}

// Each step of the handlers that go on after a failure: the failure is reported and the next
// step runs.
template <class Step>
void GoOn(Program& program, std::u16string_view where, Step&& step) {
    try {
        step();
    } catch (...) {
        LogMessage(program, DescribeError(where, vb::CurrentErrorInfo()));
    }
}

}  // namespace

void KillHover(Program& program) {
    auto& f = program.state.frmMainAct;
    if (f.ReadingInFireFox)
        FirefoxReader(f.htmlctrlFF).killHover();
    else
        HtmlctrlReader(f.HtmlctrlIE).killHover();
}

void frmMainAct::WireSwitches() {
    struct Switch {
        forms::CheckBox& box;
        std::u16string_view where;
        void (frmMainAct::*click)();
    };
    for (const Switch& s :
         {Switch{*chkSpeech, u"chkSpeech_Click", &frmMainAct::chkSpeech_Click},
          Switch{*chkReadBrowse, u"chkReadBrowse_Click", &frmMainAct::chkReadBrowse_Click},
          Switch{*chkIdentify, u"chkIdentify_Click", &frmMainAct::chkIdentify_Click},
          Switch{*chkHotkey, u"chkHotkey_Click", &frmMainAct::chkHotkey_Click},
          Switch{*chkAlwaysStart, u"chkAlwaysStart_Click", &frmMainAct::chkAlwaysStart_Click},
          Switch{*chkAdvanced, u"chkAdvanced_Click", &frmMainAct::chkAdvanced_Click},
          Switch{*chkSelection, u"chkSelection_Click", &frmMainAct::chkSelection_Click},
          Switch{*chkHighlight, u"chkHighlight_Click", &frmMainAct::chkHighlight_Click},
          Switch{*chkTextRead, u"chkTextRead_Click", &frmMainAct::chkTextRead_Click}}) {
        s.box.Click = [this, where = s.where, click = s.click] {
            Contained(program(), where, [&] { (this->*click)(); });
        };
    }
    // The caption boxes hand the focus on to the control they caption; the link text's caption
    // only while the link text can be changed.
    struct HandOver {
        std::u16string_view box;
        std::function<forms::Control*()> target;
    };
    for (HandOver& h : std::vector<HandOver>{
             {u"chkAlt", [this] { return &txtHotKeyAssign(0); }},
             {u"chkBack", [this] { return &*cpBack; }},
             {u"chkFore", [this] { return &*cpFore; }},
             {u"chkHyperlink", [this] { return txtHyper->Enabled() ? &*txtHyper : nullptr; }},
             {u"chkSpeed", [this] { return &*sldSpeed; }},
             {u"chkWindow", [this] { return &*cmbReaderWin; }}}) {
        FindControl(h.box)->GotFocus = [this, target = std::move(h.target)] {
            Contained(program(), u"caption GotFocus", [&] {
                if (forms::Control* to = target(); to && to->CanTakeFocus()) to->SetFocus();
            });
        };
    }
    // The sample of the colours never shows a caret or a selection; no key is taken from it.
    forms::TextBox& sample = *chktrfont;
    const auto hide = [&sample] { forms::HideCaretAndSelection(sample); };
    sample.Click = sample.DblClick = sample.GotFocus = hide;
    sample.KeyDown = sample.KeyUp = [hide](int&, int) { hide(); };
    sample.KeyPress = [hide](int&) { hide(); };
    sample.MouseDown = sample.MouseMove =
        sample.MouseUp = [hide](int, int, double, double) { hide(); };
}

void frmMainAct::chkSpeech_Click() {
    auto& m = program().state.modMain;
    if (Ticked(*chkSpeech)) {
        chkSelection->Enabled(true);
        chkReadBrowse->Enabled(true);
        m.gblnReadOptions = NonZero(*chkReadBrowse);
        m.gblnSpeakSelections = NonZero(*chkSelection);
    } else {
        // The options-and-menus box keeps its state: only the selections box depends on speech.
        chkSelection->Enabled(false);
        m.gblnSpeakSelections = false;
        m.gblnReadOptions = false;
    }
}

void frmMainAct::chkReadBrowse_Click() {
    program().state.modMain.gblnReadOptions = NonZero(*chkReadBrowse);
    if (chkReadBrowse->Value() == forms::CheckBox::kUnchecked) modHook::RestoreCursors(program());
}

void frmMainAct::chkIdentify_Click() {
    const bool on = Ticked(*chkIdentify);
    FindControl(u"chkHyperlink")->Enabled(on);
    txtHyper->Enabled(on);
}

void frmMainAct::chkHotkey_Click() {
    // The combination the hot-key control holds (the box's) is registered at once, or given up.
    // A box that names none ("None" after Escape) registers nothing: the control still holds an
    // earlier key, which the user no longer sees.
    const bool on = Ticked(*chkHotkey);
    FindControl(u"chkAlt")->Enabled(on);
    txtHotKeyAssign(0).Enabled(on);
    HotKey->Enabled(on && HotKeyAssigned());
}

void frmMainAct::chkAlwaysStart_Click() {
    modMain::SetAutoStart(program(), NonZero(*chkAlwaysStart));
}

void frmMainAct::chkAdvanced_Click() {
    const auto show = [this](std::u16string_view name, bool on) { FindControl(name)->Visible(on); };
    if (NonZero(*chkAdvanced)) {
        // The full view: the six tabs with the frames of the selected one.
        tbtab->Visible(true);
        tbtab->Enabled(true);
        tbTabSpeech->Enabled(false);
        tbTabSpeech->Visible(false);
        if (!program().state.modMain.gblnTabCaptionsLocalised)
            for (std::u16string_view name :
                 {u"txtAppearance", u"txtProg", u"txtAbout", u"txtCustom", u"txtMask"})
                show(name, true);
        tbtab_Click();
        return;
    }
    // The simple view: the one-tab strip with the voice and what is read, where they stand.
    tbtab->Visible(false);
    tbtab->Enabled(false);
    tbTabSpeech->Enabled(true);
    tbTabSpeech->Visible(true);
    for (std::u16string_view name : {u"txtAppearance", u"txtProg", u"txtAbout", u"txtCustom"})
        show(name, false);
    for (std::u16string_view name : {u"fraVoices", u"fraSettings"}) {
        show(name, true);
        FindControl(name)->Enabled(true);
    }
    for (std::u16string_view name :
         {u"fraMouse", u"fraColours", u"fraUpdates", u"fraStartup", u"cmdReset", u"fraInteraction",
          u"fraRead", u"cmdProns", u"fraAbout", u"fraTR"}) {
        show(name, false);
        FindControl(name)->Enabled(false);
    }
    show(u"fraMask", false);
    show(u"txtMask", false);
}

void frmMainAct::chkSelection_Click() {
    // Speaking selections leaves reading on to the selection.
    auto& m = program().state.modMain;
    const bool on = Ticked(*chkSelection);
    GoOn(program(), u"chkSelection_Click", [&] { chkContRead->Enabled(!on); });
    if (on) GoOn(program(), u"chkSelection_Click", [&] { m.gblnSelectionMade = true; });
    GoOn(program(), u"chkSelection_Click", [&] { KillHover(program()); });
    if (!on) GoOn(program(), u"chkSelection_Click", [&] { m.gblnSelectionMade = false; });
}

void frmMainAct::chkHighlight_Click() {
    auto& f = program().state.frmMainAct;
    const bool on = Ticked(*chkHighlight);
    // Firefox's reader and a loading form leave the page control alone.
    if (!f.ReadingInFireFox && !f.mblnInFormLoad)
        HtmlctrlIE->PutProperty(HtmlctrlIE::allowBackgroundHover, com::Variant(on));
    cpFore->Enabled(on);
    cpBack->Enabled(on);
    FindControl(u"chkFore")->Enabled(on);
    FindControl(u"chkBack")->Enabled(on);
}

void frmMainAct::chkTextRead_Click() {
    auto& f = program().state.frmMainAct;
    if (Ticked(*chkTextRead)) {
        for (std::u16string_view name : {u"cmbReaderWin", u"cmdTRFont", u"chkWindow"})
            GoOn(program(), u"chkTextRead_Click", [&] { FindControl(name)->Enabled(true); });
        GoOn(program(), u"chkTextRead_Click", [&] {
            if (!f.TRW) f.TRW = CreateObject<IDispatch>(CLSID_clsShowForm);
        });
        return;
    }
    // A greyed box counts as unticked here.
    for (std::u16string_view name : {u"chkWindow", u"cmbReaderWin", u"cmdTRFont"})
        GoOn(program(), u"chkTextRead_Click", [&] { FindControl(name)->Enabled(false); });
    f.TRW.reset();
}

}  // namespace vl::app
