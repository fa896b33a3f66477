// The hover reader's pass: the kind of window under the pointer decides whether a page reader,
// the accessibility reader or the selection mode takes it, whether the speech under way stops,
// or whether nothing happens at all.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "app/shell/ActiveReader.h"
#include "app/shell/ComCalls.h"
#include "app/shell/FirefoxBridge.h"
#include "app/shell/FirefoxReader.h"
#include "app/shell/Program.h"
#include "app/shell/VLConds.h"
#include "app/shell/frmMainAct.h"
#include "app/shell/frmProns.h"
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

constexpr std::array<std::u16string_view, 5> kExplorerClasses{
    u"IEFrame", u"BrowserFrameClass", u"CabinetWClass", u"ExploreWClass", modMain::kIEServerClass};

bool IsExplorerClass(std::u16string_view windowClass) {
    return OneOf(windowClass, kExplorerClasses);
}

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
    if (windowClass == forms::kFormClass || windowClass == forms::kComboListClass) return true;
    return std::ranges::any_of(kOwnControls, [&](ControlKind kind) {
        return forms::InfoOf(kind).windowClass == windowClass;
    });
}

// The reader of the active browser's page: the Firefox reader, or the highlight control.
std::unique_ptr<ActiveReader> ActivePageReader(const ProgramState& s, bool firefox) {
    if (firefox) return std::make_unique<FirefoxReader>(s.frmMainAct.htmlctrlFF);
    return std::make_unique<HtmlctrlReader>(s.frmMainAct.HtmlctrlIE);
}

// The bridge's probe failed because its connection was cut: the reader is gone with it.
constexpr std::int32_t kConnectionTerminated = static_cast<std::int32_t>(0x80010006u);

}  // namespace

int VLConds::BoxValue(forms::Ref<forms::CheckBox> frmMainAct::*box) const {
    return form_ ? (form_->*box)->Value() : 0;
}

bool VLConds::FormVisible() const {
    return form_ && form_->Visible();
}

win::HWND VLConds::FormWindow() const {
    return form_ ? form_->hWnd() : 0;
}

void VLConds::ProcessWindowText(win::POINT point) {
    ProgramState& s = program_.state;
    auto& m = s.modMain;
    auto& f = s.frmMainAct;
    constexpr int kChecked = 1;
    try {
        if (f.blnSpeakingSelection || f.blnMakingMP3) return;
        const win::HWND window = win::WindowFromPoint(point);
        m.glngHwndUnderMouse = window;
        const win::HWND top = modHook::GetTopLevelWindow(window);
        const std::u16string windowClass = modHook::GetWindowClass(program_, window);
        if (windowClass == u"SysListView32") return;  // desktop icons
        const std::u16string topClass = modHook::GetWindowClass(program_, top);
        m.gstrClassUnderMouse = windowClass;
        const std::u16string title = modMain::GetWindowTitle(top);

        // While the translator shows, only its windows and the menus and dialogs over it are
        // read, and only when the program's own texts are to be read.
        if (form_ && form_->ISTransShowing()) {
            if (m.gblnReadOptions &&
                (title == f.TranslatorWindowTitle + u"    " || topClass.starts_with(u'#')) &&
                windowClass != modMain::kIEServerClass)
                ReadAccessibleAtPoint(point);
            return;
        }
        // The PDF peer reads its own window.
        if (!f.PDFInternalName.empty() && title.find(f.PDFInternalName) != std::u16string::npos)
            return;
        if (topClass == u"IEFrame" && OneOf(windowClass, kBrowserChrome)) return;
        if (title == u"Vocaline 6 Toolbar") return;

        if (windowClass == modMain::kIEServerClass) f.hwndLastIEWindow = window;
        if (windowClass == u"MozillaWindowClass") f.hwndLastFFWindow = window;
        m.gblnSpeakingOwnText = false;
        const win::HWND mainWindow = FormWindow();
        if (mainWindow != 0 && top == mainWindow && m.gblnTestSpeech) return;
        if (m.gblnMenuShowing) {
            modMain::RemoveMouseHook(program_);
            m.glngReadState = ReadState::Stopped;
            return;
        }

        // A change of window stops what was read over the last one.
        if (window != m.glngLastHoverHwnd) {
            const bool ownTextBox =
                windowClass == forms::InfoOf(forms::ControlKind::TextBox).windowClass;
            if (windowClass == forms::kFormClass ||
                (ownTextBox && !FormVisible() && !m.gblnPronsOpen)) {
                modHook::RestoreCursors(program_);
                return;
            }
            if (m.glngDictHwnd == 0) modMain::RemoveMouseHook(program_);
            if (StopAll) StopAll();
            m.glngLastHoverHwnd = window;
            ForgetBrowserHover();
            f.TRW = nullptr;  // closes the text reader window
            modHook::RestoreCursors(program_);
            m.gblnHoverWindowChanged = true;
            m.gstrLastURL.clear();
        } else {
            m.gblnHoverWindowChanged = false;
        }

        bool handled = false;
        bool read = false;
        if (IsOwnWindowClass(windowClass)) {
            const bool dialogInUse = top == mainWindow || window == mainWindow || m.gblnPronsOpen ||
                                     m.gblnMessageShown ||
                                     (windowClass == forms::kComboListClass && FormVisible());
            if (dialogInUse) {
                ReadOwnDialog(point);
                handled = read = true;
            } else {
                m.glngReadState = ReadState::OwnWindowNotRead;
                m.gblnSpeakingOwnText = false;
            }
        } else if (windowClass == u"MacromediaFlashPlayerActiveX") {
            if (topClass == u"IEFrame") {
                ReadFlashInIE(point, window);
                handled = read = true;
            }
        } else if (windowClass == u"AVL_AVView" || windowClass == u"Static") {
            WakePdfPeer(window);
            return;
        } else if (windowClass == u"#32768") {  // a menu
            modMain::StopAll(program_);
            return;
        } else if (windowClass == u"#32770") {  // a dialog box: then the browser tests
            modMain::StopAll(program_);
        } else if (IsExplorerClass(windowClass) || windowClass == u"MozillaWindowClass") {
            if (BoxValue(&frmMainAct::chkContRead) == kChecked) m.gblnContRead = true;
        } else if (windowClass == u"Internet Explorer_TridentCmboBx") {
            if (BoxValue(&frmMainAct::chkContRead) == kChecked && !FormVisible())
                m.gblnContRead = true;
        } else if (windowClass == u"_WwG") {
            if (IsExplorerClass(topClass)) {
                ArmOfficeSelection();
                handled = read = true;
            }
        } else if (windowClass != u"Internet Explorer_TridentLstBox") {
            modMain::StopAll(program_);
        }

        // Firefox pages.
        if (m.gblnFirefoxSupported &&
            (topClass == u"MozillaWindowClass" || topClass == u"NS_AE_WindowClass")) {
            if (!IsFirefoxClass(windowClass)) {
                modMain::StopAll(program_);
                return;
            }
            m.gblnOverFirefox = true;
            if (!m.gblnFirefoxByAccessibility) {
                RepairFirefoxBridge();
                f.ReadingInFireFox = true;
            }
            // Continuous reading follows the voice's word events, which Firefox needs.
            if (ValidBrowserType(topClass) && m.gblnContRead && m.gblnSpeechEnabled &&
                m.gblnVoiceSupportsEvents) {
                ContinuousReadIE(window, top, point);
                read = true;
            } else if (ValidBrowserType(topClass) && m.gblnSpeakSelections) {
                EnterSelectionMode();
                return;
            } else if (m.gblnHighlight) {
                OnceReadIE(point, window);
                read = true;
            } else {
                AccReadBrowser(window, top, point);
            }
            m.gblnLastPassRead = read;
            return;
        }

        // The other browser's pages, and everything else.
        if (!handled) {
            m.gblnOverFirefox = false;
            f.htmlctrl = nullptr;
            f.ReadingInFireFox = false;
            // A page's drop-down list is a top-level window of its own while the dialog is
            // hidden: it is read as the page.
            std::u16string_view readClass = topClass;
            if (IsPageDropDown(windowClass) && !FormVisible()) readClass = windowClass;
            if (ValidBrowserType(readClass) && m.gblnContRead && m.gblnSpeechEnabled) {
                ContinuousReadIE(window, top, point);
                read = true;
            } else if (readClass == forms::kFormClass && m.gblnSpeakSelections) {
                m.gblnHoverArmed = true;
                ContinuousHoverIE(window, top, point);
            } else if (ValidBrowserType(readClass) && m.gblnSpeakSelections) {
                EnterSelectionMode();
                return;
            } else if (IsExplorerClass(readClass) || IsPageDropDown(readClass)) {
                if (m.gblnHighlight) {
                    OnceReadIE(point, window);
                    read = true;
                } else if (m.gblnSpeechEnabled) {
                    AccReadBrowser(window, top, point);
                }
            }
        }
        m.gblnLastPassRead = read;
    } catch (...) {
        // A failed pass counts as a change of window and stops what was under way.
        m.gblnRetrieving = false;
        m.gblnHoverWindowChanged = true;
        modMain::StopAll(program_);
    }
}

void VLConds::ReadOwnDialog(win::POINT point) {
    auto& m = program_.state.modMain;
    auto& f = program_.state.frmMainAct;
    f.TRW = nullptr;
    m.gblnSpeakingOwnText = true;
    if (m.gblnFocusDialogOnce && FormVisible() && !m.gblnMessageShown) {
        win::SetFocus(m.gblnPronsOpen ? form_->PronunciationEditor().hWnd() : FormWindow());
        m.gblnFocusDialogOnce = false;
    }
    m.glngReadState = ReadState::OwnControlsRead;
    if (BoxValue(&frmMainAct::chkSpeech) == 1 && m.gblnReadOptions) ReadOwnControl(point);
    const auto page = ActivePageReader(program_.state, f.ReadingInFireFox && !FormVisible());
    page->killHover();
    page->resetFocusChanged();
    // Reading our own controls may pump messages: a tick then runs its own pass.
    m.gblnRetrieving = false;
}

// A Word document inside a browser: its selection is read, not the text under the pointer.
void VLConds::ArmOfficeSelection() {
    auto& m = program_.state.modMain;
    auto& f = program_.state.frmMainAct;
    const auto page = ActivePageReader(program_.state, f.ReadingInFireFox);
    page->unhighlight();
    page->killHover();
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

void VLConds::EnterSelectionMode() {
    auto& m = program_.state.modMain;
    if (!modMain::ValidBrowserURL(program_, m.glngHwndUnderMouse)) {
        modMain::StopAll(program_);
        modMain::RemoveMouseHook(program_);
        return;
    }
    if (BoxValue(&frmMainAct::chkShowIcon) == 1 && BoxValue(&frmMainAct::chkSpeech) == 1)
        modHook::ShowSpeechCursors(program_);
    if (!m.gblnMouseHooked && !m.gblnMenuShowing) {
        if (modMain::InstallMouseHook(program_)) m.gblnMouseHooked = true;
        m.gblnOverOfficeDocument = false;
        m.glngSelectionKind = SelectionKind::BrowserPage;
        m.glngReadState = ReadState::Stopped;
    }
    m.gblnLastPassRead = true;
}

void VLConds::WakePdfPeer(win::HWND window) {
    auto& m = program_.state.modMain;
    if (m.gblnPeerSpeaking) {
        modHook::ShowSpeechCursors(program_);
        // Once per document window: the peer is told whether speech is on.
        if (window != g_lFiredPDFHwnd) {
            auto controller =
                CreateObject<IqlCommunicationController>(CLSID_qlCommunicationController);
            const bool speech = BoxValue(&frmMainAct::chkSpeech) != 0;
            Check(controller->put_SpeechEnabled(speech ? VARIANT_TRUE : VARIANT_FALSE));
            win::DoEvents();
            controller.reset();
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
        CallByName(socketMan.pdispVal, u"ReadyToSpeakFlag");
    });
    if (error == kConnectionTerminated) {
        f.htmlctrl = nullptr;
        f.htmlctrlFF = nullptr;
    }
    if (error == static_cast<std::int32_t>(E_UNEXPECTED) || bridgeGone) f.htmlctrlFF = nullptr;
    if (!f.htmlctrlFF) vb::ErrorNumberOf([&] { modMain::CreateFirefoxBridge(program_); });
}

void VLConds::EnsureFirefoxBridge() {
    auto& s = program_.state;
    if (s.modMain.gblnFirefoxByAccessibility) return;
    RepairFirefoxBridge();
    s.frmMainAct.htmlctrl = s.frmMainAct.htmlctrlFF;
}

}  // namespace vl::app
