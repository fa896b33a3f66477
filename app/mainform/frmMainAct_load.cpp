// The main form's load: it builds the running program in its fixed order. Steps 1 to 6 are not
// trapped (an error reaches the start, which ends the program with the cause); from step 7 on an
// error first clears blnMidLoading, then errors 424 and 438 skip their statement and any other
// ends the load, logged as "Form Load " with its description, with the highlight reset. The tray
// then keeps its disabled icon.
#include <ctime>

#include "app/mainform/frmMainAct.h"
#include "app/shell/App.h"
#include "app/shell/BusCallback.h"
#include "app/shell/ComCalls.h"
#include "app/shell/Debug.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/ReadWriteINI.h"
#include "app/shell/RecordedSteps.h"
#include "app/shell/modLocale.h"
#include "app/shell/modMain.h"
#include "interfaces/FirstRun.h"
#include "interfaces/HtmlctrlIE.h"
#include "interfaces/PdfWatch.h"
#include "interfaces/VL4TRAYLib.h"
#include "interfaces/prjToolbar.h"
#include "platform/base/text.h"
#include "platform/com/ole_date.h"
#include "platform/desktop/message_box.h"
#include "platform/vb/convert.h"
#include "platform/vb/file_io.h"
#include "platform/vb/strings.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"

namespace vl::app {
namespace {

// The text beside the tray icon and the second argument of every balloon raised here, kept in one
// place so that they match.
constexpr std::u16string_view kTrayCaption = u"Vocaline 6";
// Used when the localised entry Balloon-ReadSelections is missing or has no text; LocalisedText
// gives an empty string in both cases.
constexpr std::u16string_view kSelectionBalloon =
    u"Vocaline will speak text selections. Hover highlighting is turned off.";

std::u16string LauncherFile() {
    return App::Path() + u"\\LauncherLocale.ini";
}

// Today as a date without its time, on the layer's clock.
DATE Today() {
    const std::time_t now = std::chrono::system_clock::to_time_t(win::CurrentClock().WallNow());
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become January 2024. With the time
    // parts at zero the date is a whole number of days, which DaysSinceLastUpdate needs for its
    // comparison and subtraction.
    return *com::date::FromParts({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0});
}

std::u16string NowText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(win::CurrentClock().WallNow());
    std::tm local{};
    localtime_r(&now, &local);
    return com::date::Format(
        *com::date::FromParts({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec}));
}

// One statement of the load from step 7 on: errors 424 and 438 skip it, any other ends the load;
// either clears blnMidLoading.
auto LoadStep(MainFormMembers& f) {
    // The state is captured by reference, so the groups of the load can each make their own step
    // function and still clear the same flag.
    return [&f](auto&& statement) {
        try {
            statement();
        } catch (...) {
            const vb::ErrorInfo error = vb::CurrentErrorInfo();
            // Cleared before the error is judged, so the flag is down whether the load goes on or
            // ends. After a skipped error the later steps therefore run with it already false.
            f.blnMidLoading = false;
            // The bare throw passes the error on unchanged to the handler in Form_Load, which puts
            // its description into the log message.
            if (error.number != vb::kObjectRequired &&
                error.number != vb::kObjectDoesNotSupportMember)
                throw;
            // A skipped error stays readable in vb::Err() for the statements that follow.
            vb::Err().Set(error);
        }
    };
}

}  // namespace

void frmMainAct::Form_Load() {
    SizeClientArea(kDesignedWidth, kDesignedHeight);
    auto& f = program().state.frmMainAct;

    LoadLocaleStrings();                       // 1
    ShowTrayIcon(u"\\tray-off-disabled.ico");  // 2
    // False means the program must not go on: the wizard was not completed or an earlier version
    // was found. Nothing from step 4 on runs then.
    if (!CheckStartupWizard()) {               // 3
        DropPopupsAndUnload();
        return;
    }
    f.blnFirefoxInstalled = SetUpFirefoxPlugin();  // 4
    // The add-on installer serves the program's events while it waits on the update server: an
    // Exit chosen meanwhile has unloaded the form, and the load ends with it (going on would load
    // the form again).
    if (!IsLoaded()) return;
    // Must come before anything scales the dialog. The places recorded here are the ones
    // ResizeControls multiplies and ReturnControls puts back, so recording a dialog already
    // enlarged would make that size the design.
    SaveControlPositions();  // 5
    tmrFocus->Interval(1);   // 6
    tmrFocus->Enabled(true);

    vb::OnErrorGoTo([&] { LoadTrapped(); },  // 7
                    [&](const vb::ErrorInfo& error) {
                        f.blnMidLoading = false;
                        program().state.modMain.gstrMessage = u"Form Load " + error.description;
                        // Trapped by itself, so that an error while resetting the highlight does
                        // not keep the load's own error out of the log.
                        vb::ResumeNext()([&] { modMain::ResetHighlight(program()); });
                        if (modMain::HasMessage(program()))
                            Debug::WriteLog(program(), program().state.modMain.gstrMessage);
                    });
}

// Runs the rest of the load in groups. An error of 424 or 438 costs only the one statement inside
// its step; any other leaves the group and this method at once, so the later groups do not start.
void frmMainAct::LoadTrapped() {
    auto& m = program().state.modMain;
    const auto step = LoadStep(program().state.frmMainAct);
    step([&] { recorded::ResetPdfWakeup(program()); });  // 8
    if (m.gblnUnloading) {                               // 9
        Unload();
        return;
    }
    LoadFirefoxSupportAndHide();  // 10, 11
    LoadComponents();             // 12 to 19
    LoadDialog();                 // 20 to 27
    StartWorking();               // 28 to 36
}

void frmMainAct::LoadFirefoxSupportAndHide() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    const auto step = LoadStep(f);
    // The early return leaves only this step: without ff.dat both Firefox flags keep their values
    // and step 11 still runs.
    step([&] {  // 10
        const std::u16string ffDat = App::Path() + u"\\ff.dat";
        if (!win::files::IsFile(ffDat)) return;
        const std::string content = win::files::ReadAll(ffDat).value_or("");
        m.gblnFirefoxSupported = true;
        // The whole content is compared without regard to case: "True" turns the accessibility way
        // off, while any other content, and a file that is empty or cannot be read, turns it on.
        // Step 35 chooses by this flag.
        m.gblnFirefoxByAccessibility = text::Lower(text::FromAnsi(content)) != u"true";
    });
    // Both flags stay up through the steps that follow, so handlers called during the load can
    // tell it from a user's action. Step 31 takes them down; an error takes down blnMidLoading
    // earlier.
    step([&] {  // 11
        f.mblnInFormLoad = true;
        Hide();
        f.blnMidLoading = true;
    });
}

void frmMainAct::LoadComponents() {
    auto& f = program().state.frmMainAct;
    const auto step = LoadStep(f);
    step([&] { CopyDataFiles(); });     // 12
    // Lays the caption boxes over the tabs before step 20, which hides them again when a tab has
    // received a translated caption.
    step([&] { PlaceTabCaptions(); });  // 13
    step([&] { SetDefaultTRFont(); });
    step([&] { recorded::LoadSpeechCursors(program()); });  // 14
    step([&] { InitSpeechEngine(); });                      // 15
    // The toolbar object has to exist before its events can be connected, so both calls share a
    // step: if the creation fails, the connection is skipped with it.
    step([&] {                                              // 16
        f.VLToolbar = CreateObject<IDispatch>(CLSID_clsToolbar);
        AdviseToolbarEvents();
    });
    step([&] { LoadSettings(); });                            // 17
    step([&] { SetUpHtmlControl(); });                        // 18
    step([&] { recorded::CreateFirefoxBridge(program()); });  // 19
}

void frmMainAct::LoadDialog() {
    const auto step = LoadStep(program().state.frmMainAct);
    step([&] { LocaliseControls(); });  // 20
    step([&] { PopupSettings(); });     // 21
    // Has to follow step 20, which may write a localised text into these boxes too; written
    // afterwards, the program's own title, version and notice win. Major 6, Minor 0 and Revision
    // 12 would show as "Version 6.0.12".
    step([&] {                          // 22
        FindControl(u"txtTitle")->Let(u"Text", com::Variant(App::Title));
        FindControl(u"txtVersion")
            ->Let(u"Text", com::Variant(u"Version " + text::FromUtf8(std::to_string(App::Major)) +
                                        u"." + text::FromUtf8(std::to_string(App::Minor)) + u"." +
                                        text::FromUtf8(std::to_string(App::Revision))));
        FindControl(u"txtDesc")->Let(u"Text", com::Variant(App::Notice));
    });
    step([&] { tbtab_Click(); });     // 23
    step([&] { LoadTRSettings(); });  // 24
    // A box still empty after the reading gets the present moment. Step 26 then counts 0 days, as
    // long as that text parses back as a date, and does not start an update.
    step([&] {                        // 25
        ReadLastUpdate();
        if (txtLastUpdate->Text().empty()) txtLastUpdate->Text(NowText());
    });
    step([&] {  // 26
        if (chkUpdateSite->Value() == 1 && DaysSinceLastUpdate() > 0) cmdUpdate_Click();
    });
    // The handlers are called directly, each in its own step, so that a skipped error in one does
    // not hold back the others.
    step([&] { cpFore_ColourEvent6(); });
    step([&] { cpBack_ColourEvent6(); });
    step([&] { sldSpeed_Click(); });
    // 27: the layer's text boxes have no caret to hide.
}

void frmMainAct::StartWorking() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    const auto step = LoadStep(f);
    step([&] { recorded::StartHoverReader(program()); });         // 28
    // Runs before step 31, so the OK handler still sees mblnInFormLoad set.
    step([&] { cmdOK_Click(); });                                 // 29
    step([&] { m.gblnHighlight = chkHighlight->Value() != 0; });  // 30
    step([&] {                                                    // 31
        f.mblnInFormLoad = false;
        f.blnMidLoading = false;
    });
    step([&] { ShowTrayIcon(u"\\tray-off.ico"); });  // 32
    step([&] {                                       // 33
        if (chkSelection->Value() != 1) return;
        std::u16string text = modLocale::LocalisedText(program(), u"Balloon", u"ReadSelections");
        if (text.empty()) text = kSelectionBalloon;
        Vl4tray->Call(DISPID_Vl4tray_balloon,
                      {com::Variant(text), com::Variant(kTrayCaption), com::Variant::I2(20)});
    });
    // The cookie goes into the state only after Check has accepted the result, so a failed
    // AddCallback leaves mlngCallbackCookie as it was.
    step([&] {  // 34
        f.m_oCommunicationReciever =
            CreateObject<IqlCommunicationReceiver>(CLSID_qlCommunicationReceiver);
        auto callback = com::Make<BusCallback>(program());
        LONG cookie = 0;
        Check(f.m_oCommunicationReciever->AddCallback(callback.get(), &cookie));
        f.mlngCallbackCookie = cookie;
    });
    // The two ways of serving Firefox exclude each other: with the accessibility way the focus
    // hook is installed and the play button of step 36 is left alone.
    if (m.gblnFirefoxByAccessibility) {  // 35
        step([&] { recorded::InstallFocusHook(program()); });
        return;
    }
    step([&] {  // 36
        // The flag passed is the opposite of gvarFFPlay: true there passes false here.
        if (f.ReadingInFireFox) recorded::ShowHidePlayButton(program(), !m.gvarFFPlay.ToBool());
    });
}

// iconFile must begin with a backslash, since it is joined to the program folder as it stands.
// Called with the disabled icon in step 2 and the ordinary one in step 32.
void frmMainAct::ShowTrayIcon(std::u16string_view iconFile) {
    Vl4tray->PutProperty(DISPID_Vl4tray_icon, com::Variant(App::Path() + std::u16string(iconFile)));
    Vl4tray->Call(DISPID_Vl4tray_setText, {com::Variant(kTrayCaption)});
    Vl4tray->Call(DISPID_Vl4tray_show);
}

// Returns whether the load may go on. It depends on step 1, because the PDF watcher takes strings
// 10 and 11, and it reads the launcher texts first because the balloon, the PDF labels and the
// earlier-version message all come from them.
bool frmMainAct::CheckStartupWizard() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    auto wizard = CreateObject<IDispatch>(CLSID_WizardClass);
    LoadLauncherTexts();
    if (!m.gblnWindows8) {
        // An existing watcher is kept, so its texts and its event connection are set up once; the
        // four labels below are written on every call.
        if (!f.clsPdfEye) {
            f.clsPdfEye = CreateObject<IDispatch>(CLSID_clsPdfWatch);
            CallByName(f.clsPdfEye.get(), u"SetText",
                       {com::Variant(f.strings[10]), com::Variant(f.strings[11])});
            ListenToPdfEye();
        }
        LetByName(f.clsPdfEye.get(), u"downloading", com::Variant(f.PDF[1]));
        LetByName(f.clsPdfEye.get(), u"connecting", com::Variant(f.PDF[2]));
        LetByName(f.clsPdfEye.get(), u"DownloadMessageCaption", com::Variant(f.PDF[3]));
        LetByName(f.clsPdfEye.get(), u"DownloadMessageFrame1Caption", com::Variant(f.PDF[4]));

        const std::int16_t version =
            vb::CInt(CallByName(wizard.get(), u"GetPDFVersion").ToString());
        // Three cases: 9 or more is compatible and its path is kept; 0 means no PDF program; 1 to
        // 8, say 7, is too old and brings the notice, leaving PDFInstalled untouched.
        if (version > 8) {
            f.PDFCompatibleVersion = true;
            f.AcrobatPath = CallByName(wizard.get(), u"GetPDFPath").ToString();
        } else if (version == 0) {
            f.PDFInstalled = false;
            f.PDFCompatibleVersion = false;
        } else {
            Vl4tray->Call(DISPID_Vl4tray_balloon,
                          {com::Variant(launcherTexts.oldPdfNotice), com::Variant(kTrayCaption),
                           com::Variant::I2(50)});
            f.PDFCompatibleVersion = false;
        }
        // Comes after the version cases because it may overrule them: a version of 0 has just
        // cleared PDFInstalled, and a page player found here sets it again.
        if (CallByName(wizard.get(), u"CheckForPagePlay").ToBool()) f.PDFInstalled = true;
    }
    if (CallByName(wizard.get(), u"WizardRan").ToBool()) return true;
    // An empty answer means no earlier version, and the wizard's own result then decides. Any
    // other answer leads to the message below and ends the start.
    if (CallByName(wizard.get(), u"CheckForPreviousVL",
                   {com::Variant(launcherTexts.earlierVersionMessage)})
            .ToString()
            .empty())
        return vb::CBool(CallByName(wizard.get(), u"ShowWizard").ToString());
    desktop::ShowMessageBox(launcherTexts.earlierVersionMessage,
                            desktop::kOkOnly | desktop::kInformation | desktop::kSystemModal,
                            App::Title);
    return false;
}

// Each entry is read under its own trap, so one that fails leaves its field as it was and the rest
// are still read.
void frmMainAct::LoadLauncherTexts() {
    auto& f = program().state.frmMainAct;
    vb::ResumeNext next;
    const auto read = [](const std::u16string& file, std::u16string_view section,
                         std::u16string_view key) {
        // The fallback is "X" here, where LoadLocaleStrings passes an empty text, so a missing
        // entry shows up as a visible mark.
        return ReadWriteINI::ReadIniValue(file, section, key, u"X");
    };
    next([&] { launcherTexts.earlierVersionMessage = read(LauncherFile(), u"Frm1Msg", u"1"); });
    next([&] { launcherTexts.oldPdfNotice = read(LauncherFile(), u"Frm1Msg", u"3"); });
    // Fills entries 1 to 4, the same indexes CheckStartupWizard hands to the PDF watcher; the keys
    // in the file are the same numbers.
    for (int n = 1; n <= 4; ++n)
        next([&] {
            f.PDF[n] = read(LauncherFile(), u"PDFDownload", text::FromUtf8(std::to_string(n)));
        });
    const std::u16string locale = modLocale::LocaleSettingsFile();
    next([&] { f.TranslatorWindowTitle = read(locale, u"WindowTitles", u"1"); });
    next([&] { f.mstrDictionaryWindowTitle = read(locale, u"WindowTitles", u"2"); });
    next([&] { launcherTexts.hideBar = read(locale, u"Locale", u"HideBar"); });
    next([&] { launcherTexts.showBar = read(locale, u"Locale", u"ShowBar"); });
    next([&] { launcherTexts.openOptions = read(locale, u"Locale", u"OpenOptions"); });
}

// Any error counts as not installed, even one raised after the installer has reported success. The
// error goes to the log and the load goes on.
bool frmMainAct::SetUpFirefoxPlugin() {
    bool installed = false;
    std::u16string message;
    vb::OnErrorGoTo(
        [&] {
            auto plugins = CreateObject(u"ExtInstall.clsInjectPlugins");
            BSTR raw = nullptr;
            // The variant points at raw, so the installer can hand back a message through its
            // argument. This method then owns that string: it copies it and frees it, and
            // SysFreeString accepts null.
            com::Variant returned = com::Variant::ByRef(VT_BSTR, &raw);
            installed = CallByName(plugins.get(), u"InjectFireFoxPlugin", {returned}).ToBool();
            if (raw) message = std::u16string(com::View(raw));
            SysFreeString(raw);
        },
        [&](const vb::ErrorInfo& error) {
            // Logged before the result is reset, so the entry shows how far the call had come.
            Debug::WriteLog(program(), u"SetUpFirefoxPlugin: " + error.description + u"; " +
                                           (installed ? u"True" : u"False") + u"; " + message);
            installed = false;
        });
    return installed;
}

void frmMainAct::SetUpHtmlControl() {
    auto& m = program().state.modMain;
    LogAndGoOn(program(), {}, [&] {
        using namespace ::HtmlctrlIE;
        auto& html = *HtmlctrlIE;
        html.PutProperty(iniFile, com::Variant(m.gstrDataFolder + u"\\html.ini"));
        html.Call(init);
        html.PutProperty(waitCount, com::Variant(LONG{1}));
        html.PutProperty(fgColor, com::Variant(modMain::ColourToHex(cpFore->Value())));
        html.PutProperty(bgColor, com::Variant(modMain::ColourToHex(cpBack->Value())));
        html.PutProperty(hoverColor, com::Variant(modMain::ColourToHex(cpBack->Value())));
        html.PutProperty(hoverShade, com::Variant(false));
        html.PutProperty(hoverShadeImg, com::Variant(false));
        html.PutProperty(hoverOverHighlight, com::Variant(false));
        html.PutProperty(allowBackgroundHover, com::Variant(true));
        html.PutProperty(canHighlight, com::Variant(false));
        html.PutProperty(pullWindowsToFront, com::Variant(true));
        // Stored last, so an error in any call above leaves htmlctrl in the state unchanged
        // instead of pointing at a half-prepared control.
        program().state.frmMainAct.htmlctrl = com::ComPtr<IDispatch>(html.Object());
    });
}

// Without the file an update is started at once. Otherwise each line replaces the one before it,
// so the box ends with the file's last line; an empty file leaves the box as it was.
void frmMainAct::ReadLastUpdate() {
    const std::u16string file = program().state.modMain.gstrDataFolder + u"\\LastUpdate.ini";
    if (!win::files::IsFile(file)) {
        cmdUpdate_Click();
        return;
    }
    for (const auto& line : vb::ReadLines(file))
        txtLastUpdate->Text(line);
}

int frmMainAct::DaysSinceLastUpdate() const {
    const auto last = com::date::Parse(vb::Trim(txtLastUpdate->Text()));
    // A date that cannot be read, or a day still to come, counts as no update yet.
    if (!last) return 1;
    // The cast drops the time of day, the fraction of the number: 45000.75 becomes 45000. An
    // update late yesterday thus counts as 1 day and one earlier today as 0, and step 26 updates
    // only above 0.
    const DATE lastDay = static_cast<DATE>(static_cast<long long>(*last));
    if (lastDay > Today()) return 1;
    return static_cast<int>(Today() - lastDay);
}

}  // namespace vl::app
