// The options dialog's check boxes that act at once, before OK: they enable the controls that
// depend on them, set the program-wide flags of speech, and register the start-with-Windows entry
// and the alternative keypress. Setting a box's value from code raises its click too, so the
// settings fill and Cancel's reload pass through here and put the effects back.
//
// Some boxes count only a tick (value 1); the others count any non-zero value, so a greyed box
// (value 2) counts as ticked for them.
#include "app/options/SettingsAccess.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/frmMainAct.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"

namespace vl::app {
namespace {

using settings::Ticked;

bool NonZero(const forms::CheckBox& box) {
    return box.Value() != forms::CheckBox::kUnchecked;
}

}  // namespace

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
          Switch{*chkAlwaysStart, u"chkAlwaysStart_Click", &frmMainAct::chkAlwaysStart_Click}}) {
        s.box.Click = [this, where = s.where, click = s.click] {
            Contained(program(), where, [&] { (this->*click)(); });
        };
    }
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
    // Whatever combination the key control holds is registered, whatever the box shows.
    const bool on = Ticked(*chkHotkey);
    FindControl(u"chkAlt")->Enabled(on);
    txtHotKeyAssign(0).Enabled(on);
    HotKey->Enabled(on);
}

void frmMainAct::chkAlwaysStart_Click() {
    modMain::SetAutoStart(program(), NonZero(*chkAlwaysStart));
}

}  // namespace vl::app
