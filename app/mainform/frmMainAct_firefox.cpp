// The Firefox page reader's events on the main form. A halt (the extension stopped reading, or a
// page starts to load) stops all reading; the start of a navigation also checks the new page as a
// site and offers to download a PDF document that a link leads to. The reader's other events
// (a connection, the end of a navigation) concern nobody here.
#include "app/firefox/FFInterface.h"
#include "app/mainform/frmMainAct.h"
#include "app/mainform/frmMainActCalls.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/RecordedSteps.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain_browser.h"
#include "app/shell/modMain_site.h"
#include "interfaces/PdfWatch.h"
#include "platform/base/text.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/event_connection.h"
#include "platform/com/object.h"
#include "platform/desktop/message_box.h"
#include "platform/vb/com_member.h"
#include "platform/vb/strings.h"

namespace vl::app {
namespace {

// The reader's events, raised on the form's thread while a socket message is handled. Only the
// reader that is htmlctrlFF is heard: one the program has let go of speaks for nobody.
class FirefoxReaderEvents final
    : public com::Object<com::Dispinterface<__FFInterface, FirefoxReaderEvents>> {
public:
    FirefoxReaderEvents(Program& program, std::weak_ptr<forms::Form> form, IDispatch* reader)
        : program_(&program), form_(std::move(form)), reader_(reader) {}
    static const com::DispatchTable& DispatchTable() {
        using M = com::DispatchMembers<FirefoxReaderEvents>;
        static const com::DispatchTable table{
            M::Method(u"Halt", firefox::kEventHalt, &FirefoxReaderEvents::Halt),
            M::Method(u"NavStart", firefox::kEventNavStart, &FirefoxReaderEvents::NavStart)};
        return table;
    }
    HRESULT Halt() {
        if (frmMainAct* form = Target())
            Contained(*program_, u"htmlctrlFF_Halt", [&] { form->htmlctrlFF_Halt(); });
        return S_OK;
    }
    HRESULT NavStart(BSTR url, LONG wnd) {
        if (frmMainAct* form = Target())
            Contained(*program_, u"htmlctrlFF_navStart",
                      [&] { form->htmlctrlFF_navStart(vb::In(url), wnd); });
        return S_OK;
    }

private:
    frmMainAct* Target() {
        if (program_->state.frmMainAct.htmlctrlFF.get() != reader_) return nullptr;
        target_ = std::static_pointer_cast<frmMainAct>(form_.lock());
        return target_ && target_->IsLoaded() ? target_.get() : nullptr;
    }

    Program* program_;  // outlives its main form
    std::weak_ptr<forms::Form> form_;
    IDispatch* reader_;                   // not owned: the reader holds this sink
    std::shared_ptr<frmMainAct> target_;  // kept through the handler
};

}  // namespace

void frmMainAct::ListenToFirefoxReader(IDispatch* reader) {
    // The reader holds the sink for as long as it lives.
    auto events = com::EventConnection::Connect(
        reader, IID___FFInterface,
        com::Make<FirefoxReaderEvents>(program(), weak_from_this(), reader).get());
    if (!events) RaiseFailure(events.error());
    events->KeepForSourceLife();
}

void frmMainAct::htmlctrlFF_Halt() {
    StopAllThenFocusTick();
}

void frmMainAct::htmlctrlFF_navStart(const std::u16string& url, std::int32_t /*wnd*/) {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    LogAndGoOn(program(), {}, [&] {
        CallByName(f.htmlctrlFF.get(), u"ClearText");
        StopAllThenFocusTick();
        f.mstrFirefoxNavigatedURL = url;
        frmMainActCalls::ShowHideBar(program(), modMain::ValidateSite(program(), url, url));
        modHook::RestoreCursors(program());
        RunFocusTick();
        const win::HWND firefox = modMain::IsFirefoxWindow(program(), f.mhwndForeground);
        if (m.gblnWindows8) return;
        if (!f.clsPdfEye) {
            f.clsPdfEye = CreateObject<IDispatch>(CLSID_clsPdfWatch);
            LetByName(f.clsPdfEye.get(), u"AcrobatPath", com::Variant(f.AcrobatPath));
            CallByName(f.clsPdfEye.get(), u"SetText",
                       {com::Variant(f.strings[10]), com::Variant(f.strings[11])});
        }
        if (text::Lower(vb::Right(url, 3)) != u"pdf") return;
        const com::ComPtr<IDispatch> watch = f.clsPdfEye;  // the question lets events run
        CallByName(watch.get(), u"StopFFNav", {com::Variant(static_cast<LONG>(firefox))});
        const int answer = desktop::ShowMessageBox(
            f.strings[10], desktop::kYesNo | desktop::kQuestion, f.strings[11]);
        if (answer == desktop::kYes)
            CallByName(watch.get(), u"LoadPDF", {com::Variant(std::u16string_view(url))});
        else
            CallByName(watch.get(), u"ResumeFFNav");
    });
}

}  // namespace vl::app
