// The toolbar's MP3 button: the user's selection, or on request the whole page, goes through the
// speech pipeline with the status "save as MP3", spoken by a voice that can save. In the PDF
// reader the reading plug-in saves its own selection, asked over the settings bus. The PDF
// monitor's PDFNav event drives the same busy flag while it fetches a document.
//
// Choices made here:
//   - blnMakingMP3 is held by a scope guard from the moment the command takes it, and the
//     command is a boundary of its own: an error that its steps let through is logged, and
//     neither leaves the flag set (which would hold the hover reader, the tray icon and MP3 still
//     until the next PDFNav) nor leaves the MP3 voice in place of the page voice.
//   - The page voice comes back as soon as the request has been handed to the speech service.
//     The speech-server engine saves inside its Speak: the call returns only once the MP3 is
//     written (its -4 has then been raised) or has failed, and while it waits it runs this
//     thread's messages. So the saving engine is still the current one for everything that
//     runs meanwhile (a Stop reaches it, its -5 and -4 reach m_oSpeechMan_OnSpeech), and
//     switching voices afterwards cannot cut the save short or lose its -4 (a switch of engine
//     takes the event sink from the engine it leaves).
//   - The page voice saved by the switch to the MP3 voice is the one restored, even when a save
//     that the server fails has run the voice fallback in between.
//   - Once the PDF branch is taken, its marker is the answer even when a step fails, so the
//     command never goes on to offer the PDF window's "page"; the page voice is restored on
//     every way out of that branch.
//   - A text cut to the limit never ends in half of a surrogate pair, and an Office document's
//     selection is read afresh, so that a text an earlier request left behind is never saved.
#include "app/mainform/frmMainAct.h"
#include "app/reading/ActiveReader.h"
#include "app/reading/FirefoxReader.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/RecordedSteps.h"
#include "app/shell/frmVLMessage.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"
#include "app/shell/modMain_browser.h"
#include "interfaces/PdfWatch.h"
#include "platform/base/text.h"
#include "platform/com/event_connection.h"
#include "platform/com/object.h"
#include "platform/desktop/message_box.h"
#include "platform/forms/hosted_control.h"
#include "platform/vb/strings.h"

namespace vl::app {
namespace {

bool IsMp3CutHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// The text as it may be saved: unchanged within the limit; beyond it, the user is asked whether
// to save its first `limit` characters (Yes) or nothing (No).
std::u16string WithinSizeLimit(std::u16string text, std::int32_t limit,
                               const std::array<std::u16string, 22>& texts) {
    if (text.size() <= static_cast<std::size_t>(limit)) return text;
    const int answer =
        desktop::ShowMessageBox(texts[20], desktop::kYesNo | desktop::kQuestion, texts[21]);
    if (answer != desktop::kYes) return u"";
    std::size_t keep = static_cast<std::size_t>(limit);
    if (keep > 0 && IsMp3CutHighSurrogate(text[keep - 1])) --keep;
    text.resize(keep);
    return text;
}

// The PDF monitor's PDFNav, handed to the main form while the form lives. The monitor holds the
// only reference, so the sink goes with the monitor.
class PdfEyeEvents final : public com::Object<com::EventSink<__clsPdfWatch>> {
public:
    PdfEyeEvents(Program& program, std::weak_ptr<forms::Form> form)
        : program_(program), form_(std::move(form)) {}
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        const auto form = std::static_pointer_cast<frmMainAct>(form_.lock());
        if (id != DISPID_clsPdfWatch_PDFNav || !form || !params) return S_OK;
        forms::EventArguments args(params);
        const std::u16string url = args.size() > 0 ? args.Value(0).ToString() : u"";
        return ContainedCall(program_, u"clsPdfEye_PDFNav", [&] { form->clsPdfEye_PDFNav(url); });
    }

private:
    Program& program_;
    std::weak_ptr<forms::Form> form_;
};

void ShowNothingToSaveBox(const MainFormMembers& f) {
    desktop::ShowMessageBox(f.strings[1], desktop::kOkOnly | desktop::kInformation, f.strings[2]);
}

}  // namespace

void frmMainAct::VLToolbar_MP3() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    if (f.blnMakingMP3) return;
    Contained(program(), u"VLToolbar_MP3", [&] {
        DisarmHover(m);
        if (FirefoxReadByAccessibility(m)) return;
        StopAllThenFocusTick();
        if (m.gblnSpeechToggledOff) {
            m.glngLastCtrlState = 0;
            ToggleSpeech();
            modHook::ShowSpeechCursors(program());
        }

        const ScopedFlag making(f.blnMakingMP3);
        std::u16string text;
        const std::u16string office = modMain::GetOfficeDocumentType(program());
        if (office == u"Excel" || office == u"Word") {
            // What an earlier request left there is not this document's selection (in the
            // selection mode the text is the page's, which the selection hook keeps current).
            if (m.glngSelectionKind != SelectionKind::BrowserPage) m.gstrOfficeText.clear();
            modMain::GetOfficeSelection(program());
            text = m.gstrOfficeText;
            if (text.empty()) {
                ShowNothingToSaveBox(f);
                return;
            }
        }
        if (text.empty()) {
            text = GetSelectionMP3();
            if (text == kPdfSavesMarker || text == kPdfRefusedMarker) return;
        }
        const bool wholePage = f.gblnWholePageMP3.ToBool();
        if (text.empty()) {
            if (!m.gblnOverFirefox && m.gblnWindows8) {
                // The whole page is not offered there.
                if (wholePage) ShowNothingToSaveBox(f);
                return;
            }
            if (wholePage) {
                if (desktop::ShowMessageBox(f.strings[3], desktop::kYesNo | desktop::kQuestion,
                                            f.strings[4]) != desktop::kYes)
                    return;
                text = GetWholeHTMLDoc();
                if (text.empty()) return;
            }
        }
        text = WithinSizeLimit(std::move(text), GetMP3SizeLimit(), f.strings);
        if (text.empty()) return;

        std::int32_t pageVoice = 0;
        const ScopeExit restore([&] {
            // A save the server fails brings the voice fallback, which keeps the MP3 voice as
            // the one to come back to: the page voice is the one that must.
            if (pageVoice != 0) m.glngVoiceBeforeFallback = pageVoice;
            Contained(program(), u"RestorePageVoice", [&] { RestorePageVoice(); });
        });
        if (SwitchVoiceForMP3()) {
            pageVoice = m.glngVoiceBeforeFallback;
            access_AccessibilityText(u"", text, SpeakingStatus::SaveMp3, 1, TextCode::Range);
        }
    });
}

std::u16string frmMainAct::GetSelectionMP3() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    const win::HWND front = f.mhwndForeground;
    std::u16string result;
    LogAndGoOn(program(), u"GetSelectionMP3 ", [&] {
        if (modMain::IsPDFWindow(program(), front) != 0) {
            if (IsDictShowing() || ISTransShowing()) {
                result = kPdfRefusedMarker;
                return;
            }
            result = kPdfSavesMarker;
            const ScopeExit restore(
                [&] { Contained(program(), u"RestorePageVoice", [&] { RestorePageVoice(); }); });
            SwitchVoiceForMP3();
            Pause(0.5f);
            // The plug-in learns the MP3 voice; the broadcast's controller becomes
            // mobjController2.
            SendSettingsToPDF();
            Pause(0.5f);
            if (!f.mobjController2) vb::Raise(vb::kObjectVariableNotSet);
            Check(f.mobjController2->SaveToMp3());
            RestorePageVoice();
            Pause(0.5f);
            SendSettingsToPDF();
            return;
        }

        // The HTML highlight control reads a document window: the one of the browser in
        // front. The Firefox reader takes the browser's own window.
        const win::HWND document = modMain::GetIEServerWindow(program(), front);
        const bool ie = document != 0;
        const bool firefox = !ie && modMain::IsFirefoxWindow(program(), front) != 0;
        if (!ie && !firefox) {
            const std::u16string kind = modHook::GetWindowClass(program(), front);
            if (kind != u"Shell_TrayWnd" && !kind.empty())
                program().MessageWindow().ShowText(f.strings[9], f.strings[8]);
            return;
        }
        const auto pageSelection = [&](ActiveReader& page, win::HWND window, bool start) {
            if (start) {
                page.startFromHwnd(window);
                page.getSpeechText();
            }
            return vb::Trim(page.getSelection(window));
        };
        HtmlctrlReader html(f.HtmlctrlIE);
        FirefoxReader firefoxPage(f.htmlctrlFF);
        std::u16string r;
        if (firefox) {
            if (m.gblnFirefoxByAccessibility) return;
            r = pageSelection(firefoxPage, front, false);
        } else {
            r = pageSelection(html, document, true);
        }
        if (r.empty()) {
            m.gstrOfficeText.clear();
            modMain::GetOfficeSelection(program());
            r = m.gstrOfficeText;
        }
        if (r.empty()) {
            if (f.ReadingInFireFox) {
                if (m.gblnFirefoxByAccessibility) return;
                r = pageSelection(firefoxPage, front, true);
            } else {
                r = pageSelection(html, ie ? document : front, true);
            }
        }
        if (!r.empty()) {
            result = r;
            return;
        }
        // When the whole page will be offered instead, the message stays hidden.
        program().MessageWindow().ShowText(f.strings[7], f.strings[6],
                                           !f.gblnWholePageMP3.ToBool());
    });
    return result;
}

std::u16string frmMainAct::GetWholeHTMLDoc() {
    auto& f = program().state.frmMainAct;
    return LogAndGoOn(program(), u"GetWholeHTMLDoc ", [&] {
        if (program().state.modMain.gblnOverFirefox)
            return CallByName(f.htmlctrlFF.get(), u"GetPageAsText").ToString();
        if (!f.clsPdfEye) vb::Raise(vb::kObjectVariableNotSet);
        LONG window = static_cast<LONG>(f.mhwndForeground);
        return CallByName(f.clsPdfEye.get(), u"GetBodyText", {com::Variant::ByRef(VT_I4, &window)})
            .ToString();
    });
}

void frmMainAct::ListenToPdfEye() {
    IDispatch* monitor = program().state.frmMainAct.clsPdfEye.get();
    if (!monitor) return;
    // A monitor without its events still watches; it holds the sink for as long as it lives.
    if (auto events = com::EventConnection::Connect(
            monitor, IID___clsPdfWatch, com::Make<PdfEyeEvents>(program(), weak_from_this()).get()))
        events->KeepForSourceLife();
}

void frmMainAct::clsPdfEye_PDFNav(std::u16string_view URL) {
    auto& f = program().state.frmMainAct;
    const auto items = vb::Split(URL, u",");
    f.blnMakingMP3 = !items.empty() && items[0] == u"On";
    const bool named = items.size() > 1 && !items[1].empty() && items[1] != u"No";
    f.PDFInternalName = named ? items[1] : std::u16string(kNoPdfTitle);
}

}  // namespace vl::app
