// The hover reader's page readers: the unit under the pointer, read once or continuously, through
// the HTML highlight control on Internet Explorer pages and the Firefox reader on Firefox pages.
#include <functional>
#include <string>
#include <utility>

#include "app/mainform/frmMainAct.h"
#include "app/reading/ActiveReader.h"
#include "app/reading/FirefoxReader.h"
#include "app/reading/VLConds.h"
#include "app/shell/ComCalls.h"
#include "app/shell/Program.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain_site.h"
#include "interfaces/HtmlctrlIE.h"
#include "platform/com/invoke.h"
#include "platform/vb/error.h"
#include "platform/vb/trap.h"

namespace vl::app {
namespace {
namespace page_reading {

// The reader's process or its connection ended under the call.
constexpr HRESULT kConnectionTerminated = HRESULT(0x80010006u);

// Decided by the error's number, never by its text: a description is localised and a component
// may word it as it likes. A catastrophic failure (E_UNEXPECTED) lets the readers go in the hover
// step only; continuous reading just ends its step on it.
bool ReaderIsGone(std::int32_t number, bool unexpectedToo) {
    return number == kConnectionTerminated || (unexpectedToo && number == E_UNEXPECTED);
}

// Both reader objects go; the next pass over Firefox makes the bridge again.
void ReleaseReaders(Program& program) {
    program.state.frmMainAct.htmlctrl = nullptr;
    program.state.frmMainAct.htmlctrlFF = nullptr;
}

// Thrown past the rest of a hover step once its reader has gone.
struct ReaderGone {};

// The hover step's trap: an error that says the reader is gone lets the readers go and ends the
// step; any other is skipped and the statement goes on as if its condition held - a check that
// fails takes the branch that leaves the step, an action is simply skipped.
class HoverStepTrap {
public:
    explicit HoverStepTrap(Program& program) : program_(program) {}

    template <class Condition>
    bool operator()(Condition&& condition, bool onError) {
        try {
            return std::forward<Condition>(condition)();
        } catch (...) {
            Skip();
            return onError;
        }
    }
    template <class Action>
    void Do(Action&& action) {
        try {
            std::forward<Action>(action)();
        } catch (...) {
            Skip();
        }
    }

private:
    void Skip() {
        vb::ErrorInfo error = vb::CurrentErrorInfo();
        if (ReaderIsGone(error.number, true)) {
            ReleaseReaders(program_);
            throw ReaderGone{};
        }
        vb::Err().Set(std::move(error));
    }
    Program& program_;
};

void Raise(const std::function<void()>& event) {
    if (event) event();
}

bool ChecksShowIcon(frmMainAct* form) {
    return form && form->chkShowIcon->Value() == 1;
}

// The HTML highlight control hosted on the main form.
HtmlctrlReader PageControl(Program& program) {
    return HtmlctrlReader(program.state.frmMainAct.HtmlctrlIE);
}

void AllowBackgroundHover(Program& program, bool allow) {
    Check(com::PutProperty(program.state.frmMainAct.HtmlctrlIE.get(),
                           HtmlctrlIE::allowBackgroundHover, com::Variant(allow)));
}

// The Firefox bridge has a unit ready to speak (the flag of its socket manager).
bool FirefoxReadyToSpeak(Program& program) {
    const com::Variant bridge = CallByName(program.state.frmMainAct.htmlctrlFF.get(), u"SocketMan");
    if (bridge.vt != VT_DISPATCH) vb::Raise(vb::kObjectRequired);
    return CallByName(bridge.pdispVal, u"ReadyToSpeakFlag").ToBool();
}

// One step of a page reader: the reader control, its program and its main form.
class HoverStep {
public:
    HoverStep(VLConds& access, Program& program, frmMainAct* form)
        : access_(access), program_(program), m_(program.state.modMain), form_(form) {}

    bool FormInUse() const { return (form_ && form_->Visible()) || m_.gblnPronsOpen; }

    // The text of the unit just started, by its text code: spoken-once texts by their plain
    // text (speech is then to stop at the next change of unit), form fields by their text,
    // units and equations by the text with a bookmark before every word. Other codes hand
    // nothing over.
    void HandOver(ActiveReader& reader, std::int16_t words, std::int16_t code,
                  bool highlightFields) {
        std::u16string text;
        switch (code) {
            case TextCode::AltText:
            case TextCode::SpeakOnly:
                text = reader.getText();
                m_.gblnStopAfterLabel = true;
                break;
            case TextCode::FormField:
            case TextCode::ListText:
            case TextCode::DropDownText:
                if (highlightFields && m_.gblnHighlight) reader.highlight();
                text = reader.getText();
                m_.gblnStopAfterLabel = false;
                break;
            case TextCode::Range:
            case TextCode::Equation:
                text = reader.getSpeechText();
                m_.gblnStopAfterLabel = false;
                break;
            default:
                return;
        }
        access_.SpeakIEText(words, code, text);
    }

    // The cursors, and the pages read through accessibility: a screen-read site, or Firefox
    // without its extension. True when the step is done.
    bool ReadThroughAccessibility(win::POINT point) {
        if (ChecksShowIcon(form_)) modHook::ShowSpeechCursors(program_);
        if (modMain::CheckSRSite(program_, m_.glngSiteID) ||
            (m_.gblnFirefoxByAccessibility && m_.gblnOverFirefox && m_.gblnSpeechEnabled)) {
            access_.ReadAccessibleAtPoint(point);
            return true;
        }
        return false;
    }

    // The document window under the pointer, else its browser window, remembered.
    void FindWindows() {
        access_.FindWindowHandles(m_.glngHwndUnderMouse);
        if (m_.glngIEServerHwnd == 0) access_.RememberBrowserWindow(m_.glngHwndUnderMouse);
    }

    // Starts the unit under the pointer once the reader is ready, and hands it over.
    bool StartAndHandOver(HoverStepTrap& trap, ActiveReader& reader, win::POINT point,
                          const std::function<bool()>& ready) {
        if (trap([&] { return !ready(); }, true)) return false;
        if (trap([&] { return !reader.startFromPoint(point.x, point.y); }, true)) return false;
        trap.Do([&] { reader.startSession(); });
        std::int16_t words = 0, code = TextCode::Point;
        trap.Do([&] { words = static_cast<std::int16_t>(reader.getWordCount()); });
        trap.Do([&] { code = reader.getTextType(); });
        trap.Do([&] { HandOver(reader, words, code, false); });
        trap.Do([&] { reader.resetFocusChanged(); });
        return true;
    }

    bool OnceFirefox(win::POINT point) {
        HoverStepTrap trap(program_);
        FirefoxReader reader(program_.state.frmMainAct.htmlctrlFF);
        trap.Do([&] { FindWindows(); });
        trap.Do([&] { reader.contRead(false); });
        if (trap([&] { return !modMain::ValidBrowserURL(program_, access_.BrowserHwnd); }, true))
            return false;
        if (trap([&] { return ReadThroughAccessibility(point); }, false)) return false;
        if (!m_.gblnOverFirefox) return false;
        if (trap([&] { return reader.stopSpeechNow(); }, true)) {
            Raise(access_.StopAll);
            return false;
        }
        return StartAndHandOver(trap, reader, point, [&] { return FirefoxReadyToSpeak(program_); });
    }

    bool OncePage(win::POINT point) {
        HoverStepTrap trap(program_);
        HtmlctrlReader reader = PageControl(program_);
        const bool toggledOff = m_.gblnSpeechToggledOff;
        trap.Do([&] { FindWindows(); });
        trap.Do([&] { reader.contRead(false); });
        trap.Do([&] { AllowBackgroundHover(program_, !toggledOff); });
        const auto rejected = [&] {
            // Both are asked: the check records the site of the page it accepts.
            const bool document = modMain::ValidBrowserURL(program_, m_.glngIEServerHwnd);
            const bool browser = modMain::ValidBrowserURL(program_, access_.BrowserHwnd);
            return !document && !browser;
        };
        if (trap(rejected, true)) return false;
        if (trap([&] { return ReadThroughAccessibility(point); }, false)) return false;
        if (!m_.gblnOverFirefox) {
            if (trap([&] { return reader.areWindowsBusy(); }, true)) return false;  // loading
            if (trap([&] { return !reader.isHoverable(point.x, point.y); }, true)) return false;
        }
        if (m_.gblnSpeechEnabled && !toggledOff) Hover(reader, point);
        if (trap([&] { return reader.stopSpeechNow(); }, true)) {
            Raise(access_.StopAll);  // the pointer has left the unit being read
            return false;
        }
        if (trap([&] { return !reader.hasFocusChanged() && !toggledOff; }, true)) return false;
        StopAfterLabel();
        return StartAndHandOver(trap, reader, point, [&] { return reader.readyToSpeak(); });
    }

    void Continuous(win::HWND window, win::POINT point) {
        auto& f = program_.state.frmMainAct;
        access_.FindWindowHandles(window);
        if (f.ReadingInFireFox) {
            FirefoxReader(f.htmlctrlFF).contRead(true);
            access_.OnceReadIE(point, window);
            return;
        }
        HtmlctrlReader reader = PageControl(program_);
        const bool toggledOff = m_.gblnSpeechToggledOff;
        reader.contRead(true);
        AllowBackgroundHover(program_, !toggledOff);
        if (!modMain::ValidBrowserURL(program_, m_.glngIEServerHwnd)) return;
        if (ChecksShowIcon(form_)) modHook::ShowSpeechCursors(program_);
        m_.gblnScreenReadSite = false;
        if (modMain::CheckSRSite(program_, m_.glngSiteID)) {
            m_.gblnScreenReadSite = true;
            access_.ReadAccessibleAtPoint(point);
            return;
        }
        if (m_.gblnFirefoxByAccessibility && m_.gblnOverFirefox && m_.gblnSpeechEnabled) {
            access_.ReadAccessibleAtPoint(point);
            return;
        }
        if (!m_.gblnOverFirefox) {
            if (reader.areWindowsBusy()) return;
            if (!reader.isHoverable(point.x, point.y)) return;
        }
        if (m_.gblnSpeechEnabled && !toggledOff) Hover(reader, point);
        if (reader.stopSpeechNow()) {
            Raise(access_.StopAll);
            return;
        }
        if (reader.hasFocusChanged() || m_.gblnRestartContRead) {
            Raise(access_.StopAll);
            f.TRW = nullptr;
            m_.gblnRestartContRead = false;
            if (m_.gblnOverFirefox) Raise(access_.StopAll);
            reader.resetFocusChanged();
            StopAfterLabel();
            access_.ContReadUnitIsNew = true;
            m_.gblnUnitReady = true;
        }
        if (m_.glngReadState == ReadState::Speaking)
            return;  // the previous unit is still being spoken
        if ((access_.ContReadUnitIsNew && m_.gblnUnitReady) || m_.gblnHoverWindowChanged) {
            // A unit not yet ready is left for the next pass: handing over now would repeat
            // the unit started before.
            if (!reader.readyToSpeak()) return;
            if (!reader.startFromPoint(point.x, point.y)) return;
            reader.startSession();
            access_.ContReadUnitIsNew = false;
        } else {
            m_.gblnUnitReady = reader.fastForward();  // the unit was spoken: its next sentence
        }
        // Units that the control's settings keep from speech are passed over, one a pass.
        bool skipped = false;
        vb::ResumeNext ignored;
        ignored([&] {
            if (!reader.ignore() || toggledOff) return;
            skipped = true;
            if (reader.canFastForward() && m_.gblnSpeechEnabled) reader.fastForward();
        });
        if (skipped) return;
        const std::int16_t code = reader.getTextType();
        m_.gintLastTextCode = code;
        if (m_.gblnUnitReady)
            HandOver(reader, 0, code, true);
        else
            f.TRW = nullptr;  // the page has no further sentence: the reader window closes
    }

    // The hover step with continuous reading on, over the program's own forms: the unit that
    // has settled under the pointer is read by its plain text. Errors of the reader are
    // skipped.
    void ContinuousHover(ActiveReader& reader, win::POINT point,
                         const std::function<bool()>& ready) {
        vb::ResumeNext next;
        Hover(reader, point);
        bool stop = false;
        next([&] { stop = reader.stopSpeechNow(); });
        if (stop) {
            Raise(access_.StopAll);
            return;
        }
        bool changed = false;
        next([&] { changed = reader.hasFocusChanged(); });
        if (!changed) return;
        next([&] { reader.resetFocusChanged(); });
        bool isReady = false;
        next([&] { isReady = ready(); });
        if (isReady) {
            bool started = false;
            next([&] { started = reader.startFromPoint(point.x, point.y); });
            if (!started) return;
            next([&] { reader.startSession(); });
        }
        next([&] {
            if (m_.gblnHighlight) reader.highlight();
        });
        next([&] { access_.SpeakIEText(0, TextCode::Point, reader.getText()); });
    }

private:
    // Whatever the hover tracking meets, the step goes on.
    static void Hover(ActiveReader& reader, win::POINT point) {
        vb::ResumeNext ignored;
        ignored([&] { reader.hover(point.x, point.y); });
    }

    // After a spoken-once text the next unit stops it; being short, it gets half a second to
    // finish first.
    void StopAfterLabel() {
        if (!m_.gblnStopAfterLabel) return;
        VLConds::WaitSeconds(0.5f);
        Raise(access_.StopAll);
        m_.gblnStopAfterLabel = false;
    }

    VLConds& access_;
    Program& program_;
    ModMainVariables& m_;
    frmMainAct* form_;
};

}  // namespace page_reading
}  // namespace

bool VLConds::OnceReadIE(win::POINT point, win::HWND /*window*/) {
    page_reading::HoverStep step(*this, program_, form_);
    if (step.FormInUse()) return false;
    try {
        return program_.state.frmMainAct.ReadingInFireFox ? step.OnceFirefox(point)
                                                          : step.OncePage(point);
    } catch (const page_reading::ReaderGone&) {
        return false;
    }
}

void VLConds::ContinuousReadIE(win::HWND window, win::HWND /*topWindow*/, win::POINT point) {
    page_reading::HoverStep step(*this, program_, form_);
    if (step.FormInUse()) return;
    try {
        step.Continuous(window, point);
    } catch (...) {
        // The step ends at any error; a reader whose connection ended goes.
        if (page_reading::ReaderIsGone(vb::CurrentErrorInfo().number, false))
            page_reading::ReleaseReaders(program_);
    }
}

void VLConds::ContinuousHoverIE(win::HWND /*window*/, win::HWND /*topWindow*/, win::POINT point) {
    auto& f = program_.state.frmMainAct;
    page_reading::HoverStep step(*this, program_, form_);
    if (f.ReadingInFireFox) {
        FirefoxReader reader(f.htmlctrlFF);
        reader.contRead(true);
        step.ContinuousHover(reader, point,
                             [&] { return page_reading::FirefoxReadyToSpeak(program_); });
        return;
    }
    HtmlctrlReader reader = page_reading::PageControl(program_);
    reader.contRead(true);
    vb::ResumeNext()([&] { page_reading::AllowBackgroundHover(program_, true); });
    step.ContinuousHover(reader, point, [&] { return reader.readyToSpeak(); });
}

}  // namespace vl::app
