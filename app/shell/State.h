// The main program's shared state: the one declaration of every program-wide variable that its
// parts read and write (the variables of the modules modMain and modHook, and the members of the
// main form that other parts use).
//
// Everything lives in one ProgramState owned by the Program (Program.h), never in globals, so a
// test can build several programs side by side. All of it is read and written on the program's
// user-interface thread only, so nothing here is locked. Values start at zero, empty or nothing,
// unless a comment says otherwise.
//
// Types follow the variables' kinds: String is std::u16string, Boolean is bool (it becomes the
// 16-bit True = -1 only where it crosses an interface), 16-bit and 32-bit numbers are the signed
// integers of that size, window handles are win::HWND. Objects are counted references; setting
// one to nullptr releases it. An object whose class another part of the system builds and that
// is only called late-bound is held as an IDispatch until a typed interface serves it better.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/Config.h"
#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "interfaces/QLSPEECHCONTROLBASELib.h"
#include "interfaces/QLSPEECHCONTROLLib.h"
#include "interfaces/ReadingCodes.h"
#include "platform/com/com_ptr.h"
#include "platform/com/event_connection.h"
#include "platform/com/variant.h"
#include "platform/win/message_types.h"
#include "platform/win/named_mutex.h"

namespace vl::app {

using com::ComPtr;
using win::HWND;

// modMain's variables.
struct ModMainVariables {
    // --- Start-up, environment and the program's life
    // The per-user data folder: the application-data folder + "\Quillon Systems\Vocaline\6.0",
    // without a trailing "\"; empty when the application-data folder cannot be found.
    std::u16string gstrDataFolder;
    // The version query reports Windows 6.2 (Windows 8 and every later version).
    bool gblnWindows8 = false;
    // FFPlay.dat exists in the data folder at start-up: a Boolean held in a Variant.
    com::Variant gvarFFPlay;
    // True from start-up until the hover reader first gives the options dialog the focus.
    bool gblnFocusDialogOnce = false;
    // The single-instance mutex, created initially owned and held until the unload closes it.
    std::optional<win::NamedMutex> ghAppMutex;
    // Firefox windows are handled at all (ff.dat found in the program folder).
    bool gblnFirefoxSupported = false;
    // Firefox is handled through accessibility instead of the extension bridge.
    bool gblnFirefoxByAccessibility = false;
    // The main form's unload has begun; a load in progress stops.
    bool gblnUnloading = false;
    // The shared last-message text: error descriptions and notices, shown by the message window.
    std::u16string gstrMessage;
    // Set by every load of the message window, never cleared.
    bool gblnMessageShown = false;

    // --- The user's options, mirrored from the options dialog
    bool gblnSpeechEnabled = false;    // speech is enabled
    bool gblnContRead = false;         // read the next sentence automatically
    bool gblnHighlight = false;        // colour text as it is spoken
    bool gblnSpeakSelections = false;  // speak text selections only; hover reading is off
    bool gblnReadOptions = false;      // speak the program's own options and menus
    bool gblnSelectionMade = false;    // a mouse selection may just have been made
    bool gblnIdentifyLinks = false;    // links are announced
    bool gblnTRSingle = false;         // the text reader window shows one word at a time
    std::int16_t gintHotKeyCode = 0;   // key code of the alternative key press

    // --- Where the pointer and the user are
    bool gblnOverFirefox = false;         // the window under the pointer is a Firefox window
    bool gblnOverOfficeDocument = false;  // a Word document shown inside a browser window
    bool gblnOverBrowserCombo = false;    // a browser drop-down is under the pointer
    HWND glngHwndUnderMouse = 0;          // window under the pointer at the last reading pass
    HWND glngLastHoverHwnd = 0;           // window under the pointer at the last change of window
    HWND glngIEServerHwnd = 0;            // the page's document window at or above it (0: none)
    std::u16string gstrClassUnderMouse;   // class of the window under the pointer
    bool gblnHoverWindowChanged = false;  // the last pass saw another window (or failed)
    bool gblnLastPassRead = false;        // the last pass handled a readable window
    bool gblnRetrieving = false;          // a reading pass runs (the hover reader's guard)
    std::int32_t glngReadState = ReadState::OwnWindowNotRead;      // a ReadState
    std::int32_t glngSelectionKind = SelectionKind::WordDocument;  // a SelectionKind
    bool gblnHoverArmed = false;        // hover reading is armed on a readable page
    bool gblnMouseHooked = false;       // the low-level mouse hook is installed
    std::uintptr_t ghMouseHook = 0;     // the low-level mouse hook
    bool gblnScreenReadSite = false;    // the current site is read through accessibility
    std::int16_t gintLastTextCode = 0;  // text code of the unit last taken by continuous reading
    std::u16string gstrLastCode99Text;  // last text spoken with text code 99 (repeat guard)
    std::u16string gstrLastAccText;     // last text for which accessibility text was raised
    bool gblnRestartContRead = false;   // the next continuous step treats the unit as new
    bool gblnStopAfterLabel = false;    // a code 2 or 99 unit was handed over: stop at the next
    bool gblnUnitReady = false;         // continuous reading has a unit to speak
    HWND glngDictHwnd = 0;              // the dictionary window while it is shown
    std::u16string gstrOfficeText;      // the shared selection text

    // --- The site check and per-site options
    std::u16string gstrLastURL;        // the page address last validated
    bool gblnValidSite = false;        // the current page passed the site check
    std::u16string gstrLastHost;       // last host found unlisted (or whose frames failed)
    ComPtr<_clsSites> gobjSites;       // the site list, created on first use
    std::int32_t glngSiteID = 0;       // id of the listed site last checked
    bool gblnFrameSite = false;        // that site has DoFrames set
    std::u16string gstrFrameHost;      // host of the last listed frame address
    std::u16string gstrFrameURL;       // and its address
    bool gblnSiteVoiceInUse = false;   // a site's voice replaced the user's voice
    std::int32_t glngUserVoiceID = 0;  // the user's voice, saved while a site voice is used
    bool gblnOnlinePDF = false;        // the online PDF reader is offered
    bool gblnOnlinePDFAsking = false;  // the online PDF question is open
    std::u16string gstrPDFAskedURL;    // the PDF address asked about in this visit of its page
    std::int32_t glngLastPdfHwnd = 0;  // the last browser window handed to the PDF monitor

    // --- Speech requests
    std::vector<ComPtr<IqlWord>> gaoWords;         // the word objects of the last request
    std::vector<std::u16string> gastrWords;        // its words as read
    std::vector<std::u16string> gastrTickerWords;  // the words the text reader window shows
    std::int32_t glngLastWordIndex = 0;            // highest index of gaoWords
    bool gblnSpeaking = false;                     // a request was sent, its end not yet reported
    bool gblnSpeakingOwnText = false;              // the program's own text is being spoken
    bool gblnTestSpeech = false;                   // a test sentence is being spoken
    bool gblnSpeechToggledOff = false;             // speech switched off by CTRL or the hot key
    std::int32_t glngLastCtrlState = 0;            // CTRL state at the last toggle by CTRL
    bool gblnEngineSavingMp3 = false;              // the engine reported that it saves MP3
    bool gblnPeerSpeaking = false;                 // a peer reports on the bus that it speaks
    bool gblnPronsOpen = false;                    // the pronunciation editor is open
    bool gblnMenuShowing = false;                  // the program's pop-up menu is open

    // --- Voices
    std::int32_t glngVoiceID = 0;              // the voice in use (above 199: a server voice)
    std::int32_t glngVoiceBeforeFallback = 0;  // saved before a fallback or MP3 voice switch
    // The fallback voice id as text while a secure-page fallback is used, "-1" when the fallback
    // switched speech off, else empty.
    std::u16string gstrFallbackMark;
    bool gblnFallbackVoiceInUse = false;   // a secure-page fallback replaced a server voice
    bool gblnVoiceSupportsEvents = false;  // the voice in use reports word events
    bool gblnVoiceSupportsMp3 = false;     // the voice in use can save MP3

    // --- Localised texts and addresses of the options dialog, read at start-up (empty: the
    // dialog's built-in text or address is used)
    std::u16string gstrLocColorsMessage;  // Message / Colors
    std::u16string gstrLocPronMessage;    // Message / Pronunciation
    std::u16string gstrLocAltMessage;     // Message / Alt
    std::u16string gstrLocShiftMessage;   // Message / Shift
    std::u16string gstrLocCreditsURL;     // ViewCredits / URL
    std::u16string gstrLocSiteURL;        // OpenSite / URL
    std::u16string gstrLocHelpURL;        // OnlineHelp / URL

    // --- Localisation
    // The further localised texts, by their key pair "First-Second" (ExitMenu-OpenOptions); a
    // missing one reads empty and its user shows its own text.
    std::map<std::u16string, std::u16string> gLocalisedTexts;
    // A localised caption of the six tabs differs from the designed one: the caption boxes over
    // the tabs stay hidden.
    bool gblnTabCaptionsLocalised = false;
};

// modHook's variables.
struct ModHookVariables {
    std::uintptr_t ghFocusHook = 0;  // the focus event hook, 0 when none
    std::u16string gstrFirefoxURL;   // page address of the focused Firefox document
    std::u16string gstrAccRole;      // role text of the last accessible object examined
    std::u16string gstrAccText;      // name or value of the object last examined
    // The cursor set in force: 0 the system's, 1 the block-speech set, 2 the speech set.
    std::int16_t gintCursorSet = 0;
    // Copies of the system arrow, I-beam and hand cursors taken at the load, and the two sets
    // loaded from the program folder, each in that order; 0 where a file could not be loaded.
    std::array<std::uint32_t, 3> savedSystemCursors{};
    std::array<std::uint32_t, 3> speechCursors{};
    std::array<std::uint32_t, 3> blockSpeechCursors{};
};

// The main form's members that other parts use. They live from the form's load to its unload,
// which releases every object here.
struct MainFormMembers {
    // --- The program's life
    bool blnUnload = false;  // the housekeeping tick is to stop all and unload the main form
    bool mblnInFormLoad = false;
    bool blnMidLoading = false;
    bool mblnRestartPending = false;
    bool mblnUpdating = false;
    bool mblnVoiceFilesChanged = false;
    std::u16string mstrSafeVoicesSnapshot;
    std::u16string mstrVoiceMapSnapshot;
    std::int32_t mlngCallbackCookie = 0;
    std::int32_t mlngMP3SizeLimit = 0;

    // --- Localised texts and what the start-up checks found
    std::array<std::u16string, 22> strings;  // string1 ... string21 at indexes 1 to 21
    std::array<std::u16string, 5> PDF;       // PDF1 ... PDF4 at indexes 1 to 4
    std::u16string TranslatorWindowTitle;
    std::u16string mstrDictionaryWindowTitle;
    std::u16string Locale;
    std::u16string AcrobatPath;
    bool PDFInstalled = false;
    bool PDFCompatibleVersion = false;
    bool blnFirefoxInstalled = false;
    std::u16string mstrPDFViewerURL;
    std::u16string mstrPDFProxyURL;

    // --- Component objects
    ComPtr<IqlSpeechManager> m_oSpeechMan;
    ComPtr<IqlSpeech> m_oSpeech;
    ComPtr<IqlVoiceManager> m_oVoices;
    std::vector<ComPtr<IqlVoice>> mavarVoices;              // in the speech manager's order
    std::array<ComPtr<IqlPronunciations>, 2> maoPronLists;  // the user's list, the site list
    ComPtr<IqlPronunciations> oCurrentPronFile;
    std::u16string MP3Voice;
    ComPtr<IDispatch> HtmlctrlIE;  // the HTML highlight control hosted on the form
    ComPtr<IDispatch> Vl4tray;     // the notification-area icon control hosted on the form
    ComPtr<IDispatch> htmlctrl;    // the active reader object
    ComPtr<IDispatch> htmlctrlFF;  // the Firefox interface object
    ComPtr<IDispatch> TRW;         // the text reader window; releasing it closes the window
    ComPtr<_clsMiscSet> clsConfig;
    ComPtr<IDispatch> clsPdfEye;
    ComPtr<IDispatch> VLToolbar;
    ComPtr<IqlCommunicationController> mobjController;
    ComPtr<IqlCommunicationController2> mobjController2;
    ComPtr<IqlCommunicationReceiver> m_oCommunicationReciever;
    ComPtr<IDispatch> mobjPopups;
    ComPtr<IDispatch> mobjUpdatePopup;
    ComPtr<IDispatch> Trans;
    ComPtr<IDispatch> mobjDictionary;
    ComPtr<IDispatch> clDict;
    ComPtr<IDispatch> cP;  // the pop-up menu, while one is up
    // The Firefox reader made last: shut down before another is made.
    ComPtr<IDispatch> mobjFirefoxBridge;

    // --- Where the pointer and the user are
    bool ReadingInFireFox = false;
    // The address of the extension's last navigation notice: its handling stopped the reading for
    // it, and a text the extension sent after it belongs to that page.
    std::u16string mstrFirefoxNavigatedURL;
    HWND hwndLastIEWindow = 0;
    HWND hwndLastFFWindow = 0;
    HWND mhwndForeground = 0;  // the last foreground window of another thread
    HWND mhwndBringToFront = 0;
    HWND mhwndLastURLWindow = 0;
    std::u16string mstrLastFocusURL;
    bool m_bln_SecureSite = false;
    std::u16string PDFInternalName;
    std::uintptr_t hHook = 0;  // the call-window hook while a menu is up
    bool mblnIsHooked = false;

    // --- Speech requests
    std::int16_t mintSession = 0;
    bool blnSpeakingSelection = false;
    bool blnMakingMP3 = false;
    bool mblnReaderWordsPending = false;
    std::u16string mstrLastFirefoxText;
    std::uint32_t mlngLastPlayTick = 0;
    com::Variant gblnWholePageMP3;  // 1 or 0 from the dialog's MP3 option

    // --- Hand-overs between events and timers
    bool m_blnHotkeyPressed = false;
    std::u16string mstrMenuItemText;
    std::u16string mstrScreenReadText;
    bool ToolbarShowing = false;
    bool blnMinimizeClickedLast = false;

    // --- Speech events
    com::EventConnection mobjSpeechEvents;  // the speech manager's word events to the form
    // The session of the last request read in Firefox (0: none); only its end goes on with the
    // next Firefox sentence.
    std::int16_t mintFirefoxSession = 0;
    // The bridge's count of speech texts when that request began: a newer text has stopped it.
    std::int32_t mlngFirefoxTextsAtSpeak = 0;
    // --- The pop-up manager's events to the form, while the manager is held
    com::EventConnection mobjPopupsEvents;
};

class VBHotKey;
struct clsSubclass;

// modHotkey's two collections, each made on first use and released when it becomes empty
// (nullopt), in the order their entries were added. The controls are the form's; an entry goes
// when its control stops.
struct ModHotkeyVariables {
    // The subclassed windows' records, keyed "hwnd:" and the handle in decimal.
    std::optional<std::vector<std::pair<std::u16string, std::shared_ptr<clsSubclass>>>>
        gcolSubclassed;
    // The hot-key controls that have started, keyed by their UniqueKey.
    std::optional<std::vector<std::pair<std::u16string, VBHotKey*>>> gcolHotKeys;
};

// The speaking status of a request that speaks the selection: the page reader's unit where the
// selection hook is armed over a browser page, else the text given.
inline std::int32_t SelectionStatus(const ModMainVariables& m) {
    return m.glngSelectionKind == SelectionKind::BrowserPage ? SpeakingStatus::Page
                                                             : SpeakingStatus::Selection;
}

// Hover reading stops following the pointer until a reading pass arms it again: the opening step
// of every command that speaks or shows something of its own, and of every end of speech.
inline void DisarmHover(ModMainVariables& m) {
    m.gblnHoverArmed = false;
}

// Firefox is read through accessibility and the pointer is over it: the toolbar's reading
// commands leave it to the accessibility reader.
inline bool FirefoxReadByAccessibility(const ModMainVariables& m) {
    return m.gblnFirefoxByAccessibility && m.gblnOverFirefox;
}

struct ProgramState {
    ModMainVariables modMain;
    ModHookVariables modHook;
    MainFormMembers frmMainAct;
    ModHotkeyVariables modHotkey;
};

}  // namespace vl::app
