// The main form: the program's hidden controller, whose load builds the running program and whose
// unload takes it apart; its end is the program's end. Shown, the same form is the options
// dialog: its controls hold the user's current choices, which the rest of the program reads.
//
// This is one form description for both jobs (frmMainAct_design.cpp), with the components it
// hosts by ProgID (frmMainAct_hosted.cpp). Its files, all in app/mainform, are named by concern
// (app/README.md lists them): the load and the unload, the two ticks, localisation and the data
// folder, speech and voices, the toolbar's and the menus' commands, and the options dialog's
// fill, OK, Cancel and Reset, tabs, layout, switches, previews and alternative keypress. The
// load's and the unload's outside calls are recorded steps (app/shell/RecordedSteps.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/options/ColourPicker.h"
#include "app/reading/VLConds.h"
#include "app/shell/ProgramForm.h"
#include "app/shell/VBHotKey.h"
#include "interfaces/Config.h"
#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "interfaces/QLSPEECHCONTROLBASELib.h"
#include "platform/com/com_ptr.h"
#include "platform/forms/buttons.h"
#include "platform/forms/common_controls.h"
#include "platform/forms/common_dialog.h"
#include "platform/forms/control_array.h"
#include "platform/forms/hosted_control.h"
#include "platform/forms/lists.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/text_box.h"
#include "platform/forms/timer.h"
#include "platform/win/message_types.h"

namespace vl::app {

class ActiveReader;
class FirefoxReader;
class frmProns;

class frmMainAct : public ProgramForm {
public:
    frmMainAct() : ProgramForm(u"frmMainAct") {}
    ~frmMainAct() override;

    // The designed intervals of the timers, milliseconds.
    static constexpr std::uint32_t kHousekeepingMs = 200;  // tmrMouse
    static constexpr int kCtrlKeyMs = 1;                   // timerCtrlKey
    static constexpr int kWorkingMs = 100;                 // tmrWorking
    static constexpr int kTestSpeechMs = 5000;             // tmrTestSpeech
    // The designed size of the client area (the options dialog), in twips.
    static constexpr int kDesignedWidth = 5712;
    static constexpr int kDesignedHeight = 5580;

    // --- Timers (frmMainAct_timers.cpp)
    static constexpr std::uint32_t kFocusMs = 500;  // tmrFocus, once a foreground window is found
    // The focus tick: the window in front (the target of Play, MP3 and the look-ups), a new page
    // there (reading stops, the site check runs), PDF windows, and a tooltip waiting to be spoken.
    // Also called directly by handlers; a tick that starts while one runs returns at once.
    void tmrFocus_Timer();
    // One focus tick run at once through the timer's event, as the toolbar's MP3, Translate and
    // Dictionary commands and the Firefox reader's Halt and navStart ask for it.
    void RunFocusTick();
    // The opening of a command that reads what the user works in: everything spoken and shown
    // stops, then one focus tick makes mhwndForeground the window the user works in.
    void StopAllThenFocusTick();
    // The window with the keyboard focus in the thread of `ForeGroundHWND`; 0 when unknown.
    static win::HWND GetInnerIEWindow(win::HWND ForeGroundHWND);
    // The housekeeping tick: the hot key's toggle, a menu item to speak, the About tab's carets,
    // a window to bring to the front, and the deferred unload (and restart).
    void tmrMouse_Timer();

    // --- The dialog's procedures that the rest of the program calls
    void SaveControlPositions();
    void PlaceTabCaptions();
    void SetDefaultTRFont();
    void LoadSettings();
    void LoadDefaultSettings();
    void LoadTRSettings();
    void tbtab_Click();
    void cpFore_ColourEvent6() {}
    void cpBack_ColourEvent6() {}
    void sldSpeed_Click() {}
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdReset_Click();
    void WriteTRSet();
    void SendSettingsToPDF();
    void cmdProns_Click();
    // Shows the options dialog (the toolbar's options button, the tray icon and its menu):
    // centred on the screen whenever it comes up hidden, whatever size it has then, so that the
    // always-on-top toolbar, which rests in a corner of the screen, lies over none of it.
    void ShowDialog();
    void cmbVoices_Click();
    void clDict_FormShown(win::HWND window);
    void clDict_OKClicked();
    void Trans_Translate(std::u16string_view from, std::u16string_view to,
                         std::u16string_view word);
    frmProns& PronunciationEditor();
    // The editor, loaded (hidden) when it was not.
    frmProns& LoadedPronunciationEditor();

    // The unload's work (frmMainAct_unload.cpp): its first part on every request, its second
    // part once.
    void UnloadProgram();

    // --- The load (frmMainAct_load.cpp)
    bool CheckStartupWizard();
    void LoadLauncherTexts();
    bool SetUpFirefoxPlugin();
    void SetUpHtmlControl();
    void ReadLastUpdate();
    // The launcher texts that only the form reads ("X" when missing).
    struct LauncherTexts {
        std::u16string earlierVersionMessage;          // LauncherLocale.ini [Frm1Msg] "1"
        std::u16string oldPdfNotice;                   // [Frm1Msg] "3"
        std::u16string hideBar, showBar, openOptions;  // the tray menu's items
    } launcherTexts;

    // --- Speech (frmMainAct_speech.cpp: requests and word events; frmMainAct_voices.cpp: the
    // speech manager's set-up and the voice switches)
    void InitSpeechEngine();
    void GetCurSession();
    void access_AccessibilityText(std::u16string_view role, std::u16string_view strSpeechString,
                                  std::int32_t eSpeakingStatusSet, std::int32_t lngWords,
                                  std::int32_t lngTextCode);
    void m_oSpeechMan_OnSpeech(std::int32_t lWord, std::int32_t lSession);
    void cmdTestSpeech_Click();
    void tmrTestSpeech_Timer();
    void SwitchVoice();
    bool SwitchVoiceForMP3();
    void RestorePageVoice();
    // Speaks a text of the program's own (split at single blanks) under the own-text session.
    void SpeakOwnText(std::u16string_view text, bool pronunciations);
    // The translator window is showing; also enables or disables the toolbar's hover button.
    bool ISTransShowing();
    // The first top-level window (from the top down) whose title contains `title`: its handle
    // when it is visible, else 0; FindWindowByTitle returns it visible or not.
    static win::HWND FindVisibleWindowByTitle(std::u16string_view title);
    static win::HWND FindWindowByTitle(std::u16string_view title);

    // --- The dictionary and translation look-ups (frmMainAct_lookups.cpp)
    void VLToolbar_DictionaryLookup();
    void VLToolbar_Translate();
    void Translate(std::u16string_view text);
    // The selected word of the window in front for "Dictionary" or "Translator", or "".
    std::u16string GetSelection(std::u16string_view caller);
    bool IsDictShowing();
    bool IsPDFShowing();
    win::HWND GetTransHwnd();
    static std::u16string StripPunctuation(std::u16string_view text);

    // --- Saving as MP3 (frmMainAct_mp3.cpp)
    // What GetSelectionMP3 answers in place of a text when the PDF reader is in front: its
    // reading plug-in was asked to save its selection, or nothing was done because a dictionary
    // or translator window shows.
    static constexpr std::u16string_view kPdfSavesMarker = u"xAxDxOxBxE";
    static constexpr std::u16string_view kPdfRefusedMarker = u"xAxDxOxBxEBADMP3";
    // PDFInternalName when the PDF monitor names no window: a title that no window has.
    static constexpr std::u16string_view kNoPdfTitle = u"alskcjlakehclweclsehcljerh2";
    // The toolbar's MP3 button: the selection, or on request the whole page, saved as MP3.
    void VLToolbar_MP3();
    // The selection of mhwndForeground, "" when there is none, or one of the markers above.
    std::u16string GetSelectionMP3();
    // The whole text of the page in front; "" on failure.
    std::u16string GetWholeHTMLDoc();
    // The PDF monitor's "On,No" / "Off,<title>": the busy flag and the PDF window's title.
    void clsPdfEye_PDFNav(std::u16string_view URL);
    // Makes the PDF monitor's (clsPdfEye's) PDFNav reach clsPdfEye_PDFNav; each new monitor once.
    void ListenToPdfEye();

    // Blocks the user-interface thread for `NbSec` seconds, processing nothing.
    static void Pause(float NbSec);
    // --- Switching speech on and off (frmMainAct_toggle.cpp)
    // Stops every reading, then tells the add-ons on the settings bus; its failures (no
    // controller yet, for one) reach the caller.
    void StopSpeech();
    // Switches speech off, or back on, for the CTRL key, the hot key, Play and MP3.
    void ToggleSpeech();
    // One tick of the CTRL-key timer: a new press of CTRL toggles speech.
    void timerCtrlKey_Timer();
    // The hot key: its toggle is left to the next housekeeping tick.
    void HotKey_HotkeyPressed();
    // --- The toolbar's commands (frmMainAct_toolbar.cpp)
    // Connects the toolbar object's events to this form's handlers.
    void AdviseToolbarEvents();
    void VLToolbar_HoverOn(bool State);
    void VLToolbar_Hide();
    void VLToolbar_ShowSettings();
    void VLToolbar_ClosingPosition(std::int32_t X, std::int32_t Y);
    // Shows the toolbar (only for a page that passed the site check) or hides it with its mask.
    void ShowHideBar(bool show);
    // Makes the speech manager's word events reach m_oSpeechMan_OnSpeech on this form's thread.
    void ListenToSpeechEvents();
    // --- Play and stopping everything (frmMainAct_play.cpp)
    // The toolbar's Play: reads the selection of the application in front, or stops the reading
    // that an earlier Play started. Its failures end it with the Play state reset, logged.
    void VLToolbar_Play();
    // Stops speech, the page's highlighting and the Play state; never fails its caller.
    void access_StopAll();
    // The Play button as Stop (True) or Play (False); the MP3 button follows.
    void SetPlayButtonState(bool StopButton);
    void ShowHideMP3Button(bool State);
    void ShowHidePlayButton(bool State);
    // Moves the pointer to a point of hWnd's client area given in twips; True when it moved.
    bool SetCursorPosition(win::HWND hWnd, std::int32_t xPos, std::int32_t yPos);
    // The selection as Play speaks it: a blank after every full stop that ends a word, so that
    // the engine hears sentence ends, while a decimal point ("3.5") stays as it is.
    static std::u16string SpacedSentences(std::u16string_view selection);
    // --- The tray icon and the pop-up menus (frmMainAct_tray.cpp)
    void Vl4tray_leftdbclick(std::int32_t x, std::int32_t y);
    void Vl4tray_rightclick(std::int32_t x, std::int32_t y);
    void Vl4tray_balloonClick() {}
    void ShowPopup();
    void CreateMenu(bool Systray, bool Speaking);
    void cP_ItemHighlight(std::int32_t ItemNumber, bool bEnabled, bool bSeparator);
    void cP_Click(std::int32_t ItemNumber);
    void SpeakMenuItemText(std::u16string& text);
    // --- The data-file update (frmMainAct_update.cpp)
    void cmdUpdate_Click();
    void WriteLastUpdate();
    bool DownloadUpdateFile(std::u16string_view name);
    void SnapshotVoiceFiles();
    bool VoiceFilesChanged();

    // --- The pop-up notices (frmMainAct_popups.cpp)
    void PopupSettings();
    void CreateUpdatePopup();
    void AddPopup();
    void mobjPopups_PopupMessageClicked(IDispatch* item);
    void tmrWorking_Timer();

    // --- The data folder (frmMainAct_datafiles.cpp)
    // The files seeded from the program folder, in their order.
    static constexpr std::array<std::u16string_view, 17> kSeededFiles{
        u"html.ini",     u"sites.ini",      u"pron.ini",   u"gran.ini",     u"safevoices.ini",
        u"voicemap.ini", u"version.ini",    u"TRSet.ini",  u"settings.ini", u"userprons.ini",
        u"SRSites.ini",  u"Dictionary.ini", u"Config.ini", u"Default.ini",  u"DefaultTRSet.ini",
        u"sub.ini",      u"lang.ini"};
    static constexpr std::int32_t kDefaultMP3SizeLimit = 13000;
    void CopyDataFiles();
    void CopyDataFile(std::u16string_view name);
    // Config.ini's limit; 13000 when it is missing or not a positive decimal number.
    std::int32_t GetMP3SizeLimit();

    // --- The Firefox page reader's events (frmMainAct_firefox.cpp)
    // Makes the events of `reader` reach the handlers below while it is htmlctrlFF.
    void ListenToFirefoxReader(IDispatch* reader);
    void htmlctrlFF_Halt();
    void htmlctrlFF_navStart(const std::u16string& url, std::int32_t wnd);

    // --- Localisation (frmMainAct_locale.cpp)
    void LoadLocaleStrings();
    void LocaliseControls();
    void LocaliseProns();

    // The reader-font members: the text reader window's font between the font dialog and OK.
    std::u16string m_FontName;
    std::int16_t m_FontSize = 0;
    bool m_FontBold = false;
    bool m_FontItalic = false;
    bool m_FontUnderline = false;
    bool m_FontStrikethru = false;

    // --- The options dialog's tabs, layout, caption boxes and alternative keypress (app/options)
    // A control's designed place (twips, in its container) and font size (points, 0: no font),
    // as SaveControlPositions records it; all 0 for a control that the layout leaves alone.
    struct ControlPosition {
        float Left = 0, Top = 0, Width = 0, Height = 0, FontSize = 0;
    };
    // One element per control, in the order of Controls() (element 0 for the first control).
    std::vector<ControlPosition> m_ControlPositions;
    float m_DesignScaleWidth = 0, m_DesignScaleHeight = 0;
    void ResizeControls();
    void ReturnControls();
    void chkSmaller_Click();
    // The check boxes that act at once (app/mainform/frmMainAct_switches.cpp).
    void chkSpeech_Click();
    void chkReadBrowse_Click();
    void chkIdentify_Click();
    void chkHotkey_Click();
    void chkAlwaysStart_Click();
    void chkAdvanced_Click();
    void chkSelection_Click();
    void chkHighlight_Click();
    void chkTextRead_Click();
    // The choices that act at once (app/mainform/frmMainAct_choices.cpp).
    void cmbReaderWin_Click();
    void cmdTRFont_Click();
    // The live previews (app/mainform/frmMainAct_previews.cpp).
    void rdShadeover_Click();
    void rdMouseUnderline_Click();
    void sdrOpacity_Change();
    void sdrUnderline_Change();
    void sldSpeed_MouseUp(int button);
    void clrShadeover_ColourEvent3(std::int32_t colour);
    void cpFore_ColourEvent3();
    void cpBack_ColourEvent3();
    void fraAbout_MouseMove();
    void tbtab_MouseMove();
    void chkAdvanced_MouseMove();
    static std::u16string GetKeyName(int keyCode);
    void txtHotKeyAssign_GotFocus(int index);
    void txtHotKeyAssign_KeyPress(int index, int& keyAscii);
    void txtHotKeyAssign_KeyDown(int index, int& keyCode, int shift);
    void ApplyHotKeySettings();
    // The assignment box names a combination (neither empty nor "None").
    bool HotKeyAssigned();

    // --- The controls (frmMainAct_design.cpp places them)
    forms::Ref<forms::CheckBox> chkSpeech{*this, u"chkSpeech"};
    forms::Ref<forms::CheckBox> chkSelection{*this, u"chkSelection"};
    forms::Ref<forms::CheckBox> chkReadBrowse{*this, u"chkReadBrowse"};
    forms::Ref<forms::CheckBox> chkContRead{*this, u"chkContRead"};
    forms::Ref<forms::CheckBox> chkIdentify{*this, u"chkIdentify"};
    forms::Ref<forms::TextBox> txtHyper{*this, u"txtHyper"};
    forms::Ref<forms::CheckBox> chkUse{*this, u"chkUse"};
    forms::Ref<forms::CheckBox> chkMP3{*this, u"chkMP3"};
    forms::Ref<forms::CheckBox> chkUseCtl{*this, u"chkUseCtl"};
    forms::Ref<forms::CheckBox> chkHotkey{*this, u"chkHotkey"};
    forms::Array<forms::TextBox> txtHotKeyAssign{*this, u"txtHotKeyAssign"};
    forms::Ref<forms::CheckBox> chkHighlight{*this, u"chkHighlight"};
    forms::Ref<ColourPicker> cpFore{*this, u"cpFore"};
    forms::Ref<ColourPicker> cpBack{*this, u"cpBack"};
    forms::Ref<forms::CheckBox> chkShowIcon{*this, u"chkShowIcon"};
    forms::Ref<forms::CheckBox> chkTextRead{*this, u"chkTextRead"};
    forms::Ref<forms::ComboBox> cmbVoices{*this, u"cmbVoices"};
    forms::Ref<forms::Slider> sldSpeed{*this, u"sldSpeed"};
    forms::Ref<forms::CommandButton> cmdTestSpeech{*this, u"cmdTestSpeech"};
    forms::Ref<forms::CheckBox> chkUpdateSite{*this, u"chkUpdateSite"};
    forms::Ref<forms::CommandButton> cmdUpdate{*this, u"cmdUpdate"};
    forms::Ref<forms::TextBox> txtLastUpdate{*this, u"txtLastUpdate"};
    forms::Ref<forms::TabStrip> tbtab{*this, u"tbtab"};
    forms::Ref<forms::TabStrip> tbTabSpeech{*this, u"tbTabSpeech"};
    forms::Ref<forms::CommandButton> cmdOK{*this, u"cmdOK"};
    forms::Ref<forms::CommandButton> cmdProns{*this, u"cmdProns"};
    forms::Ref<forms::ComboBox> cmbReaderWin{*this, u"cmbReaderWin"};
    forms::Array<forms::Image> imgBack{*this, u"imgBack"};
    forms::Ref<forms::ImageList> ImageList1{*this, u"ImageList1"};
    forms::Ref<forms::TimerControl> tmrMouse{*this, u"tmrMouse"};
    forms::Ref<forms::TimerControl> timerCtrlKey{*this, u"timerCtrlKey"};
    forms::Ref<forms::TimerControl> tmrWorking{*this, u"tmrWorking"};
    forms::Ref<forms::TimerControl> tmrFocus{*this, u"tmrFocus"};
    forms::Ref<forms::TimerControl> tmrTestSpeech{*this, u"tmrTestSpeech"};
    forms::Ref<forms::CheckBox> chkSmaller{*this, u"chkSmaller"};
    forms::Ref<forms::CheckBox> chkAdvanced{*this, u"chkAdvanced"};
    forms::Ref<forms::TextBox> txtOnlineHelp{*this, u"txtOnlineHelp"};
    forms::Ref<forms::TextBox> txtVisitVL{*this, u"txtVisitVL"};
    forms::Ref<forms::TextBox> txtVisitCredits{*this, u"txtVisitCredits"};
    forms::Ref<forms::Frame> fraAbout{*this, u"fraAbout"};
    forms::Ref<forms::CheckBox> chkAlwaysStart{*this, u"chkAlwaysStart"};
    forms::Ref<forms::TextBox> chktrfont{*this, u"chktrfont"};
    forms::Ref<forms::OptionButton> rdShadeover{*this, u"rdShadeover"};
    forms::Ref<forms::OptionButton> rdMouseUnderline{*this, u"rdMouseUnderline"};
    forms::Ref<ColourPicker> clrShadeover{*this, u"clrShadeover"};
    forms::Ref<forms::Slider> sdrOpacity{*this, u"sdrOpacity"};
    forms::Ref<forms::Slider> sdrUnderline{*this, u"sdrUnderline"};
    forms::Ref<forms::CommonDialog> CommonDialog1{*this, u"CommonDialog1"};
    // The components hosted by ProgID (frmMainAct_hosted.cpp): the HTML highlight control, the
    // notification-area icon and the URL finder.
    static constexpr std::u16string_view kTrayProgId = u"VL4TRAY.Vl4trayCtrl.1";
    static constexpr std::u16string_view kLinkscoutProgId = u"LINKSCOUT.LinkscoutCtrl.1";
    forms::Ref<forms::HostedControl> HtmlctrlIE{*this, u"HtmlctrlIE"};
    forms::Ref<forms::HostedControl> Vl4tray{*this, u"Vl4tray"};
    forms::Ref<forms::HostedControl> Linkscout{*this, u"Linkscout"};
    // The six caption boxes laid over the tabs of tbtab, in tab order.
    static constexpr std::array<std::u16string_view, 6> kTabCaptionBoxes{
        u"txtSpeech", u"txtCustom", u"txtAppearance", u"txtProg", u"txtMask", u"txtAbout"};
    // The frames each tab of tbtab shows (tab 1 first).
    static const std::array<std::vector<std::u16string_view>, 6>& TabFrames();

    // The hover reader `access`, made with its events wired on first use (frmMainAct_access.cpp).
    VLConds& access();

    // The alternative key press (frmMainAct_hotkey.cpp), saved switched off; the options set
    // the user's key at start-up.
    forms::Ref<VBHotKey> HotKey{*this, u"HotKey"};

protected:
    void Design() override;
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_MouseMove(int button, int shift, double x, double y) override;

private:
    // The steps of access_AccessibilityText, under its trap: the pronunciations of the current
    // site; the words of the request (the page reader's unit, or the text given; false when there
    // are none); the page's highlighting (false when speech is toggled off); the request's
    // settings; the text reader window's words; Firefox's own Speak event, given a second to
    // arrive; the pointer's hourglass while a speech-server voice fetches its audio.
    void UsePronunciationsOfSite();
    bool TakePageWords(ActiveReader& reader, bool inFirefox, bool equation);
    bool TakeTextWords(std::u16string_view text, bool inFirefox, bool saveMp3);
    bool HighlightForSpeech(ActiveReader& reader, bool saveMp3);
    com::ComPtr<IqlSpeechSettings> SpeechSettingsFor(bool saveMp3);
    void ShowWordsInTextReader();
    static void WaitForFirefoxSpeakEvent(FirefoxReader& firefox);
    void ShowServerVoiceWait(bool textReader);
    // The steps of m_oSpeechMan_OnSpeech: the end of a request read in Firefox (the next
    // sentence of a Play request, else stop); the end of any other request; a word reached.
    void EndOfFirefoxText(FirefoxReader& firefox, bool textReader);
    void EndOfText(FirefoxReader& firefox, bool textReader);
    void FollowWord(std::int32_t lWord, FirefoxReader& firefox, bool textReader);

    void DesignSpeechTabs();
    void DesignAppearanceTabs();
    void DesignProgramTabs();
    void DesignHiddenParts();
    // Wires the dialog's handlers to the designed controls (app/options).
    void WireOptionsDialog();
    void WireCaptionBoxes();
    void WireSwitches();
    void WireChoices();
    void WirePreviews();
    // The warning when the text and background pickers hold the same colour.
    void CheckSameColours();
    void DesignHotKey();
    void DesignHostedControls();
    // Play's steps; VLToolbar_Play contains their failures.
    void PlaySelection();
    // Its steps: a press while reading stops everything; otherwise every reading stopped and
    // speech switched back on, then the PDF reader asked to speak its own selection, or the
    // selection of the page under the pointer (Firefox's or the highlight control's, else the
    // Office document's) taken into gstrOfficeText; a message when there is none.
    void StopPlaying();
    void StopAndWakeSpeech();
    void PlayInPdfReader();
    void TakePlaySelection(bool firefoxPath);
    void ShowNothingSelected();
    // The load from step 7 on, each statement under the load's trap.
    void LoadTrapped();
    // Its parts: whether Firefox is read through the bridge, the dialog hidden; the data files,
    // the speech engine, the toolbar, the settings and the page readers; the dialog's texts, tabs
    // and values; the hover reader, OK's first apply, the tray icon and the settings bus.
    void LoadFirefoxSupportAndHide();
    void LoadComponents();
    void LoadDialog();
    void StartWorking();
    void WireTrayEvents(forms::HostedControl& tray);
    // A new menu object in cP, owned by this form, with the call-window hook installed.
    void OpenMenuObject();
    // CreateMenu's steps: hold the readers still and answer whether the dictionary item is
    // offered (one word selected, a dictionary address configured); the items; the menu shown
    // until the user chooses (its item number); what the chosen item does.
    bool PrepareMenu();
    void AddMenuItems(IDispatch* menu, bool Systray, bool dictionary);
    LONG ShowMenu(IDispatch* menu, bool Systray);
    void ActOnTrayChoice(LONG chosen);
    void ActOnSelectionChoice(LONG chosen, bool dictionary);
    // A new dictionary object in clDict on the data folder, the hover frame gone.
    IDispatch* NewDictionary();
    // Exit without a prompt: the menu's hook, the menu and the pop-up notices go, and the program
    // unloads at the next housekeeping tick.
    void DropPopupsAndUnload();
    // The tray icon with this file of the program folder, the caption as its tooltip, shown.
    void ShowTrayIcon(std::u16string_view iconFile);
    // Calendar days from the date in txtLastUpdate to today; 1 when it is unreadable or to come.
    int DaysSinceLastUpdate() const;
    // UnloadProgram's parts under its trap: stop (the Firefox bridge, the toolbar, a second's
    // wait, everything stopped and broadcast); quiet (the timers, the hover reader, the bus
    // callback, the dialog hidden); give back what the program holds for the whole system.
    struct UnloadSteps;
    void StopForUnload(UnloadSteps& steps);
    void QuietForUnload(UnloadSteps& steps);
    void GiveBackForUnload(UnloadSteps& steps);
    void WriteMiscSet();
    // Its parts, in the settings object's order, each member under the write's own trap.
    struct MiscSetWrite;
    void WriteGeneralOptions(MiscSetWrite& write);
    void WriteLinkAndHotKeyOptions(MiscSetWrite& write);
    void WriteMaskAndMp3Options(MiscSetWrite& write);
    void WriteToolbarOptions(MiscSetWrite& write);
    // The settings object's values into the controls and the toolbar: the stored settings, or
    // the shipped defaults (app/mainform/frmMainAct_settings.cpp).
    void FillControls(_clsMiscSet* from, bool defaults);
    // Its steps, in the order the fill runs them, each value under the fill's own trap.
    struct SettingsFill;
    void FillSpeed(SettingsFill& fill);
    void FillBoxesAndColours(SettingsFill& fill);
    void FillHyperText(SettingsFill& fill);
    void FillMask(SettingsFill& fill);
    void FillToolbar(SettingsFill& fill);
    void FillVoice(SettingsFill& fill);
    void FillHotKey(SettingsFill& fill);
    void FillDependentControls(SettingsFill& fill);
    void FillHover(SettingsFill& fill);
    void ShowReaderSettings(_clsTRSet* reader);
    // A member of the toolbar object; error 91 when there is none.
    com::Variant CallToolbar(std::u16string_view member, std::vector<com::Variant> args = {});
    // Cancel's reload: the toolbar is left as it is.
    bool mblnReloading = false;
    // Every value the add-ons follow, through a new settings-bus controller.
    void BroadcastSettings(std::u16string_view voice);
    // A member of the Firefox reader, when there is one; its errors are ignored.
    void SetFirefoxReader(std::u16string_view member, com::Variant value);
    // A check box counts as on when ticked or grey.
    static bool IsOn(forms::CheckBox& box);

    // What LoadSettings put into the controls whose control cannot hold every stored value (the
    // slider's positions, the link text's length, the voice list): OK writes the stored value
    // back when the control still shows what the load put there.
    struct LoadedValues {
        std::int32_t speed = 0;
        int speedPosition = 0;
        std::u16string hyperText;
        std::u16string hyperTextShown;
        std::u16string voiceID;
        std::u16string voiceShown;
        std::int16_t opacity = 0, thickness = 0;
        int opacityPosition = 0, thicknessPosition = 0;
    };
    std::optional<LoadedValues> loaded_;
    std::shared_ptr<frmProns> prons_;
    // The settings-bus controller of the unload's stop broadcast, kept until the form ends.
    com::ComPtr<IqlCommunicationController> unloadController_;
    com::ComPtr<IqlCommunicationController2> unloadController2_;
    std::unique_ptr<VLConds> access_;
    // A focus tick is running (it may wait for the user inside the site check).
    bool inFocusTick_ = false;
    void FocusTick();
};

}  // namespace vl::app
