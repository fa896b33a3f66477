// The pop-up notices: the "being updated" notice with its progress timer, the secure-page notice
// and the click that stops the latter from showing again.
#include <memory>

#include "app/mainform/frmMainAct.h"
#include "app/shell/App.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modLocale.h"
#include "app/shell/modMain.h"
#include "interfaces/HtmlctrlIE.h"
#include "interfaces/VLPopups.h"
#include "platform/com/event_connection.h"
#include "platform/com/invoke.h"
#include "platform/com/object.h"
#include "platform/forms/picture_object.h"
#include "platform/vb/file_io.h"
#include "platform/win/files.h"

namespace vl::app {
namespace {

constexpr std::u16string_view kCrLf = u"\r\n";

// The manager's events, handed to the main form while it lives.
class PopupEvents final : public com::Object<com::EventSink<__clsPUMS>> {
public:
    PopupEvents(Program& program, std::weak_ptr<forms::Form> form)
        : program_(program), form_(std::move(form)) {}
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        if (id != DISPID_PopupMessageClicked) return S_OK;
        IDispatch* item = nullptr;
        if (params && params->cArgs == 1) {
            const VARIANT& arg = params->rgvarg[0];
            if (arg.vt == (VT_BYREF | VT_DISPATCH) && arg.ppdispVal) item = *arg.ppdispVal;
            if (arg.vt == VT_DISPATCH) item = arg.pdispVal;
        }
        const auto form = std::static_pointer_cast<frmMainAct>(form_.lock());
        if (!form) return S_OK;
        return ContainedCall(program_, u"mobjPopups_PopupMessageClicked",
                             [&] { form->mobjPopups_PopupMessageClicked(item); });
    }

private:
    Program& program_;
    std::weak_ptr<forms::Form> form_;
};

// The manager goes, and its events with it.
void ReleasePopups(MainFormMembers& f) {
    f.mobjPopupsEvents.Disconnect();
    f.mobjPopups.reset();
}

// `Set object.member = picture`.
void SetByName(IDispatch* object, std::u16string_view member, IDispatch* picture) {
    DISPID id = 0;
    if (FAILED(com::GetDispId(object, member, id))) vb::Raise(vb::kObjectDoesNotSupportMember);
    Check(com::Invoke(object, id, DISPATCH_PROPERTYPUTREF, {com::Variant(picture)}));
}

std::u16string TextOr(const Program& program, std::u16string_view key,
                      std::u16string_view fallback) {
    std::u16string text = modLocale::LocalisedText(program, u"Notify", key);
    return text.empty() ? std::u16string(fallback) : text;
}

// The properties both notices share, in the order the notices take them.
void SetCommonLook(IDispatch* notice, IDispatch* background, IDispatch* logo) {
    LetByName(notice, u"Caption", com::Variant(App::Title));
    SetByName(notice, u"Background", background);
    LetByName(notice, u"ForeColor", com::Variant(LONG{0}));
    SetByName(notice, u"Logo", logo);
    LetByName(notice, u"WavFile", com::Variant(App::Path() + u"\\resources\\sounds\\newemail.wav"));
    LetByName(notice, u"Caption", com::Variant(App::Title));
}

}  // namespace

void frmMainAct::PopupSettings() {
    auto& f = program().state.frmMainAct;
    LogAndGoOn(program(), {}, [&] {
        ReleasePopups(f);
        f.mobjPopups = CreateObject<IDispatch>(CLSID_clsPUMS);
        // A manager without its events still shows notices.
        if (auto events = com::EventConnection::Connect(
                f.mobjPopups.get(), IID___clsPUMS,
                com::Make<PopupEvents>(program(), weak_from_this()).get()))
            f.mobjPopupsEvents = std::move(*events);
        LetByName(f.mobjPopups.get(), u"ScrollDelay", com::Variant(LONG{15}));
        LetByName(f.mobjPopups.get(), u"MovementIndex", com::Variant(LONG{2}));
        LetByName(f.mobjPopups.get(), u"ShowDelay", com::Variant(LONG{2000}));
        CreateUpdatePopup();
    });
}

void frmMainAct::CreateUpdatePopup() {
    auto& f = program().state.frmMainAct;
    LogAndGoOn(program(), {}, [&] {
        f.mobjUpdatePopup = CreateObject<IDispatch>(CLSID_clsPUM);
        IDispatch* notice = f.mobjUpdatePopup.get();
        SetCommonLook(notice, forms::MakePictureObject(imgBack(0).GetPicture()).get(),
                      forms::MakePictureObject(forms::LoadPicture(Icon())).get());
        LetByName(
            notice, u"Message",
            com::Variant(std::u16string(kCrLf) + std::u16string(kCrLf) +
                         TextOr(program(), u"Update1", u"Vocaline is currently") +
                         std::u16string(kCrLf) + TextOr(program(), u"Update2", u"being updated.")));
        LetByName(notice, u"ProgressBar", com::Variant(true));
        LetByName(notice, u"Clickable", com::Variant(true));
    });
}

void frmMainAct::AddPopup() {
    auto& f = program().state.frmMainAct;
    vb::OnErrorGoTo(
        [&] {
            PopupSettings();
            auto notice = CreateObject<IDispatch>(CLSID_clsPUM);
            SetCommonLook(notice.get(), forms::MakePictureObject(imgBack(0).GetPicture()).get(),
                          forms::MakePictureObject(forms::LoadPicture(Icon())).get());
            LetByName(
                notice.get(), u"Message",
                com::Variant(TextOr(program(), u"Secure1", u"You are entering a secure site.") +
                             std::u16string(kCrLf) +
                             TextOr(program(), u"Secure2", u"Vocaline will use a local voice") +
                             std::u16string(kCrLf) + std::u16string(kCrLf) +
                             TextOr(program(), u"Secure3", u"Do not show this again")));
            LetByName(notice.get(), u"ProgressBar", com::Variant(false));
            LetByName(notice.get(), u"Clickable", com::Variant(true));
            if (win::files::Exists(program().state.modMain.gstrDataFolder + u"\\ShowPopup.ini"))
                return;
            if (f.ReadingInFireFox)
                CallByName(f.htmlctrlFF.get(), u"KillHover");
            else
                HtmlctrlIE->Call(::HtmlctrlIE::killHover);
            CallByName(f.mobjPopups.get(), u"Show", {com::Variant(notice.get())});
        },
        [&](const vb::ErrorInfo& error) {
            modMain::ResetHighlight(program());
            LogMessage(program(), error.description);
        });
}

void frmMainAct::mobjPopups_PopupMessageClicked(IDispatch* item) {
    auto& f = program().state.frmMainAct;
    // Only the secure-page notice asks not to be shown again; the update notice is clickable
    // too, and a click on it says nothing about secure pages.
    const bool updateNotice =
        item && f.mobjUpdatePopup && com::SameObject(item, f.mobjUpdatePopup.get());
    const std::u16string marker = program().state.modMain.gstrDataFolder + u"\\ShowPopup.ini";
    if (!updateNotice && program().state.modMain.gblnFallbackVoiceInUse &&
        !win::files::Exists(marker))
        vb::WriteLines(marker, {u"True"});
    ReleasePopups(f);
}

void frmMainAct::tmrWorking_Timer() {
    auto& f = program().state.frmMainAct;
    IDispatch* notice = f.mobjUpdatePopup.get();
    if (!notice) {
        // Nothing to move: the timer would fail on every tick for ever.
        tmrWorking->Enabled(false);
        return;
    }
    try {
        const auto value = [&] { return CallByName(notice, u"Value").ToLong(); };
        if (value() == 100) LetByName(notice, u"Value", com::Variant(LONG{1}));
        LetByName(notice, u"Value", com::Variant(value() + 1));
        if (value() != 100 && CallByName(notice, u"Visible").ToBool()) return;
    } catch (...) {
        return;  // the tick ends quietly; the next one tries again
    }
    tmrWorking->Enabled(false);
    if (f.mblnVoiceFilesChanged) {
        f.mblnRestartPending = true;
        f.blnUnload = true;
    }
}

}  // namespace vl::app
