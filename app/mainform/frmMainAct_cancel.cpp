// The options dialog's Cancel (the saved settings back into the controls) and Reset (the shipped
// defaults into the controls, saved only by OK).
#include "app/mainform/frmMainAct.h"
#include "app/options/SettingsAccess.h"
#include "app/options/frmProns.h"
#include "app/shell/App.h"
#include "app/shell/Program.h"
#include "app/shell/RecordedSteps.h"
#include "app/shell/modLocale.h"
#include "interfaces/ReaderWin.h"
#include "platform/desktop/message_box.h"
#include "platform/vb/error.h"
#include "platform/win/files.h"

namespace vl::app {
namespace {

constexpr std::u16string_view kResetQuestion =
    u"Are you sure you wish to reset all your settings to their default values?";

// Each step of Cancel runs whatever the one before it met.
template <class Body>
void Skipping(Body&& body) {
    // An exception ends only the step it was thrown in: if DisarmHover throws, Hide is not
    // reached, but the settings are still reloaded.
    try {
        body();
    } catch (...) {
    }
}

}  // namespace

void frmMainAct::cmdCancel_Click() {
    auto& state = program().state;
    Skipping([&] {
        DisarmHover(state.modMain);
        Hide();
    });
    Skipping([&] {
        mblnReloading = true;
        LoadSettings();
    });
    // Cleared outside the step, so the flag drops even when LoadSettings throws partway.
    mblnReloading = false;
    Skipping([&] {
        if (prons_ && prons_->IsLoaded()) prons_->Unload();
    });
    Skipping([&] {
        // This has to come after LoadSettings, so that the reloaded tick decides and not the
        // cancelled edit. A ticked box keeps a reader that is already held and creates one only
        // when TRW is empty, as it is after cmdTRFont_Click.
        if (!settings::Ticked(*chkTextRead))
            state.frmMainAct.TRW.reset();
        else if (!state.frmMainAct.TRW)
            state.frmMainAct.TRW = CreateObject<IDispatch>(CLSID_clsShowForm);
    });
    Skipping([&] { recorded::StopAll(program()); });
    Skipping([&] { recorded::Pause(program(), 0.5f); });
}

void frmMainAct::cmdReset_Click() {
    auto& state = program().state;
    // The flag stays set while the question is open and through the reload of the defaults.
    state.frmMainAct.blnMakingMP3 = true;
    std::u16string question = modLocale::LocalisedText(program(), u"Message", u"Default");
    // An empty localised text falls back to the English question, so the box is not shown blank.
    if (question.empty()) question = kResetQuestion;
    const int answer =
        desktop::ShowMessageBox(question, desktop::kYesNo | desktop::kExclamation, App::Title);
    if (answer == desktop::kYes) {
        LoadDefaultSettings();
        tbtab->SelectedItem(tbtab->Tabs(1));
    }
    state.frmMainAct.blnMakingMP3 = false;
}

}  // namespace vl::app
