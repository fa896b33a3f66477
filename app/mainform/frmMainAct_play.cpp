// The toolbar's Play button: the selection of the application in front read aloud, or, pressed
// while that reading runs, everything stopped. With it the one operation that stops every
// reading (access_StopAll) and the look of the Play and MP3 buttons.
//
// Play keeps to the page reader of the window last under the pointer: when the window in front is
// neither a browser nor the PDF reader, the selection read is that of the last Internet Explorer
// page the pointer passed over, not a "not supported" message as the look-ups give. The program
// is driven by the pointer: the user points at a page and then clicks the floating toolbar, and
// the focus may meanwhile rest on another window (a tool beside the page, a desktop gadget) or
// not yet have been seen by the focus tick; refusing Play there would refuse the user's own page.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/mainform/frmMainAct.h"
#include "app/mainform/frmMainActCalls.h"
#include "app/reading/ActiveReader.h"
#include "app/reading/FirefoxReader.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/frmVLMessage.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"
#include "app/shell/modMain_browser.h"
#include "interfaces/HtmlctrlIE.h"
#include "interfaces/ReaderWin.h"
#include "platform/base/text.h"
#include "platform/com/invoke.h"
#include "platform/desktop/pointer.h"
#include "platform/forms/form.h"
#include "platform/forms/screen_object.h"
#include "platform/vb/strings.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"

namespace vl::app {
namespace {

// A second Play this soon after the last one waits, so that the speech server's voice has let go
// of the request it is cancelling.
constexpr std::uint32_t kStreamingGapMs = 1000;

enum class FrontKind { Adobe, InternetExplorer, FireFox, NotSupported };

FrontKind Classify(Program& program, win::HWND window) {
    if (modMain::IsPDFWindow(program, window) != 0) return FrontKind::Adobe;
    if (modMain::GetIEServerWindow(program, window) != 0) return FrontKind::InternetExplorer;
    if (modMain::IsFirefoxWindow(program, window) != 0) return FrontKind::FireFox;
    return FrontKind::NotSupported;
}

bool IsStreamingVoice(std::u16string_view voice) {
    return text::Lower(voice).find(u"streaming") != std::u16string::npos;
}

// The dispatch member's value set on the HTML highlight control.
void PutControlProperty(IDispatch* control, HtmlctrlIE::Member member, com::Variant value) {
    Check(com::PutProperty(control, member, std::move(value)));
}

}  // namespace

std::u16string frmMainAct::SpacedSentences(std::u16string_view selection) {
    std::u16string spaced;
    spaced.reserve(selection.size() + selection.size() / 8);
    for (std::size_t i = 0; i < selection.size(); ++i) {
        spaced += selection[i];
        const bool decimalPoint =
            i + 1 < selection.size() && selection[i + 1] >= u'0' && selection[i + 1] <= u'9';
        if (selection[i] == u'.' && !decimalPoint) spaced += u' ';
    }
    return spaced;
}

void frmMainAct::VLToolbar_Play() {
    auto& f = program().state.frmMainAct;
    // A failing page reader, Firefox reader or bus ends this press here: the Play state goes back
    // to "play", so that the next press reads again instead of acting as Stop.
    vb::OnErrorGoTo([&] { PlaySelection(); },
                    [&](const vb::ErrorInfo& error) {
                        f.blnSpeakingSelection = false;
                        vb::ResumeNext next;
                        next([&] { SetPlayButtonState(false); });
                        LogMessage(program(), DescribeError(u"VLToolbar_Play", error));
                    });
}

void frmMainAct::PlaySelection() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    f.mstrLastFirefoxText.clear();
    if (IsStreamingVoice(cmbVoices->Text()) && f.mlngLastPlayTick != 0 &&
        win::TickCount() - f.mlngLastPlayTick < kStreamingGapMs)
        win::Sleep(win::Millis(kStreamingGapMs));
    DisarmHover(m);
    if (FirefoxReadByAccessibility(m)) return;
    if (f.blnSpeakingSelection) return StopPlaying();

    StopAndWakeSpeech();
    const FrontKind kind = Classify(program(), f.mhwndForeground);
    if (kind == FrontKind::Adobe) return PlayInPdfReader();
    TakePlaySelection(kind == FrontKind::FireFox || f.ReadingInFireFox);
    if (m.gstrOfficeText.empty()) return ShowNothingSelected();
    // The selection is a range of the page's text, whatever the hover reader's last pass marked:
    // - a pass over the options dialog marks the program's own texts, and the pointer may have gone
    //   from there straight to the toolbar, whose passes leave the mark; read as the program's own,
    //   the words would highlight nothing and their end would leave the Play state on;
    // - continuous reading notes the code of the unit it took last, and a unit spoken once (the
    //   accessible text under the pointer, never painted) stays noted after hover reading goes
    //   off; noted so, the page would keep the selection's words from being highlighted.
    m.gblnSpeakingOwnText = false;
    m.gintLastTextCode = TextCode::Range;
    f.blnSpeakingSelection = true;
    SetPlayButtonState(true);
    ShowHideMP3Button(false);
    f.mlngLastPlayTick = win::TickCount();
    access_AccessibilityText(u"", m.gstrOfficeText, SelectionStatus(m), 1, TextCode::Range);
}

void frmMainAct::StopPlaying() {
    auto& f = program().state.frmMainAct;
    // Each stop runs access_StopAll and tells the add-ons; the pumps between let a word event
    // or an add-on's answer that was on its way arrive before the next stop.
    StopSpeech();
    win::DoEvents();
    StopSpeech();
    win::DoEvents();
    StopSpeech();
    if (f.ReadingInFireFox) {
        IDispatch* firefox = f.htmlctrlFF.get();
        CallByName(firefox, u"UnHighlightIt");
        LetByName(CallByName(firefox, u"SocketMan").pdispVal, u"ReadyToSpeakFlag",
                  com::Variant(false));
        CallByName(firefox, u"ClearText");
    }
    ShowHideMP3Button(!f.m_bln_SecureSite);
    f.TRW.reset();
    if (chkTextRead->Value() == 1) f.TRW = CreateObject<IDispatch>(CLSID_clsShowForm);
}

void frmMainAct::StopAndWakeSpeech() {
    auto& m = program().state.modMain;
    access_StopAll();
    m.gstrOfficeText.clear();
    if (m.gblnSpeechToggledOff) {
        m.glngLastCtrlState = 0;
        ToggleSpeech();
        modHook::ShowSpeechCursors(program());
    }
    Pause(0.1f);
}

void frmMainAct::PlayInPdfReader() {
    auto& f = program().state.frmMainAct;
    // The PDF reading plug-in speaks its own selection; its "stopped speaking" on the bus ends
    // the Play state.
    if (!f.mobjController2) vb::Raise(vb::kObjectVariableNotSet);
    Check(f.mobjController2->SpeakSelection(static_cast<LONG>(f.mhwndForeground)));
    SetPlayButtonState(true);
    f.blnSpeakingSelection = true;
}

void frmMainAct::TakePlaySelection(bool firefoxPath) {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    if (f.ReadingInFireFox)
        FirefoxReader(f.htmlctrlFF).killHover();
    else
        HtmlctrlReader(f.HtmlctrlIE).killHover();

    if (!firefoxPath) {
        HtmlctrlReader page(f.HtmlctrlIE);
        const win::HWND window = f.hwndLastIEWindow;
        page.startFromHwnd(window);
        page.getSpeechText();
        if (vb::Trim(page.getSelection(window)).empty() && m.gblnOverOfficeDocument) {
            modMain::GetOfficeSelection(program());
        } else {
            // The control builds its unit from the selection from now on.
            PutControlProperty(page.control(), HtmlctrlIE::requireSelectionForBuild,
                               com::Variant(true));
            m.gstrOfficeText = SpacedSentences(vb::Trim(page.getSelection(window)));
            // The selection read is a browser page's, whatever the hover reader last armed its
            // hook over: with the pointer left on the toolbar since hover reading went off, the
            // kind would still name no page, and the words would be spoken as a plain text that
            // the page cannot highlight.
            m.glngSelectionKind = SelectionKind::BrowserPage;
        }
        return;
    }
    IDispatch* firefox = f.htmlctrlFF.get();
    const std::u16string selection =
        chkSelection->Value() == 1
            ? CallByName(firefox, u"GetSelectionPlay").ToString()
            : CallByName(firefox, u"GetSelection",
                         {com::Variant(static_cast<LONG>(f.hwndLastFFWindow))})
                  .ToString();
    if (vb::Trim(selection).empty() && m.gblnOverOfficeDocument)
        modMain::GetOfficeSelection(program());
    else
        m.gstrOfficeText = selection;  // as the extension numbers its words: nothing added
}

void frmMainAct::ShowNothingSelected() {
    auto& f = program().state.frmMainAct;
    program().MessageWindow().ShowText(f.strings[7], f.strings[6]);
}

void frmMainAct::access_StopAll() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    // Stopping must not fail its many callers: a failing step ends it quietly.
    vb::OnErrorGoTo(
        [&] {
            f.blnSpeakingSelection = false;
            SetPlayButtonState(false);
            if (f.m_oSpeech && m.gblnSpeaking) Check(f.m_oSpeech->Stop());
            m.glngReadState = ReadState::Stopped;
            if (f.mblnInFormLoad) return;
            if (f.ReadingInFireFox) {
                CallByName(f.htmlctrlFF.get(), u"ClearText");
                m.gstrLastCode99Text.clear();
            } else {
                HtmlctrlReader(f.HtmlctrlIE).unhighlight();
            }
        },
        [](const vb::ErrorInfo&) {});
}

void frmMainAct::SetPlayButtonState(bool StopButton) {
    frmMainActCalls::SetPlayButtonState(program(), StopButton);
}

void frmMainAct::ShowHideMP3Button(bool State) {
    frmMainActCalls::ShowHideMP3Button(program(), State);
}

void frmMainAct::ShowHidePlayButton(bool /*State*/) {}

bool frmMainAct::SetCursorPosition(win::HWND hWnd, std::int32_t xPos, std::int32_t yPos) {
    return vb::OnErrorGoTo(
        [&] {
            const forms::ScreenObject& screen = forms::Screen();
            const win::POINT client{
                static_cast<int>(std::lround(double(xPos) / screen.TwipsPerPixelX())),
                static_cast<int>(std::lround(double(yPos) / screen.TwipsPerPixelY()))};
            const win::POINT point = win::ClientToScreen(hWnd, client);
            return desktop::SetCursorPos(point.x, point.y);
        },
        [](const vb::ErrorInfo&) { return false; });
}

namespace frmMainActCalls {

void access_StopAll(Program& program) {
    if (frmMainAct* form = program.mainForm()) form->access_StopAll();
}
// The buttons belong to the toolbar, which a bus callback may reach before there is a main form.
void SetPlayButtonState(Program& program, bool stopButton) {
    auto& f = program.state.frmMainAct;
    if (!f.VLToolbar) return;
    CallByName(f.VLToolbar.get(), u"SetPlayButtonGraphic", {com::Variant(stopButton)});
    ShowHideMP3Button(program, !f.m_bln_SecureSite);
}
void ShowHideMP3Button(Program& program, bool state) {
    auto& f = program.state.frmMainAct;
    // Without a toolbar (early in the load) there is no button to change; the button comes on
    // only in speak-selections mode, and never while a Play request is spoken: a handler that
    // pumps messages (hover off, the site check) may have let a Play run inside it, and its own
    // "on" afterwards would offer MP3 saving in the middle of that reading.
    const frmMainAct* form = program.mainForm();
    if (!f.VLToolbar ||
        (state && (!(form && form->chkSelection->Value() == 1) || f.blnSpeakingSelection)))
        return;
    std::vector<com::Variant> texts{com::Variant(u"MP3Button"),
                                    com::Variant(state ? u"On" : u"Off")};
    texts.resize(8, com::Variant(u""));
    CallByName(f.VLToolbar.get(), u"SetTooltipStrings", std::move(texts));
}

}  // namespace frmMainActCalls
}  // namespace vl::app
