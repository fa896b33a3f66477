// Starts of the program over fixture folders with the doubles and a virtual clock: what the load
// does in each situation, and how the program ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "app/mainform/frmMainAct.h"
#include "app/shell/ComCalls.h"
#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "app/shell/tests/speech_fixture.h"
#include "interfaces/prjToolbar.h"
#include "platform/base/text.h"
#include "platform/desktop/keyboard.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/forms/driving.h"
#include "platform/testing/http_server.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"
#include "platform/win/notify_icon.h"
#include "platform/win/shell_execute.h"
#include "tests/bus/receiver_process.h"

namespace vl::app::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTray = "VL4TRAY.Vl4trayCtrl.1";
constexpr const char* kWizard = "FirstRun.WizardClass";

class Load : public ProgramTest {
protected:
    // A test that needs real time has to set onTheRealClock_ before this runs, as
    // ShutdownOnTheRealClock does in its own SetUp; setting it in the test body would be too late.
    void SetUp() override {
        RegisterSettings();
        if (!onTheRealClock_) PassTimeAtOnce();
        fs::create_directories(programFolder_);
        InstallSpeechService(program, "");  // the load sets up the speech manager
    }
    void Ship(const std::string& name, const std::string& content) const {
        std::ofstream(programFolder_ / name, std::ios::binary) << content;
    }
    // The ASSERT leaves just this helper: after a failed write the calling test is marked as
    // failed but goes on.
    void Data(std::u16string_view name, const std::string& content) const {
        ASSERT_EQ(win::files::WriteAll(
                      program.state.modMain.gstrDataFolder + u"\\" + std::u16string(name), content),
                  ERROR_SUCCESS);
    }
    // The whole recorded call has to match, arguments included, as in "balloon(Old reader,Vocaline
    // 6,50)".
    bool Called(const std::string& progId, const std::string& call) const {
        const auto calls = Calls(progId);
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    bool LaterCalled(std::u16string_view name) const {
        const auto& calls = program.recordedSteps.calls();
        return std::find(calls.begin(), calls.end(), name) != calls.end();
    }
    // The last tray icon file the load gave the tray control.
    std::string LastTrayIcon() const {
        // A call reads like "icon(C:\p\tray-off.ico)": 23 characters with the last backslash at 9,
        // so 23 - 9 - 2 = 12 characters are taken after it, which leaves out the closing bracket.
        // Later calls overwrite earlier ones, and with no icon call the result is empty.
        std::string icon;
        for (const auto& call : Calls(kTray))
            if (call.rfind("icon(", 0) == 0)
                icon = call.substr(call.rfind('\\') + 1, call.size() - call.rfind('\\') - 2);
        return icon;
    }
    // Goes back from now in steps of 86400 seconds and writes the local date as month/day/year
    // with a four-digit year. A negative argument gives a date ahead: Today(-3) is three days from
    // now.
    std::string Today(int daysBack) const {
        const std::time_t now = std::time(nullptr) - daysBack * 86400;
        std::tm local{};
        localtime_r(&now, &local);
        char text[32];
        std::strftime(text, sizeof text, "%m/%d/%Y", &local);
        return text;
    }

    // The path must be declared before folder_, which reads it: members are initialised in the
    // order of their declaration. The environment variable is thus in place before SetUp runs.
    fs::path programFolder_ = win::Machine::Root() / "program";
    ScopedEnvironment folder_{"VOCALINE_PROGRAM_FOLDER", programFolder_.string()};
    // For a load whose neighbour takes real time (a server's exchange), which a clock that jumps
    // to the next deadline would outrun.
    bool onTheRealClock_ = false;
};

TEST_F(Load, ANormalLoadBuildsTheProgramInOrder) {
    // Colours are stored with red in the lowest byte and handed to the reader as red, green, blue
    // in hex: 255 is 0x0000FF and becomes FF0000, and 65535 is 0x00FFFF and becomes FFFF00.
    Data(u"settings.ini", "[DefaultSettings]\r\nForeCol=255\r\nBackCol=65535\r\n");
    for (const char* icon : {"tray-off-disabled.ico", "tray-off.ico"})
        fs::copy_file(fs::path(VLSPEAK4_DATA_DIR) / icon, programFolder_ / icon);
    // The pointer rests on the desktop's icons, where the hover reader's passes do nothing.
    desktop::model::Program shell{u"explorer.exe"};
    desktop::model::BuildDesktopIcons(shell);
    modMain::Main(program);
    ASSERT_FALSE(program.exitStatus());
    const auto& f = program.state.frmMainAct;
    EXPECT_FALSE(f.blnMidLoading);
    EXPECT_FALSE(f.mblnInFormLoad);
    EXPECT_TRUE(logged.empty()) << (logged.empty() ? "" : text::ToUtf8(logged[0]));

    // The tray icon: disabled first, normal at the end.
    const auto tray = Calls(kTray);
    ASSERT_GE(tray.size(), 6u);
    EXPECT_NE(tray[0].find("tray-off-disabled.ico"), std::string::npos);
    EXPECT_EQ(tray[1], "setText(Vocaline 6)");
    EXPECT_EQ(tray[2], "show()");
    EXPECT_EQ(LastTrayIcon(), "tray-off.ico");
    EXPECT_EQ(tray.back(), "show()");
    const auto icons = win::model::NotifyIcons();
    // show() has been called at least twice by now, for the disabled and for the normal icon, and
    // has still left one icon in the tray.
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_TRUE(icons[0].image) << "the shipped icon is a picture";

    // The HTML control's set-up, before OK's calls.
    const auto html = Calls("VL4WebReader.VLctrl.1");
    const std::string data = text::ToUtf8(program.state.modMain.gstrDataFolder);
    const std::vector<std::string> setUp{"iniFile(" + data + "\\html.ini)",
                                         "init()",
                                         "waitCount(1)",
                                         "fgColor(FF0000)",
                                         "bgColor(FFFF00)",
                                         "hoverColor(FFFF00)",
                                         "hoverShade(False)",
                                         "hoverShadeImg(False)",
                                         "hoverOverHighlight(False)",
                                         "allowBackgroundHover(True)",
                                         "canHighlight(False)",
                                         "pullWindowsToFront(True)"};
    ASSERT_GE(html.size(), setUp.size());
    // The 12 is the number of entries in setUp; the calls after them belong to OK. A longer list
    // needs a larger number here.
    EXPECT_EQ(std::vector<std::string>(html.begin(), html.begin() + 12), setUp);
    // htmlctrl is the reader in use; after a load without ff.dat it is the same object as
    // HtmlctrlIE.
    EXPECT_EQ(f.htmlctrl.get(), f.HtmlctrlIE.get());

    // The settings bus hears the form.
    EXPECT_TRUE(f.m_oCommunicationReciever);
    EXPECT_NE(f.mlngCallbackCookie, 0);
    EXPECT_TRUE(f.VLToolbar);
    const std::vector<std::u16string> later{u"access.ResetPdfWakeup", u"modHook.LoadSpeechCursors",
                                            u"modMain.CreateFirefoxBridge", u"access.Start",
                                            u"frmMainAct.access_StopAll"};  // OK stops all reading
    // The list is compared whole, so a step that is missing, repeated or out of turn fails. No
    // modHook.InstallFocusHook appears, as there is no ff.dat.
    EXPECT_EQ(program.recordedSteps.calls(), later);
}

TEST_F(Load, TheStartUpChecks) {
    struct Case {
        const char* name;
        const char* windows;  // nullptr: the model's default, Windows 8
        std::string wizard;
        bool ends;
        const char* balloon;  // a tray call expected
        bool pdfInstalled, pdfCompatible;
        const char* acrobatPath;
    } cases[] = {
        {"first run, wizard cancelled", nullptr, "ShowWizard=False\n", true, nullptr, false, false,
         ""},
        {"first run, wizard finished", nullptr, "ShowWizard=True\n", false, nullptr, false, false,
         ""},
        {"XP, PDF reader 8", "5.1", "WizardRan=True\nGetPDFVersion=8\nCheckForPagePlay=True\n",
         false, "balloon(Old reader,Vocaline 6,50)", true, false, ""},
        {"XP, PDF reader 9", "5.1",
         "WizardRan=True\nGetPDFVersion=9\nGetPDFPath=C:\\Reader\\AcroRd32.exe\n", false, nullptr,
         false, true, "C:\\Reader\\AcroRd32.exe"},
        {"XP, no PDF reader", "5.1", "WizardRan=True\nGetPDFVersion=0\n", false, nullptr, false,
         false, ""},
    };
    Ship("LauncherLocale.ini", "[Frm1Msg]\r\n1=Remove the old version\r\n3=Old reader\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The version holds from here to the end of the row, when the optional goes out of scope;
        // a row with nullptr leaves it empty and keeps the model's default.
        std::optional<ScopedOsVersion> windows;
        if (c.windows) windows.emplace(c.windows);
        // The folder holds the doubles' scripts and their recorded calls, so it is emptied before
        // the new script is written; otherwise Called could find a balloon of an earlier row.
        fs::remove_all(DoublesFolder());
        Script(kWizard, c.wizard);
        Program started;
        modMain::Main(started);
        ASSERT_TRUE(started.mainForm());
        const auto& f = started.state.frmMainAct;
        // Main itself does not end the program after a cancelled first run; it returns with
        // blnUnload set, and the housekeeping timer does the unload once messages are pumped.
        EXPECT_EQ(f.blnUnload, c.ends);
        if (c.ends) {
            win::PumpMessagesFor(win::Millis(frmMainAct::kHousekeepingMs));
            EXPECT_EQ(started.exitStatus(), 0) << "the housekeeping tick ends it";
        }
        if (c.balloon) {
            EXPECT_TRUE(Called(kTray, c.balloon));
        }
        // Reader 8 sets PDFInstalled and brings the balloon, reader 9 sets PDFCompatibleVersion
        // and the path, and version 0 sets neither. The two flags are not set together in these
        // rows.
        EXPECT_EQ(f.PDFInstalled, c.pdfInstalled);
        EXPECT_EQ(f.PDFCompatibleVersion, c.pdfCompatible);
        EXPECT_EQ(f.AcrobatPath, text::FromUtf8(c.acrobatPath));
        if (!c.windows) {
            EXPECT_TRUE(Calls("PdfWatch.clsPdfWatch").empty()) << "no PDF step on Windows 8";
        }
        if (!started.exitStatus()) started.mainForm()->Unload();
    }
}

TEST_F(Load, AnEarlierVersionShowsItsMessageAndEnds) {
    Ship("LauncherLocale.ini", "[Frm1Msg]\r\n1=Remove the old version\r\n");
    // The wizard double answers with a found version; the load passes it message 1 of the
    // launcher's file, shows the same text in a box and marks the program for ending.
    Script(kWizard, "CheckForPreviousVL=VL4\n");
    modMain::Main(program);
    const auto boxes = desktop::model::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Remove the old version");
    EXPECT_EQ(boxes[0].style, desktop::kOkOnly | desktop::kInformation | desktop::kSystemModal);
    EXPECT_TRUE(Called(kWizard, "CheckForPreviousVL(Remove the old version)"));
    win::PumpMessagesFor(win::Millis(frmMainAct::kHousekeepingMs));
    EXPECT_EQ(program.exitStatus(), 0);
}

// The content of ff.dat decides: without the file Firefox is not supported, TRUE alone gives
// support, and true with a line end also turns on reading by accessibility, for which the focus
// hook is installed.
TEST_F(Load, FirefoxFollowsFfDat) {
    struct Case {
        const char* content;  // nullptr: no ff.dat
        bool supported, byAccessibility;
    } cases[] = {{nullptr, false, false}, {"TRUE", true, false}, {"true\r\n", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "absent");
        fs::remove(programFolder_ / "ff.dat");
        if (c.content) Ship("ff.dat", c.content);
        Program started;
        modMain::Main(started);
        const auto& m = started.state.modMain;
        EXPECT_EQ(m.gblnFirefoxSupported, c.supported);
        EXPECT_EQ(m.gblnFirefoxByAccessibility, c.byAccessibility);
        const auto& calls = started.recordedSteps.calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), u"modHook.InstallFocusHook"),
                  c.byAccessibility ? 1 : 0);
        started.mainForm()->Unload();
    }
}

TEST_F(Load, SelectionModeEndsWithItsBalloon) {
    Data(u"settings.ini", "[DefaultSettings]\r\nSelection=True\r\n");
    modMain::Main(program);
    const auto tray = Calls(kTray);
    ASSERT_FALSE(tray.empty());
    // The balloon has to be the last tray call, after those that set and show the icon at the
    // load's end; its arguments are text, title and seconds.
    EXPECT_EQ(tray.back(),
              "balloon(Vocaline will speak text selections. Hover highlighting is turned "
              "off.,Vocaline 6,20)");
}

// What counts is whether the saved date is today, not how old it is: a date three days ahead and a
// text that is no date both lead to an update, like yesterday.
TEST_F(Load, TheDailyUpdateCheck) {
    struct Case {
        const char* name;
        std::string lastUpdate;
        bool updates;
    } cases[] = {{"today", Today(0), false},
                 {"yesterday", Today(1), true},
                 {"garbage", "not a date", true},
                 {"in the future", Today(-3), true}};
    Data(u"settings.ini", "[DefaultSettings]\r\nUpdate=True\r\n");
    // An update server where nothing listens.
    Ship("locale.ini", "Download-Url-http://127.0.0.1:1/vl4/updates/english/\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(DoublesFolder());
        Script(kWizard, "WizardRan=True\n");
        Data(u"LastUpdate.ini", c.lastUpdate + "\r\n");
        Program started;
        modMain::Main(started);
        // Nothing answers at the update server, so an update that runs says so in the tray's
        // balloon (5 seconds), and only then.
        const auto tray = Calls(kTray);
        // The ending tells this balloon from the others by title and seconds: ",Vocaline 6,5)"
        // does not match the old reader's 50 or the selection's 20.
        const auto updateBalloons = std::count_if(tray.begin(), tray.end(), [](const auto& call) {
            return call.starts_with("balloon(") && call.ends_with(",Vocaline 6,5)");
        });
        EXPECT_EQ(updateBalloons, c.updates ? 1 : 0);
        const auto& calls = started.recordedSteps.calls();
        EXPECT_TRUE(std::find(calls.begin(), calls.end(), u"access.Start") != calls.end())
            << "the load completes";
        started.mainForm()->Unload();
    }
}

// Errors 438 (no such member) and 424 (object required) skip the failing step and the load goes on
// to access.Start; error 5 is logged and ends the load at that step, with the program still
// running.
TEST_F(Load, ErrorsAfterTheTrapSkipOrEndTheLoad) {
    struct Case {
        std::int32_t error;
        bool completes;
    } cases[] = {{438, true}, {424, true}, {5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        fs::remove_all(DoublesFolder());
        Script(kWizard, "WizardRan=True\n");
        Program started;
        std::vector<std::u16string> lines;
        started.log = [&](std::u16string_view line) { lines.emplace_back(line); };
        started.recordedSteps.Fail(u"modMain.CreateFirefoxBridge", c.error);
        modMain::Main(started);
        EXPECT_FALSE(started.exitStatus()) << "the program stays";
        EXPECT_FALSE(started.state.frmMainAct.blnMidLoading);
        const auto& calls = started.recordedSteps.calls();
        EXPECT_EQ(std::find(calls.begin(), calls.end(), u"access.Start") != calls.end(),
                  c.completes);
        // The load sets the normal icon near its end, so one cut short keeps the disabled one.
        EXPECT_EQ(LastTrayIcon(), c.completes ? "tray-off.ico" : "tray-off-disabled.ico");
        if (!c.completes) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind(u"Form Load ", 0), 0u) << text::ToUtf8(lines[0]);
        }
        started.mainForm()->Unload();
    }
}

TEST_F(Load, AnotherProcessHearsTheLoadsBroadcastsAndTheStopAtTheEnd) {
    // The receiver has to be listening before the load, or the broadcasts would be gone when it
    // starts.
    bus_test::ReceiverProcess receiver;
    ASSERT_TRUE(receiver.ready());
    Data(u"settings.ini", "[DefaultSettings]\r\nSpeed=70\r\n");
    modMain::Main(program);
    // Two quick equal values may merge on the bus: each is asked for at least once.
    EXPECT_TRUE(receiver.WaitForLine("1 OnSpeedChanged 70"));
    EXPECT_TRUE(receiver.WaitForLine("1 OnWatchSelectionsChanged 0"));

    program.state.frmMainAct.blnUnload = true;
    win::PumpMessagesFor(win::Millis(frmMainAct::kHousekeepingMs));
    EXPECT_EQ(program.exitStatus(), 0);
    EXPECT_TRUE(receiver.WaitForLine("1 OnStopSpeech"));
    EXPECT_TRUE(receiver.WaitForLine("1 OnSpeakingStateChanged 0"));
    // Booleans travel as Visual Basic holds them, -1 for True and 0 for False.
    EXPECT_TRUE(receiver.WaitForLine("1 OnWatchSelectionsChanged -1"));
    EXPECT_EQ(receiver.Quit(), 0);
}

TEST_F(Load, TheToolbarsEventsAndTheCtrlKeyReachTheLoadedProgram) {
    desktop::model::ResetKeyboard();
    modMain::Main(program);
    auto& f = program.state.frmMainAct;
    ASSERT_TRUE(f.VLToolbar);
    com::Variant hide(static_cast<LONG>(DISPID_clsToolbar_Hide));
    // The toolbar object raises the event itself, so the call goes through the connection that the
    // load made, as a user's click would.
    CallByName(f.VLToolbar.get(), u"RaiseEvent", {hide});
    EXPECT_TRUE(f.blnMinimizeClickedLast) << "the user's Hide reached the form";
    const auto before = program.recordedSteps.calls().size();
    CallByName(f.VLToolbar.get(), u"RaiseEvent", {com::Variant(LONG(DISPID_clsToolbar_MP3))});
    EXPECT_GT(program.recordedSteps.calls().size(), before) << "the MP3 command stopped reading";
    EXPECT_FALSE(f.blnMakingMP3);

    // The Ctrl poll is tried with its option ticked. The key then stays down until a tick has seen
    // it, since a press and release between two ticks would be missed.
    program.mainForm()->chkUseCtl->Value(forms::CheckBox::kChecked);
    desktop::model::PressKey(desktop::VK_CONTROL);
    // Within five of the poll's ticks (designed at 1 ms, it ticks at the platform's minimum).
    win::PumpUntil([&] { return program.state.modMain.glngLastCtrlState < 0; },
                   win::Now() + 5 * win::Millis(win::USER_TIMER_MINIMUM));
    desktop::model::ReleaseKey(desktop::VK_CONTROL);
    // PumpUntil also returns when its time is up, so the state is checked again.
    EXPECT_LT(program.state.modMain.glngLastCtrlState, 0) << "the press was counted";
    program.mainForm()->Unload();
}

using Shutdown = Load;

// The close box hides the form without unloading it; the end of the program goes through blnUnload
// or an unload, as in the tests below.
TEST_F(Shutdown, TheCloseBoxHidesTheDialogAndTheProgramGoesOn) {
    modMain::Main(program);
    auto& form = *program.mainForm();
    form.Show();
    forms::drive::Close(form);
    EXPECT_TRUE(form.IsLoaded());
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(program.exitStatus());
    EXPECT_EQ(win::model::NotifyIcons().size(), 1u) << "the tray icon stays";
}

TEST_F(Shutdown, BlnUnloadTakesTheProgramApartInOrderAndRestarts) {
    modMain::Main(program);
    // The load's own steps come first in the same list; their number is where the unload's begin.
    const std::size_t loadCalls = program.recordedSteps.calls().size();
    auto& f = program.state.frmMainAct;
    f.blnUnload = true;
    f.mblnRestartPending = true;
    win::PumpMessagesFor(win::Millis(frmMainAct::kHousekeepingMs));
    EXPECT_EQ(program.exitStatus(), 0);
    const auto& calls = program.recordedSteps.calls();
    const std::vector<std::u16string> unload(calls.begin() + loadCalls, calls.end());
    // Reading is stopped first and access quits while the hooks are still in place; the hot key,
    // the mouse hook and the cursors are given up after that.
    EXPECT_EQ(unload, (std::vector<std::u16string>{
                          u"frmMainAct.access_StopAll", u"frmMainAct.access_StopAll",
                          u"access.Quit", u"HotKey.StopHotkey", u"modMain.RemoveMouseHook",
                          u"modHook.DestroySpeechCursors", u"frmMainAct.Pause"}));
    EXPECT_TRUE(win::model::NotifyIcons().empty()) << "the tray icon is gone";
    EXPECT_FALSE(program.state.modMain.ghAppMutex);
    EXPECT_TRUE(Called(kTray, "hide()"));

    const auto started = win::model::ShellExecutions();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].operation, u"open");
    EXPECT_EQ(started[0].file, text::FromUtf8(programFolder_.string()) + u"\\VLspeak4.exe");
    Program next;
    modMain::Main(next);
    EXPECT_FALSE(next.exitStatus()) << "the restarted copy finds the mutex free";
}

class ShutdownOnTheRealClock : public Load {
protected:
    void SetUp() override {
        onTheRealClock_ = true;
        Load::SetUp();
    }
};

TEST_F(ShutdownOnTheRealClock, AnExitWhileTheAddOnInstallerWaitsOnTheUpdateServerEndsTheLoad) {
    // The real installer asks an update server that never answers; the user right-clicks the
    // tray icon as soon as the server has been asked and chooses Exit. The program's end posts
    // its quit, as the program's process does.
    ASSERT_EQ(com::RegisterServer(EXTINSTALL_MODULE), S_OK);
    // The menu double answers 5, the entry for Exit, so the right-click ends the program without a
    // person choosing.
    Script("VLMenu.clsMenu", "ShowTray=5\n");
    program.onEnd = [] { win::PostQuitMessage(0); };
    // Taken here on the test's thread, because the server's handler runs on another.
    const win::ThreadId ui = win::CurrentThreadId();
    std::atomic<int> asked = 0;
    // Port 0 lets the system choose a free port; authority() then gives the address to write into
    // Update.ini, so the server has to start first.
    auto server = vl::testing::HttpServer::Start("127.0.0.1", 0, [&](const auto&, auto& out) {
        ++asked;
        // The form belongs to the test's thread, so the click is posted there. Stall then leaves
        // the request without an answer, which keeps the load inside its wait when the Exit comes.
        win::PostClosure(ui, [this] { program.mainForm()->Vl4tray_rightclick(0, 0); });
        out.Stall();
    });
    ASSERT_TRUE(server);
    Ship("Update.ini", "[Addresses]\r\nUpdateServer=http://" + server->authority() + "\r\n");
    modMain::Main(program);

    EXPECT_EQ(asked, 1);
    EXPECT_EQ(program.exitStatus(), 0);
    EXPECT_FALSE(program.mainForm()->IsLoaded()) << "not loaded again after the Exit";
    const auto tray = Calls(kTray);
    EXPECT_EQ(std::count_if(tray.begin(), tray.end(),
                            [](const std::string& call) { return call == "show()"; }),
              1)
        << "the load's first steps ran once";
    EXPECT_TRUE(win::model::NotifyIcons().empty()) << "the tray icon is gone";
    EXPECT_FALSE(program.state.modMain.ghAppMutex);
    EXPECT_TRUE(win::model::ShellExecutions().empty()) << "nothing offered to Firefox";
    EXPECT_FALSE(fs::exists(programFolder_ / "ff.dat")) << "no reading way decided";
    // Main has to leave the quit in the queue, where the process's own message loop would find it.
    win::MSG msg;
    ASSERT_TRUE(win::PeekMessage(msg, true));
    EXPECT_EQ(msg.message, win::WM_QUIT);
}

TEST_F(Shutdown, TwoRequestsBroadcastTwiceAndTakeTheProgramApartOnce) {
    modMain::Main(program);
    // A request while the unload is already under way, then the unload itself.
    program.mainForm()->UnloadProgram();
    program.mainForm()->Unload();
    EXPECT_EQ(program.exitStatus(), 0);
    const auto& calls = program.recordedSteps.calls();
    // One from the load's OK, then one per request.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), u"frmMainAct.access_StopAll"), 3);
    // The second request finds the program already taken apart: it broadcasts the stop once more
    // but does not repeat the rest.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), u"access.Quit"), 1);
}

TEST_F(Shutdown, AFailingFirstStepStillGivesBackWhatTheProgramHolds) {
    modMain::Main(program);
    auto& f = program.state.frmMainAct;
    // A Firefox reader whose ShutDown fails (this object has none).
    f.htmlctrlFF = f.VLToolbar;
    program.mainForm()->Unload();
    EXPECT_EQ(program.exitStatus(), 0);
    EXPECT_FALSE(logged.empty());
    // In the normal order access.Quit comes before these three, so they run although steps ahead
    // of them were skipped. They give back the hot key, the mouse hook and the cursors.
    for (const auto name :
         {u"HotKey.StopHotkey", u"modMain.RemoveMouseHook", u"modHook.DestroySpeechCursors"})
        EXPECT_TRUE(LaterCalled(name)) << text::ToUtf8(name);
    EXPECT_FALSE(LaterCalled(u"access.Quit")) << "the ordinary steps stop at the failure";
    EXPECT_TRUE(win::model::NotifyIcons().empty());
    EXPECT_FALSE(program.state.modMain.ghAppMutex);
    // Ended, so that its engines' route to the speech manager no longer keeps them all alive
    // (the sanitizer build's leak check sees what is left).
    EXPECT_FALSE(f.m_oSpeech) << "the speech service ended";
}

}  // namespace
}  // namespace vl::app::testing
