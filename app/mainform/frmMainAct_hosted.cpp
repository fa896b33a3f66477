// The components hosted on the main form by ProgID: a real component answers where one is
// registered, its double otherwise. The form reaches them by dispatch identifier; the rest of the
// program reaches the HTML highlight control through the program's state.
#include "app/mainform/frmMainAct.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/RecordedSteps.h"
#include "interfaces/HtmlctrlIE.h"

namespace vl::app {

void frmMainAct::DesignHostedControls() {
    // None of them shows anything on the form: hidden, they take no pointer moves or clicks
    // from the dialog's controls beneath them.
    auto& html = Add<forms::HostedControl>(u"HtmlctrlIE", {0, 0, 480, 480}, kHtmlctrlProgId,
                                           IID__DHtmlctrlEvents);
    auto& tray = Add<forms::HostedControl>(u"Vl4tray", {0, 0, 480, 480}, kTrayProgId);
    auto& linkscout = Add<forms::HostedControl>(u"Linkscout", {0, 0, 480, 480}, kLinkscoutProgId);
    for (forms::Control* control :
         {static_cast<forms::Control*>(&html), static_cast<forms::Control*>(&tray),
          static_cast<forms::Control*>(&linkscout)})
        control->Visible(false);
    program().state.frmMainAct.HtmlctrlIE = com::ComPtr<IDispatch>(html.Object());
    // Of the control's events, the end of a page's load and a halt of the window being read
    // concern the program; halt and navStart are left alone.
    html.OnEvent(HtmlctrlIE::navComplete, [this](forms::EventArguments&) {
        Contained(program(), u"HtmlctrlIE_navComplete", [&] { RestorePageVoice(); });
    });
    html.OnEvent(HtmlctrlIE::haltSpeech, [this](forms::EventArguments&) {
        Contained(program(), u"HtmlctrlIE_haltSpeech", [&] { recorded::StopAll(program()); });
    });
    WireTrayEvents(tray);
}

}  // namespace vl::app
