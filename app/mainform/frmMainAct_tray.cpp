// The tray icon's double click and right click, and the two pop-up menus built on the menu
// component: the tray menu (toolbar, options, exit) and the selection menu (speak, MP3,
// dictionary). While a menu is up, the call-window hook brings windows of this thread to the
// front and gblnMenuShowing holds the hover reader still.
#include <memory>

#include "app/mainform/frmMainAct.h"
#include "app/reading/ActiveReader.h"
#include "app/reading/FirefoxReader.h"
#include "app/shell/App.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/RecordedSteps.h"
#include "app/shell/modHook.h"
#include "app/shell/modLocale.h"
#include "app/shell/modMain.h"
#include "interfaces/VL4TRAYLib.h"
#include "interfaces/VLDictionary.h"
#include "interfaces/VLMenu.h"
#include "platform/com/event_connection.h"
#include "platform/com/invoke.h"
#include "platform/com/object.h"
#include "platform/desktop/pointer.h"
#include "platform/vb/strings.h"
#include "platform/win/hooks.h"

namespace vl::app {
namespace {

// The menu object's events, handed to the main form while the menu is up.
class MenuEvents final : public com::Object<com::EventSink<__clsMenu>> {
public:
    MenuEvents(Program& program, std::weak_ptr<forms::Form> form)
        : program_(program), form_(std::move(form)) {}
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        const auto form = std::static_pointer_cast<frmMainAct>(form_.lock());
        if (!form || !params) return S_OK;
        forms::EventArguments args(params);
        const auto value = [&](int index) {
            return index < args.size() ? args.Value(index) : com::Variant();
        };
        if (id == VLMenu::ItemHighlight)
            return ContainedCall(program_, u"cP_ItemHighlight", [&] {
                form->cP_ItemHighlight(value(0).ToLong(), value(1).ToBool(), value(2).ToBool());
            });
        if (id == VLMenu::Click)
            return ContainedCall(program_, u"cP_Click", [&] { form->cP_Click(value(0).ToLong()); });
        return S_OK;
    }

private:
    Program& program_;
    std::weak_ptr<forms::Form> form_;
};

// The items the menus answer with, counted from 1 with the "Vocaline" title as item 1 (and, in
// the tray menu, the separator as item 3).
constexpr LONG kTrayToolbarItem = 2;
constexpr LONG kTrayOptionsItem = 4;
constexpr LONG kTrayExitItem = 5;
constexpr LONG kSpeakSelectionItem = 2;
constexpr LONG kSaveMp3Item = 3;
constexpr LONG kDictionaryItem = 4;

// A localised module text, or the built-in caption when it is empty.
std::u16string CaptionOr(const Program& program, std::u16string_view form,
                         std::u16string_view control, std::u16string_view builtIn) {
    std::u16string text = modLocale::LocalisedText(program, form, control);
    return text.empty() ? std::u16string(builtIn) : text;
}

void RemoveCallWndHook(MainFormMembers& f) {
    if (f.hHook != 0) win::UnhookWindowsHookEx(static_cast<win::HHOOK>(f.hHook));
    f.hHook = 0;
}

}  // namespace

void frmMainAct::WireTrayEvents(forms::HostedControl& tray) {
    const auto point = [](forms::EventArguments& args, int index) {
        return index < args.size() ? args.Value(index).ToLong() : 0;
    };
    tray.OnEvent(DISPID_Vl4tray_leftdbclick, [this, point](forms::EventArguments& args) {
        Vl4tray_leftdbclick(point(args, 0), point(args, 1));
    });
    tray.OnEvent(DISPID_Vl4tray_rightclick, [this, point](forms::EventArguments& args) {
        Vl4tray_rightclick(point(args, 0), point(args, 1));
    });
    tray.OnEvent(DISPID_Vl4tray_balloonClick,
                 [this](forms::EventArguments&) { Vl4tray_balloonClick(); });
}

void frmMainAct::Vl4tray_leftdbclick(std::int32_t /*x*/, std::int32_t /*y*/) {
    auto& f = program().state.frmMainAct;
    if (f.blnMakingMP3 || f.blnMidLoading) return;
    // Contained here: a failing highlight control must not end the program from an icon click.
    Contained(program(), u"Vl4tray_leftdbclick", [&] {
        HtmlctrlReader html(f.HtmlctrlIE);
        html.killHover();
        html.resetHover();
        if (!Visible()) ShowDialog();
        modMain::ForceForeground(hWnd());
    });
}

// The hover frame of whichever reader is in use goes; `reset` also clears its memory.
static void RemoveHoverFrame(Program& program, bool reset) {
    auto& f = program.state.frmMainAct;
    std::unique_ptr<ActiveReader> reader;
    if (f.ReadingInFireFox)
        reader = std::make_unique<FirefoxReader>(f.htmlctrlFF);
    else
        reader = std::make_unique<HtmlctrlReader>(f.HtmlctrlIE);
    reader->killHover();
    if (reset) reader->resetHover();
}

void frmMainAct::OpenMenuObject() {
    auto& f = program().state.frmMainAct;
    f.cP = CreateObject<IDispatch>(CLSID_clsMenu);
    IDispatch* menu = f.cP.get();
    Check(com::CallMethod(menu, VLMenu::AppFolder, {com::Variant(App::Path())}));
    Check(com::CallMethod(menu, VLMenu::OwnerWindow, {com::Variant(LONG(hWnd()))}));
    Check(com::CallMethod(menu, VLMenu::ImageList, {com::Variant(LONG(ImageList1->hWnd()))}));
    Check(com::CallMethod(menu, VLMenu::OptionA, {com::Variant(LONG{0})}));
    Check(com::CallMethod(menu, VLMenu::OptionB, {com::Variant(true)}));
    f.hHook = modSys::InstallCallWndProcHook();
}

void frmMainAct::Vl4tray_rightclick(std::int32_t /*x*/, std::int32_t /*y*/) {
    auto& f = program().state.frmMainAct;
    auto& m = program().state.modMain;
    if (f.blnMidLoading) return;
    vb::OnErrorGoTo(
        [&] {
            RemoveHoverFrame(program(), true);
            if (f.blnMakingMP3 || f.mblnUpdating || f.hHook != 0 || m.gblnEngineSavingMp3) return;
            OpenMenuObject();
            f.mobjUpdatePopup.reset();
            CreateMenu(true, true);
            f.cP.reset();
        },
        [&](const vb::ErrorInfo&) {});
}

void frmMainAct::ShowPopup() {
    auto& f = program().state.frmMainAct;
    vb::OnErrorGoTo(
        [&] {
            RemoveHoverFrame(program(), false);
            OpenMenuObject();
            CreateMenu(false, true);
            f.cP.reset();
        },
        [&](const vb::ErrorInfo& err) {
            modMain::ResetHighlight(program());
            program().state.modMain.gstrMessage = err.description;
            modMain::HasMessage(program());
        });
}

void frmMainAct::CreateMenu(bool Systray, bool /*Speaking*/) {
    auto& f = program().state.frmMainAct;
    auto& m = program().state.modMain;
    const auto close = [&] {
        m.gblnMenuShowing = false;
        f.mblnIsHooked = false;
        RemoveCallWndHook(f);
        f.cP.reset();
        recorded::RemoveMouseHook(program());
    };
    vb::OnErrorGoTo(
        [&] {
            const bool dictionary = PrepareMenu();
            IDispatch* menu = f.cP.get();
            Check(com::CallMethod(menu, VLMenu::Clear));
            AddMenuItems(menu, Systray, dictionary);
            const LONG chosen = ShowMenu(menu, Systray);
            if (Systray && chosen == kTrayExitItem) {
                // The program unloads at the next housekeeping tick; the menu counts as showing
                // until then so that the hover reader stays still (the item's click cleared it).
                m.gblnMenuShowing = true;
                DropPopupsAndUnload();
                return;
            }
            if (Systray)
                ActOnTrayChoice(chosen);
            else
                ActOnSelectionChoice(chosen, dictionary);
            close();
        },
        [&](const vb::ErrorInfo&) { close(); });
}

void frmMainAct::DropPopupsAndUnload() {
    auto& f = program().state.frmMainAct;
    RemoveCallWndHook(f);
    f.cP.reset();
    f.mobjPopupsEvents.Disconnect();
    f.mobjPopups.reset();
    f.mobjUpdatePopup.reset();
    f.blnUnload = true;
}

IDispatch* frmMainAct::NewDictionary() {
    auto& f = program().state.frmMainAct;
    f.clDict.reset();
    RemoveHoverFrame(program(), false);
    f.clDict = CreateObject<IDispatch>(CLSID_clsDict);
    LetByName(f.clDict.get(), u"DataPath", com::Variant(program().state.modMain.gstrDataFolder));
    return f.clDict.get();
}

bool frmMainAct::PrepareMenu() {
    auto& m = program().state.modMain;
    DisarmHover(m);
    // The dictionary looks up one word; an empty selection has none to look up.
    const std::u16string selection = vb::Trim(m.gstrOfficeText);
    bool one = !selection.empty() && selection.find(u' ') == std::u16string::npos;
    program().state.frmMainAct.TRW.reset();
    // No dictionary address configured, or none to be read (Dictionary.ini, which is not
    // shipped, missing or unreadable): nothing to look the word up in. The menu shows all the
    // same, or after a one-word selection the tray's Exit and Options could never be chosen.
    if (one)
        one = vb::OnErrorGoTo([&] { return !CallByName(NewDictionary(), u"isUrlBlank").ToBool(); },
                              [](const vb::ErrorInfo&) { return false; });
    recorded::RemoveMouseHook(program());
    return one;
}

void frmMainAct::AddMenuItems(IDispatch* menu, bool Systray, bool dictionary) {
    const auto& f = program().state.frmMainAct;
    const auto& m = program().state.modMain;
    const auto add = [&](std::u16string_view caption, LONG image, bool enabled) {
        Check(com::CallMethod(menu, VLMenu::AddItem,
                              {com::Variant(caption), com::Variant(u""), LONG{0}, LONG{0}, image,
                               LONG{0}, com::Variant(enabled), com::Variant(u"")}));
    };
    add(u"-Vocaline", -1, true);
    if (Systray) {
        add(f.ToolbarShowing ? launcherTexts.hideBar : launcherTexts.showBar, -1, true);
        add(u"-", -1, true);
        add(CaptionOr(program(), u"ExitMenu", u"OpenOptions", launcherTexts.openOptions), -1, true);
        add(CaptionOr(program(), u"ExitMenu", u"ExitProgram", u"Exit Vocaline"), -1, true);
        return;
    }
    const bool mp3 = m.gblnVoiceSupportsMp3 && m.glngVoiceID <= 199 &&
                     m.glngVoiceBeforeFallback == 0 && !m.gblnFallbackVoiceInUse;
    add(CaptionOr(program(), u"RightClick", u"SpeechSelections", u"Speak Selection"), 0, true);
    add(CaptionOr(program(), u"RightClick", u"SaveMP3", u"Save As MP3"), 2, mp3);
    add(CaptionOr(program(), u"RightClick", u"Dictionary", u"Dictionary Definition"), 3,
        dictionary);
    add(CaptionOr(program(), u"RightClick", u"Close", u"Close"), 4, true);
}

LONG frmMainAct::ShowMenu(IDispatch* menu, bool Systray) {
    program().state.modMain.gblnMenuShowing = true;
    const win::POINT at = desktop::GetCursorPos();
    const com::Variant x(static_cast<std::int16_t>(at.x));
    const com::Variant y(static_cast<std::int16_t>(at.y));
    std::vector<com::Variant> args{x, y, LONG{0}, LONG{0}, LONG{0}, LONG{0}, true};
    if (!Systray) args.insert(args.end(), {LONG{1}, LONG{0}});
    // The menu's events for the scope of this one menu; a menu without them is still shown.
    const auto listening = com::EventConnection::Connect(
        menu, IID___clsMenu, com::Make<MenuEvents>(program(), weak_from_this()).get());
    com::Variant result;
    Check(com::CallMethod(menu, Systray ? VLMenu::ShowTray : VLMenu::ShowAt, std::move(args),
                          &result));
    return result.ToLong();
}

void frmMainAct::ActOnTrayChoice(LONG chosen) {
    auto& f = program().state.frmMainAct;
    if (chosen == kTrayToolbarItem) {
        if (f.ToolbarShowing) {
            CallToolbar(u"HideBar");
            f.ToolbarShowing = false;
        } else {
            CallToolbar(u"showBar");
            f.ToolbarShowing = true;
        }
        f.blnMinimizeClickedLast = false;
    } else if (chosen == kTrayOptionsItem) {
        if (!Visible()) ShowDialog();
        f.mhwndBringToFront = hWnd();
    }
}

void frmMainAct::ActOnSelectionChoice(LONG chosen, bool dictionary) {
    auto& m = program().state.modMain;
    if (chosen == kSpeakSelectionItem) {
        m.gblnSpeakingOwnText = false;
        recorded::StopAll(program());
        Pause(0.1f);
        access_AccessibilityText(u"", m.gstrOfficeText, SelectionStatus(m), 1, TextCode::Range);
    } else if (chosen == kSaveMp3Item) {
        access_AccessibilityText(u"", m.gstrOfficeText, SpeakingStatus::SaveMp3, 1,
                                 TextCode::Range);
    } else if (chosen == kDictionaryItem && dictionary) {
        IDispatch* lookUp = NewDictionary();
        m.gstrOfficeText = StripPunctuation(m.gstrOfficeText);
        LetByName(lookUp, u"DefWord", com::Variant(m.gstrOfficeText));
        CallByName(lookUp, u"EnableForm");
        Hide();
        recorded::StopAll(program());
    }
}

void frmMainAct::cP_ItemHighlight(std::int32_t ItemNumber, bool /*bEnabled*/, bool /*bSeparator*/) {
    auto& f = program().state.frmMainAct;
    com::Variant caption;
    Check(com::CallMethod(f.cP.get(), VLMenu::ItemCaption, {com::Variant(LONG{ItemNumber})},
                          &caption));
    f.mstrMenuItemText = caption.ToString();
}

void frmMainAct::cP_Click(std::int32_t /*ItemNumber*/) {
    program().state.modMain.glngReadState = ReadState::Stopped;
    program().state.modMain.gblnMenuShowing = false;
}

void frmMainAct::SpeakMenuItemText(std::u16string& text) {
    auto& m = program().state.modMain;
    if (!m.gblnReadOptions) return;
    // Contained here: a speech service that fails must not end the program over a menu caption.
    Contained(program(), u"SpeakMenuItemText", [&] {
        text = vb::Replace(text, u"&", u"");
        m.gblnSpeakingOwnText = true;
        GetCurSession();
        m.gblnSpeaking = true;
        SpeakOwnText(text, true);
    });
}

}  // namespace vl::app
