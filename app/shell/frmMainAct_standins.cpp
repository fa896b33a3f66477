#include "app/shell/frmMainAct_standins.h"

#include "app/shell/ComCalls.h"
#include "app/shell/Program.h"
#include "app/shell/frmMainAct.h"

namespace vl::app::frmMainActCalls {

void access_StopAll(Program& /*program*/) {}

void SetPlayButtonState(Program& program, bool stopButton) {
    auto& f = program.state.frmMainAct;
    if (!f.VLToolbar) return;
    CallByName(f.VLToolbar.get(), u"SetPlayButtonGraphic", {com::Variant(stopButton)});
    ShowHideMP3Button(program, !f.m_bln_SecureSite);
}

void ShowHideMP3Button(Program& program, bool state) {
    frmMainAct* form = program.mainForm();
    if (state && !(form && form->chkSelection->Value() == forms::CheckBox::kChecked)) return;
    IDispatch* toolbar = program.state.frmMainAct.VLToolbar.get();
    if (!toolbar) vb::Raise(vb::kObjectVariableNotSet);
    std::vector<com::Variant> texts{com::Variant(u"MP3Button"),
                                    com::Variant(state ? u"On" : u"Off")};
    texts.resize(8, com::Variant(u""));
    CallByName(toolbar, u"SetTooltipStrings", std::move(texts));
}

}  // namespace vl::app::frmMainActCalls
