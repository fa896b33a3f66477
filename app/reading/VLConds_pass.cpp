// The hover reader's pass: the kind of window under the pointer decides whether a page reader,
// the accessibility reader or the selection mode takes it, whether the speech under way stops,
// or whether nothing happens at all.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "app/mainform/frmMainAct.h"
#include "app/options/frmProns.h"
#include "app/reading/ActiveReader.h"
#include "app/reading/FirefoxReader.h"
#include "app/reading/VLConds.h"
#include "app/shell/ComCalls.h"
#include "app/shell/FirefoxBridge.h"
#include "app/shell/Program.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"
#include "app/shell/modMain_browser.h"
#include "app/shell/modMain_site.h"
#include "platform/forms/control_kind.h"
#include "platform/vb/trap.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_walk.h"

namespace vl::app {
namespace {

// The match is exact, case included, and covers the whole name: a class that merely begins like a
// listed one is not found.
bool OneOf(std::u16string_view value, const auto& list) {
    return std::ranges::find(list, value) != std::ranges::end(list);
}

// The browser's own bars: nothing is read over them inside an "IEFrame".
constexpr std::array<std::u16string_view, 13> kBrowserChrome{u"ToolbarWindow32",
                                                             u"ReBarWindow32",
                                                             u"InternetToolbarHost",
                                                             u"FavBandClass",
                                                             u"Address Band Root",
                                                             u"msctls_statusbar32",
                                                             u"BrowserFrameGripperClass",
                                                             u"LinksBandClass",
                                                             u"Edit",
                                                             u"IEFrame",
                                                             u"CommandBarClass",
                                                             u"ComboBox",
                                                             u"DirectUIHWND"};

// The list holds frames and the document window inside them, so one test serves both for the
// window under the pointer and for its top-level window.
constexpr std::array<std::u16string_view, 5> kExplorerClasses{
    u"IEFrame", u"BrowserFrameClass", u"CabinetWClass", u"ExploreWClass", modMain::kIEServerClass};

bool IsExplorerClass(std::u16string_view windowClass) {
    return OneOf(windowClass, kExplorerClasses);
}

// The second class is also that of the program's own combo box lists, so the name alone does not
// tell whose list it is. ReadOtherPage therefore asks FormVisible as well before it treats the
// list as part of a page.
bool IsPageDropDown(std::u16string_view windowClass) {
    return windowClass == u"Internet Explorer_TridentCmboBx" ||
           windowClass == forms::kComboListClass;
}

bool IsFirefoxClass(std::u16string_view windowClass) {
    return OneOf(windowClass, modHook::kFirefoxClasses);
}

// The program's own windows, by the classes the forms toolkit gives its forms and controls.
bool IsOwnWindowClass(std::u16string_view windowClass) {
    using forms::ControlKind;
    constexpr std::array kOwnControls{ControlKind::CommandButton, ControlKind::CheckBox,
                                      ControlKind::Frame,         ControlKind::ListBox,
                                      ControlKind::TextBox,       ControlKind::OptionButton,
                                      ControlKind::PictureBox,    ControlKind::ComboBox,
                                      ControlKind::TabStrip,      ControlKind::Slider};
    // Forms and dropped-down lists have classes of their own outside the control table, so they
    // are compared separately.
    if (windowClass == forms::kFormClass || windowClass == forms::kComboListClass) return true;
    return std::ranges::any_of(kOwnControls, [&](ControlKind kind) {
        return forms::InfoOf(kind).windowClass == windowClass;
    });
}

// The reader of the active browser's page: the Firefox reader, or the highlight control.
std::unique_ptr<ActiveReader> ActivePageReader(const ProgramState& s, bool firefox) {
    // Each call makes a new wrapper around the object the program state holds at that moment.
    // Callers use it for one step and do not keep it, since the bridge may be replaced between
    // passes.
    if (firefox) return std::make_unique<FirefoxReader>(s.frmMainAct.htmlctrlFF);
    return std::make_unique<HtmlctrlReader>(s.frmMainAct.HtmlctrlIE);
}

// The bridge's probe failed because its connection was cut: the reader is gone with it.
constexpr std::int32_t kConnectionTerminated = static_cast<std::int32_t>(0x80010006u);

}  // namespace

// Takes a pointer to the form's member, so that one null test covers whichever box is asked for.
// Without a form the answer is 0, which callers comparing with 1 treat as a box that is off.
int VLConds::BoxValue(forms::Ref<forms::CheckBox> frmMainAct::*box) const {
    return form_ ? (form_->*box)->Value() : 0;
}

bool VLConds::FormVisible() const {
    return form_ && form_->Visible();
}

// Gives 0 without a form, so a caller that must not match a null window has to test for 0 first.
win::HWND VLConds::FormWindow() const {
    return form_ ? form_->hWnd() : 0;
}

// Runs one pass in stages: describe the window, leave it to others, note a change of window, try
// the window classes, then the page readers. Any stage may end the pass, and an early return
// leaves gblnLastPassRead as the pass found it.
void VLConds::ProcessWindowText(win::POINT point) {
    ProgramState& s = program_.state;
    auto& m = s.modMain;
    auto& f = s.frmMainAct;
    try {
        // Tested before anything is recorded, so the window and class under the pointer keep their
        // earlier values while a selection is spoken or an MP3 is made.
        if (f.blnSpeakingSelection || f.blnMakingMP3) return;
        PassWindow pass;
        pass.point = point;
        pass.window = win::WindowFromPoint(point);
        // Shared at once because later steps read it from here instead of taking a parameter:
        // EnterSelectionMode checks its URL, and the page readers look for the browser window from
        // it.
        m.glngHwndUnderMouse = pass.window;
        pass.top = modHook::GetTopLevelWindow(pass.window);
        pass.windowClass = modHook::GetWindowClass(program_, pass.window);
        // Returning before NoteChangeOfWindow means that crossing the icons neither stops speech
        // nor replaces the last hovered window.
        if (pass.windowClass == u"SysListView32") return;  // desktop icons
        pass.topClass = modHook::GetWindowClass(program_, pass.top);
        m.gstrClassUnderMouse = pass.windowClass;
        pass.title = modMain::GetWindowTitle(pass.top);

        if (LeftToOthers(pass)) return;
        // Has to run before any reader: it sets gblnHoverWindowChanged, by which continuous
        // reading decides to start a unit under the pointer instead of going on to the next
        // sentence.
        if (!NoteChangeOfWindow(pass)) return;
        // A Firefox page is tried whatever the class step answered, short of PassEnds; any other
        // page only when the class was left unhandled. For example, "_WwG" inside an "IEFrame"
        // gives Read, skips both page readers and sets gblnLastPassRead to true.
        ClassOutcome outcome = ReadByWindowClass(pass);
        if (outcome == ClassOutcome::PassEnds) return;
        if (m.gblnFirefoxSupported &&
            (pass.topClass == u"MozillaWindowClass" || pass.topClass == u"NS_AE_WindowClass"))
            outcome = ReadFirefoxPage(pass, outcome);
        else if (outcome == ClassOutcome::Unhandled)
            outcome = ReadOtherPage(pass);
        // PassEnds must skip the assignment below, because EnterSelectionMode has already set the
        // mark itself.
        if (outcome == ClassOutcome::PassEnds) return;
        m.gblnLastPassRead = outcome == ClassOutcome::Read;
    } catch (...) {
        // A failed pass counts as a change of window and stops what was under way.
        m.gblnRetrieving = false;
        m.gblnHoverWindowChanged = true;
        modMain::StopAll(program_);
    }
}

// True ends the pass. It is more than a test: once the first exclusions are passed it records the
// last browser windows, clears gblnSpeakingOwnText and may remove the mouse hook, so the order of
// its checks matters.
bool VLConds::LeftToOthers(const PassWindow& pass) {
    ProgramState& s = program_.state;
    auto& m = s.modMain;
    auto& f = s.frmMainAct;
    // While the translator shows, only its windows and the menus and dialogs over it are read,
    // and only when the program's own texts are to be read.
    if (form_ && form_->ISTransShowing()) {
        // The title must equal the translator's name followed by exactly four spaces. Classes
        // beginning with '#' include "#32768" for menus and "#32770" for dialog boxes.
        if (m.gblnReadOptions &&
            (pass.title == f.TranslatorWindowTitle + u"    " || pass.topClass.starts_with(u'#')) &&
            pass.windowClass != modMain::kIEServerClass)
            ReadAccessibleAtPoint(pass.point);
        // Ends the pass whether or not anything was read, so a page behind the translator stays
        // silent.
        return true;
    }
    // The PDF peer reads its own window.
    if (!f.PDFInternalName.empty() && pass.title.find(f.PDFInternalName) != std::u16string::npos)
        return true;
    // Both classes must match: an "Edit" inside a "CabinetWClass" window goes on to the readers.
    // As this comes before the change of window is noted, speech continues while the pointer
    // crosses the bars.
    if (pass.topClass == u"IEFrame" && OneOf(pass.windowClass, kBrowserChrome)) return true;
    if (pass.title == u"Vocaline 6 Toolbar") return true;

    if (pass.windowClass == modMain::kIEServerClass) f.hwndLastIEWindow = pass.window;
    if (pass.windowClass == u"MozillaWindowClass") f.hwndLastFFWindow = pass.window;
    // Cleared on each pass that gets this far; ReadOwnDialog sets it again when the pointer is
    // over the program's own dialog.
    m.gblnSpeakingOwnText = false;
    const win::HWND mainWindow = FormWindow();
    // The test for 0 keeps a missing form from matching a window without a top-level parent.
    if (mainWindow != 0 && pass.top == mainWindow && m.gblnTestSpeech) return true;
    // The hook stays off for as long as the menu shows, since ArmOfficeSelection and
    // EnterSelectionMode both refuse to install it while this flag is set.
    if (m.gblnMenuShowing) {
        modMain::RemoveMouseHook(program_);
        m.glngReadState = ReadState::Stopped;
        return true;
    }
    return false;
}

// False ends the pass. Over the same window only the flag is cleared, so gblnHoverWindowChanged
// holds for the first pass over a window and not for those that follow.
bool VLConds::NoteChangeOfWindow(const PassWindow& pass) {
    ProgramState& s = program_.state;
    auto& m = s.modMain;
    if (pass.window == m.glngLastHoverHwnd) {
        m.gblnHoverWindowChanged = false;
        return true;
    }
    const bool ownTextBox =
        pass.windowClass == forms::InfoOf(forms::ControlKind::TextBox).windowClass;
    // This return leaves glngLastHoverHwnd alone and stops nothing. Going from a page to such a
    // window and back therefore counts as no change, and the speech and unit of the page survive.
    if (pass.windowClass == forms::kFormClass ||
        (ownTextBox && !FormVisible() && !m.gblnPronsOpen)) {
        modHook::RestoreCursors(program_);
        return false;
    }
    // The hook outlives a change of window only while glngDictHwnd is set.
    if (m.glngDictHwnd == 0) modMain::RemoveMouseHook(program_);
    // This is the object's own callback, not modMain::StopAll, and it may be unset.
    if (StopAll) StopAll();
    m.glngLastHoverHwnd = pass.window;
    // Must come before the page readers change ReadingInFireFox: the flag still tells which
    // browser the pointer came from, so the reader that gets reset is the one that was hovering.
    ForgetBrowserHover();
    s.frmMainAct.TRW = nullptr;  // closes the text reader window
    modHook::RestoreCursors(program_);
    m.gblnHoverWindowChanged = true;
    m.gstrLastURL.clear();
    return true;
}

// The first entry that matches decides alone, even when it answers Unhandled; later entries are
// then not tried. Unhandled passes the window on to the page readers.
VLConds::ClassOutcome VLConds::ReadByWindowClass(const PassWindow& pass) {
    using Outcome = ClassOutcome;
    constexpr int kChecked = 1;
    // The window classes in the order they are tried, each with what the pass does over it; a
    // class that none names stops the speech under way, except a page's list box.
    struct ClassReader {
        // Lambdas without captures convert to plain function pointers, which lets the table be
        // constexpr; for that reason the object comes in as self.
        bool (*matches)(std::u16string_view windowClass);
        Outcome (*read)(VLConds& self, const PassWindow& pass);
    };
    static constexpr ClassReader kReaders[] = {
        {IsOwnWindowClass,
         [](VLConds& self, const PassWindow& pass) {
             auto& m = self.program_.state.modMain;
             const win::HWND mainWindow = self.FormWindow();
             // A combo list with the form hidden and no editor or message open fails this test and
             // goes on as Unhandled. ReadOtherPage then takes the list's own class as the class to
             // read, so a page's list is not mistaken for a dialog's.
             const bool dialogInUse =
                 pass.top == mainWindow || pass.window == mainWindow || m.gblnPronsOpen ||
                 m.gblnMessageShown ||
                 (pass.windowClass == forms::kComboListClass && self.FormVisible());
             if (!dialogInUse) {
                 m.glngReadState = ReadState::OwnWindowNotRead;
                 m.gblnSpeakingOwnText = false;
                 return Outcome::Unhandled;
             }
             self.ReadOwnDialog(pass.point);
             return Outcome::Read;
         }},
        {[](std::u16string_view c) { return c == u"MacromediaFlashPlayerActiveX"; },
         [](VLConds& self, const PassWindow& pass) {
             // Flash under any other top-level window is left to the page readers.
             if (pass.topClass != u"IEFrame") return Outcome::Unhandled;
             self.ReadFlashInIE(pass.point, pass.window);
             return Outcome::Read;
         }},
        {[](std::u16string_view c) { return c == u"AVL_AVView" || c == u"Static"; },
         [](VLConds& self, const PassWindow& pass) {
             self.WakePdfPeer(pass.window);
             return Outcome::PassEnds;
         }},
        {[](std::u16string_view c) { return c == u"#32768"; },  // a menu
         [](VLConds& self, const PassWindow&) {
             modMain::StopAll(self.program_);
             return Outcome::PassEnds;
         }},
        {[](std::u16string_view c) { return c == u"#32770"; },  // a dialog box: then the pages
         [](VLConds& self, const PassWindow&) {
             modMain::StopAll(self.program_);
             return Outcome::Unhandled;
         }},
        {[](std::u16string_view c) { return IsExplorerClass(c) || c == u"MozillaWindowClass"; },
         [](VLConds& self, const PassWindow&) {
             // Only ever switches continuous reading on. The answer stays Unhandled because the
             // page readers, which run next, are the ones that act on the flag.
             if (self.BoxValue(&frmMainAct::chkContRead) == kChecked)
                 self.program_.state.modMain.gblnContRead = true;
             return Outcome::Unhandled;
         }},
        {[](std::u16string_view c) { return c == u"Internet Explorer_TridentCmboBx"; },
         [](VLConds& self, const PassWindow&) {
             // While the form is visible the list does not switch continuous reading on.
             if (self.BoxValue(&frmMainAct::chkContRead) == kChecked && !self.FormVisible())
                 self.program_.state.modMain.gblnContRead = true;
             return Outcome::Unhandled;
         }},
        {[](std::u16string_view c) { return c == u"_WwG"; },
         [](VLConds& self, const PassWindow& pass) {
             // Only a document embedded in a browser or Explorer frame qualifies; in any other
             // top-level window this class is left unhandled.
             if (!IsExplorerClass(pass.topClass)) return Outcome::Unhandled;
             self.ArmOfficeSelection();
             return Outcome::Read;
         }},
        {[](std::u16string_view c) { return c == u"Internet Explorer_TridentLstBox"; },
         [](VLConds&, const PassWindow&) { return Outcome::Unhandled; }},
    };
    for (const ClassReader& reader : kReaders)
        if (reader.matches(pass.windowClass)) return reader.read(*this, pass);
    // Speech stops, yet the page readers still get their turn: an unlisted class inside a
    // "CabinetWClass" window is next judged by that top-level class.
    modMain::StopAll(program_);
    return Outcome::Unhandled;
}

// Tries continuous reading, then selection mode, then a single highlighted read, and last plain
// accessibility. The class step's answer is handed back only on that last path.
VLConds::ClassOutcome VLConds::ReadFirefoxPage(const PassWindow& pass, ClassOutcome byClass) {
    ProgramState& s = program_.state;
    auto& m = s.modMain;
    // A window of a foreign class inside a Firefox frame ends the pass with speech stopped.
    if (!IsFirefoxClass(pass.windowClass)) {
        modMain::StopAll(program_);
        return ClassOutcome::PassEnds;
    }
    m.gblnOverFirefox = true;
    // The repair comes first because ReadingInFireFox sends OnceReadIE and ContinuousReadIE to the
    // bridge object. When Firefox is read through accessibility neither is needed.
    if (!m.gblnFirefoxByAccessibility) {
        RepairFirefoxBridge();
        s.frmMainAct.ReadingInFireFox = true;
    }
    // Continuous reading follows the voice's word events, which Firefox needs.
    if (ValidBrowserType(pass.topClass) && m.gblnContRead && m.gblnSpeechEnabled &&
        m.gblnVoiceSupportsEvents) {
        ContinuousReadIE(pass.window, pass.top, pass.point);
        return ClassOutcome::Read;
    }
    if (ValidBrowserType(pass.topClass) && m.gblnSpeakSelections) {
        EnterSelectionMode();
        return ClassOutcome::PassEnds;
    }
    if (m.gblnHighlight) {
        OnceReadIE(pass.point, pass.window);
        return ClassOutcome::Read;
    }
    // Over "MozillaWindowClass" the class step answered Unhandled, so gblnLastPassRead becomes
    // false here although the page was handed to the accessibility reader.
    AccReadBrowser(pass.window, pass.top, pass.point);
    return byClass;
}

// Resets the Firefox state first, so that the readers called below choose the highlight control.
// Only htmlctrl is dropped; the bridge in htmlctrlFF is kept for the next Firefox page.
VLConds::ClassOutcome VLConds::ReadOtherPage(const PassWindow& pass) {
    ProgramState& s = program_.state;
    auto& m = s.modMain;
    m.gblnOverFirefox = false;
    s.frmMainAct.htmlctrl = nullptr;
    s.frmMainAct.ReadingInFireFox = false;
    // A page's drop-down list is a top-level window of its own while the dialog is hidden: it
    // is read as the page.
    std::u16string_view readClass = pass.topClass;
    if (IsPageDropDown(pass.windowClass) && !FormVisible()) readClass = pass.windowClass;
    // Unlike the Firefox path, this one does not ask for a voice with events.
    if (ValidBrowserType(readClass) && m.gblnContRead && m.gblnSpeechEnabled) {
        ContinuousReadIE(pass.window, pass.top, pass.point);
        return ClassOutcome::Read;
    }
    if (readClass == forms::kFormClass && m.gblnSpeakSelections) {
        // Falls through to Unhandled, so a hover over a form does not mark the pass as read.
        m.gblnHoverArmed = true;
        ContinuousHoverIE(pass.window, pass.top, pass.point);
    } else if (ValidBrowserType(readClass) && m.gblnSpeakSelections) {
        EnterSelectionMode();  // which leaves the pass its mark
        // Unhandled here would make the caller overwrite the mark that selection mode has just
        // set.
        return ClassOutcome::PassEnds;
    } else if (IsExplorerClass(readClass) || IsPageDropDown(readClass)) {
        if (m.gblnHighlight) {
            OnceReadIE(pass.point, pass.window);
            return ClassOutcome::Read;
        }
        if (m.gblnSpeechEnabled) AccReadBrowser(pass.window, pass.top, pass.point);
    }
    return ClassOutcome::Unhandled;
}

// Reads one of the program's own controls and then quiets the page reader, so that nothing left
// over from the page speaks over the dialog.
void VLConds::ReadOwnDialog(win::POINT point) {
    auto& m = program_.state.modMain;
    auto& f = program_.state.frmMainAct;
    f.TRW = nullptr;
    m.gblnSpeakingOwnText = true;
    // The request waits until the form is visible and no message is up. It is cleared once served;
    // otherwise each pass would pull the focus back from wherever the user had moved it.
    // FormVisible also guarantees that form_ is not null below.
    if (m.gblnFocusDialogOnce && FormVisible() && !m.gblnMessageShown) {
        win::SetFocus(m.gblnPronsOpen ? form_->PronunciationEditor().hWnd() : FormWindow());
        m.gblnFocusDialogOnce = false;
    }
    m.glngReadState = ReadState::OwnControlsRead;
    if (BoxValue(&frmMainAct::chkSpeech) == 1 && m.gblnReadOptions) ReadOwnControl(point);
    // With the form visible the highlight control is chosen even if Firefox was the last page
    // read.
    const auto page = ActivePageReader(program_.state, f.ReadingInFireFox && !FormVisible());
    page->killHover();
    // A change left pending would make the next hover step take the old unit for a new one.
    page->resetFocusChanged();
    // Reading our own controls may pump messages: a tick then runs its own pass.
    m.gblnRetrieving = false;
}

// A Word document inside a browser: its selection is read, not the text under the pointer.
void VLConds::ArmOfficeSelection() {
    auto& m = program_.state.modMain;
    auto& f = program_.state.frmMainAct;
    const auto page = ActivePageReader(program_.state, f.ReadingInFireFox);
    // Done on each pass over the document, even when the hook is already in place.
    page->unhighlight();
    page->killHover();
    // The order matters: the hook is installed only if the first two tests pass, and the state
    // below changes only if that succeeds. After a failure gblnMouseHooked stays false and the
    // next pass tries again.
    if (!m.gblnMouseHooked && !m.gblnMenuShowing && modMain::InstallMouseHook(program_)) {
        m.gblnMouseHooked = true;
        m.gblnOverOfficeDocument = true;
        m.glngSelectionKind = SelectionKind::WordDocument;
        m.glngReadState = ReadState::Stopped;
    }
}

void VLConds::ForgetBrowserHover() {
    auto& f = program_.state.frmMainAct;
    const auto page = ActivePageReader(program_.state, f.ReadingInFireFox);
    page->resetHover();
    page->unhighlight();
    if (!f.ReadingInFireFox) page->killHover();
}

// Prepares a browser page for reading by selection. A page whose URL is rejected loses both speech
// and hook, and returns before the pass is marked as read.
void VLConds::EnterSelectionMode() {
    auto& m = program_.state.modMain;
    if (!modMain::ValidBrowserURL(program_, m.glngHwndUnderMouse)) {
        modMain::StopAll(program_);
        modMain::RemoveMouseHook(program_);
        return;
    }
    if (BoxValue(&frmMainAct::chkShowIcon) == 1 && BoxValue(&frmMainAct::chkSpeech) == 1)
        modHook::ShowSpeechCursors(program_);
    // Passes made while the hook is in place skip this block, so the selection kind and read state
    // are set on entry and not reset under a selection in progress.
    if (!m.gblnMouseHooked && !m.gblnMenuShowing) {
        if (modMain::InstallMouseHook(program_)) m.gblnMouseHooked = true;
        m.gblnOverOfficeDocument = false;
        m.glngSelectionKind = SelectionKind::BrowserPage;
        m.glngReadState = ReadState::Stopped;
    }
    // Set here because the callers answer PassEnds, which keeps ProcessWindowText from setting it.
    m.gblnLastPassRead = true;
}

void VLConds::WakePdfPeer(win::HWND window) {
    auto& m = program_.state.modMain;
    if (m.gblnPeerSpeaking) {
        modHook::ShowSpeechCursors(program_);
        // Once per document window: the peer is told whether speech is on.
        if (window != g_lFiredPDFHwnd) {
            // The controller is made for this one message and released straight after it.
            auto controller =
                CreateObject<IqlCommunicationController>(CLSID_qlCommunicationController);
            const bool speech = BoxValue(&frmMainAct::chkSpeech) != 0;
            // COM's true is -1, not 1, so the bool is converted explicitly.
            Check(controller->put_SpeechEnabled(speech ? VARIANT_TRUE : VARIANT_FALSE));
            win::DoEvents();
            controller.reset();
            // Recorded last: if the call above raises an error, the window stays unmarked and a
            // later pass tells the peer again.
            g_lFiredPDFHwnd = window;
        }
        EnsureFirefoxBridge();
        modMain::WriteCurrentSite(program_);
    } else {
        EnsureFirefoxBridge();
        modMain::WriteCurrentSite(program_);
        modHook::RestoreCursors(program_);
    }
    modMain::StopAll(program_);
}

// Probes the bridge, drops what the failure shows to be dead and creates a new bridge if none is
// left. Errors are turned into numbers here, so a broken bridge does not end the caller's pass.
void VLConds::RepairFirefoxBridge() {
    auto& f = program_.state.frmMainAct;
    // The probe reads the bridge's flag. A cut connection takes the active reader with it;
    // an unexpected failure, or a reader that reports no bridge any more, is made again. The
    // failure is told by its number, never by its text, which varies by language.
    bool bridgeGone = false;
    const std::int32_t error = vb::ErrorNumberOf([&] {
        const com::Variant socketMan = CallByName(f.htmlctrlFF.get(), u"SocketMan");
        if (socketMan.vt != VT_DISPATCH || !socketMan.pdispVal) {
            bridgeGone = true;
            return;
        }
        // The value is not used; what counts is whether the call gets through.
        CallByName(socketMan.pdispVal, u"ReadyToSpeakFlag");
    });
    // The cast constant makes this a signed comparison: 0x80010006 is -2147418106 as a 32-bit
    // error number.
    if (error == kConnectionTerminated) {
        f.htmlctrl = nullptr;
        f.htmlctrlFF = nullptr;
    }
    // Any other error leaves the existing bridge in place.
    if (error == static_cast<std::int32_t>(E_UNEXPECTED) || bridgeGone) f.htmlctrlFF = nullptr;
    // Also covers a bridge that was not there to begin with. An error during creation is dropped;
    // if the pointer is still null, the next repair tries again.
    if (!f.htmlctrlFF) vb::ErrorNumberOf([&] { modMain::CreateFirefoxBridge(program_); });
}

void VLConds::EnsureFirefoxBridge() {
    auto& s = program_.state;
    if (s.modMain.gblnFirefoxByAccessibility) return;
    RepairFirefoxBridge();
    // Assigned after the repair, so that htmlctrl refers to the bridge now in use and not to one
    // just replaced.
    s.frmMainAct.htmlctrl = s.frmMainAct.htmlctrlFF;
}

}  // namespace vl::app
