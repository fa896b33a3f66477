// The speech cursors against the system cursor table, the focus hook on the model desktop, the
// wheel hook and the call-window hook.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/modHook.h"
#include "app/shell/modMain_site.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/base/text.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"
#include "platform/desktop/mouse.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/oleacc/model.h"
#include "platform/win/cursors.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/win_events.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"

// The tray control as the cursors drive it: its icon and show, by their numbers.
struct _DTrayStub : IDispatch {};
VL_DEFINE_IID(_DTrayStub, "6C1E2A94-3B7D-4E05-A8F2-91D4C7B60E3A");

namespace vl::app::testing {
namespace {

namespace fs = std::filesystem;
using win::OCR_HAND;
using win::OCR_IBEAM;
using win::OCR_NORMAL;

// Writes every call into one list in the order of arrival, so a test can compare the whole
// sequence, including that nothing was called twice.
class TrayStub final : public com::Object<com::Dispinterface<_DTrayStub, TrayStub>> {
public:
    // The table is a function-local static: built at the first request and shared by all stubs,
    // since it holds member pointers and no object's state.
    static const com::DispatchTable& DispatchTable() {
        using M = com::DispatchMembers<TrayStub>;
        // The numbers 1 and 3 are the dispatch ids the cursor code calls by. They have to agree
        // with it; under another number a call would not reach these methods.
        static const com::DispatchTable table{M::Put(u"icon", 1, &TrayStub::put_icon),
                                              M::Method(u"show", 3, &TrayStub::show)};
        return table;
    }
    HRESULT put_icon(BSTR icon) {
        // The text is copied into a string of its own, because the caller owns the BSTR and may
        // free it after the call.
        calls.push_back(u"icon " + std::u16string(com::View(icon)));
        return S_OK;
    }
    HRESULT show() {
        calls.emplace_back(u"show");
        return S_OK;
    }
    std::vector<std::u16string> calls;
};

// A window of the test's thread that records what it gets once made.
struct OwnWindow {
    // Makes a visible window with its corner at the origin, 200 by 200, so a pointer at (50, 50)
    // is over it. Passing WS_EX_NOACTIVATE gives a window that does not take the front by itself.
    explicit OwnWindow(std::u16string title = u"own", win::StyleBits exStyle = 0) {
        win::RegisterClass({.name = u"VlTestRecorder"});  // once per process; later calls fail
        hwnd = win::CreateWindow({.className = u"VlTestRecorder",
                                  .title = std::move(title),
                                  .style = win::WS_VISIBLE,
                                  .exStyle = exStyle,
                                  .rect = {0, 0, 200, 200}});
        // The recording procedure is put in only after creation, so the messages sent while the
        // window is being made are not in the list.
        win::SetWindowProc(
            hwnd, win::MakeWndProc([this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
                // Records first and then passes the message on, so default handling still takes
                // place and the window behaves normally.
                received.push_back(m);
                return win::DefWindowProc(h, m, w, l);
            }));
    }
    // Destroying the window can still send messages to the procedure above. That works because the
    // members, received among them, outlive the destructor's body.
    ~OwnWindow() { win::DestroyWindow(hwnd); }
    // The window procedure holds this object's address, so a copy or a move would leave it writing
    // to the wrong object.
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;
    win::HWND hwnd = 0;
    std::vector<win::UINT> received;
};

// Gives each test a program folder with real cursor files and a tray stub in the program state,
// and puts the system cursor table back at both ends.
class SpeechCursors : public ProgramTest {
protected:
    SpeechCursors() {
        // The cursor table is not part of the fixture, so changes left by an earlier test would
        // otherwise show up here.
        win::model::ResetSystemCursors();
        fs::create_directories(folder_);
        // The listed names begin with a path separator, which substr(1) removes for the host path.
        // FromFiles relies on that same separator when it joins folder and name directly.
        for (const auto name : modHook::kCursorFiles) {
            const std::string file = text::ToUtf8(name.substr(1));
            // copy_file throws if the target exists, so the files must not be in the folder yet
            // when a test begins.
            fs::copy_file(fs::path(VOCALINE_SOURCE_DATA_DIR) / file, folder_ / file);
        }
        program.state.frmMainAct.Vl4tray = tray_;
    }
    ~SpeechCursors() override {
        // Runs even after a test that has already destroyed the cursors itself, so a second call
        // has to be harmless.
        modHook::DestroySpeechCursors(program);
        win::model::ResetSystemCursors();
    }

    fs::path File(std::u16string_view name) const { return folder_ / text::ToUtf8(name.substr(1)); }
    std::u16string Folder() const { return text::FromUtf8(folder_.string()); }
    // Where each replaced system cursor's picture comes from now.
    static std::vector<std::u16string> Shown() {
        // The order normal, I-beam, hand is that of the files within a set, so the result can be
        // compared entry by entry with FromFiles.
        std::vector<std::u16string> sources;
        for (const auto id : {OCR_NORMAL, OCR_IBEAM, OCR_HAND})
            sources.push_back(win::model::SystemCursor(id)->source);
        return sources;
    }
    // first is 0 for the speaking set and 3 for the block-speech set: the list holds one set at 0
    // to 2 and the other at 3 to 5.
    std::vector<std::u16string> FromFiles(std::size_t first) const {
        std::vector<std::u16string> sources;
        for (std::size_t i = first; i < first + 3; ++i)
            sources.push_back(Folder() + std::u16string(modHook::kCursorFiles[i]));
        return sources;
    }

    // Has to be declared before programFolder_, which reads it: members are initialised in the
    // order of declaration. All of them are ready before the constructor's body runs.
    fs::path folder_ = win::ToHostPath(u"C:\\Program Files\\Vocaline");
    ScopedEnvironment programFolder_{"VOCALINE_PROGRAM_FOLDER", folder_.string()};
    com::ComPtr<TrayStub> tray_ = com::Make<TrayStub>();
};

TEST_F(SpeechCursors, ShowSwitchesOnceAndRestoreGivesTheTableBackExactly) {
    // A copy of the whole table, not just of the three cursors that are replaced, so a change to
    // any other entry would show as well.
    const auto before = win::model::SystemCursors();
    modHook::LoadSpeechCursors(program);
    // An empty message means that no file failed to load.
    EXPECT_TRUE(program.state.modMain.gstrMessage.empty());
    EXPECT_EQ(win::model::SystemCursors(), before) << "loading shows nothing yet";

    modHook::ShowSpeechCursors(program);
    EXPECT_EQ(Shown(), FromFiles(0));
    // The state records which set is in force: 2 for speech, 1 for blocked speech, 0 for none. It
    // is how the second call can tell there is nothing to do.
    EXPECT_EQ(program.state.modHook.gintCursorSet, 2);
    // A copy, so any call the repeated switch added to the stub's own list would make the two
    // differ.
    const auto on = tray_->calls;
    EXPECT_EQ(on, (std::vector<std::u16string>{u"icon " + Folder() + u"\\tray-on.ico", u"show"}));
    modHook::ShowSpeechCursors(program);
    EXPECT_EQ(tray_->calls, on) << "the same set again changes nothing";

    program.state.modMain.gblnSpeechToggledOff = true;
    modHook::ShowSpeechCursors(program);
    EXPECT_EQ(Shown(), FromFiles(3)) << "speech switched off: the block-speech set";
    EXPECT_EQ(program.state.modHook.gintCursorSet, 1);

    // Sets the hourglass first, so that the return to the default pointer is visibly the work of
    // RestoreCursors.
    win::SetScreenMousePointer(win::kMousePointerHourglass);
    modHook::RestoreCursors(program);
    EXPECT_EQ(program.state.modHook.gintCursorSet, 0);
    EXPECT_EQ(win::ScreenMousePointer(), win::kMousePointerDefault);
    // The table is compared after both calls, so neither the restore nor the freeing of the
    // cursors may leave a trace in it.
    modHook::DestroySpeechCursors(program);
    EXPECT_EQ(win::model::SystemCursors(), before);
}

// Nothing has been loaded or shown here, so there is no set to take back, and yet the icon must be
// set and shown.
TEST_F(SpeechCursors, RestoreShowsTheOffIconEvenWithNoSetInForce) {
    modHook::RestoreCursors(program);
    EXPECT_EQ(tray_->calls,
              (std::vector<std::u16string>{u"icon " + Folder() + u"\\tray-off.ico", u"show"}));
}

// Spoils one file at a time, then shows both sets. Only the cursor that belongs to the bad file
// may keep the system's picture, and the message has to name that file.
TEST_F(SpeechCursors, AFileThatCannotBeLoadedLeavesTheSystemsCursorAndIsNamed) {
    struct Case {
        const char* why;
        std::size_t file;  // index into kCursorFiles
        std::string content;
        bool remove;
    };
    // The length 14 is given because the content holds zero bytes, at which a plain C string would
    // end: six header bytes, the seven letters and the closing zero. Empty content without remove
    // means the real file cut in half. The indexes cover both sets.
    const Case cases[] = {
        {"missing", 0, "", true},
        {"bad header", 1, std::string("\x00\x00\x07\x00\x01\x00garbage", 14), false},
        {"truncated", 5, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // All cases run in one fixture, so the table, the set in force, the switch and the message
        // are put back before each; otherwise a message from the previous case could satisfy the
        // check.
        win::model::ResetSystemCursors();
        program.state.modHook.gintCursorSet = 0;
        program.state.modMain.gblnSpeechToggledOff = false;
        program.state.modMain.gstrMessage.clear();
        const auto system = win::model::SystemCursors();
        const fs::path file = File(modHook::kCursorFiles[c.file]);
        // Read from the source folder and not from the copy, so it is intact whatever happens to
        // the copy. It serves both to cut the file and to mend it afterwards.
        const std::string whole = [&] {
            std::ifstream in(fs::path(VOCALINE_SOURCE_DATA_DIR) / file.filename(),
                             std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        if (c.remove) {
            fs::remove(file);
        } else {
            // The stream is a temporary, closed at the end of this statement, so the bytes are on
            // disk before the cursors are loaded.
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                << (c.content.empty() ? whole.substr(0, whole.size() / 2) : c.content);
        }

        modHook::LoadSpeechCursors(program);
        EXPECT_NE(program.state.modMain.gstrMessage.find(text::FromUtf8(file.filename().string())),
                  std::u16string::npos)
            << text::ToUtf8(program.state.modMain.gstrMessage);
        // Switches from one set to the other without a restore in between, so a cursor that failed
        // in one set must not keep the picture of the other.
        for (const bool off : {false, true}) {
            program.state.modMain.gblnSpeechToggledOff = off;
            modHook::ShowSpeechCursors(program);
            const std::size_t first = off ? 3 : 0;
            const auto shown = Shown();
            const auto files = FromFiles(first);
            for (std::size_t i = 0; i < 3; ++i) {
                const auto id = std::array{OCR_NORMAL, OCR_IBEAM, OCR_HAND}[i];
                // first + i is the index into the file list. For file 5, the speech set matches
                // nowhere and shows three files; the block set has 3 + 2 = 5, so the hand stays
                // the system's.
                if (first + i == c.file)
                    EXPECT_EQ(win::model::SystemCursor(id), system.at(id)) << "the system's stays";
                else
                    EXPECT_EQ(shown[i], files[i]);
            }
        }
        modHook::RestoreCursors(program);
        modHook::DestroySpeechCursors(program);
        EXPECT_EQ(win::model::SystemCursors(), system);
        // Mends the file so that the next case has a single bad one; for the missing file this
        // creates it again.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << whole;
    }
}

// Installs the hook on a desktop with two model programs, one of them firefox.exe, and lets a test
// move the focus between their windows.
class FocusHook : public ProgramTest {
protected:
    FocusHook() {
        // The flag and the data folder are set before the hook goes in, and the folder must exist
        // because the site status file is written there.
        program.state.modMain.gblnFirefoxByAccessibility = true;
        fs::create_directories(win::ToHostPath(kDataFolder));
        program.state.modMain.gstrDataFolder = kDataFolder;
        modHook::InstallFocusHook(program);
    }
    // The body runs before the two model programs are destroyed, so the hook is already out when
    // their windows go.
    ~FocusHook() override { modHook::RemoveFocusHook(program); }

    // Focus moves to an accessible object of `window`: the hook sees it when the thread pumps.
    void FocusOn(win::HWND window, oleacc::model::AccessibleSpec spec) {
        // The object must stay registered until DoEvents has run: the event is only handled while
        // the thread pumps messages, and the hook then reads the role and value from it.
        const auto registration = oleacc::model::RegisterAccessible(window, std::move(spec));
        win::NotifyWinEvent(win::EVENT_OBJECT_FOCUS, window, win::OBJID_CLIENT, win::CHILDID_SELF);
        win::DoEvents();
        oleacc::model::UnregisterAccessible(registration);
    }
    std::u16string SiteStatus() const {
        // A missing file or entry reads as "", which differs from the "before" that the test
        // stores.
        return win::profile::ReadValueW(
                   program.state.modMain.gstrDataFolder + std::u16string(modMain::kSiteStatusFile),
                   u"CurrentSite", u"Site")
            .value_or(u"");
    }

    static constexpr std::u16string_view kDataFolder = u"C:\\Users\\user\\Data";
    desktop::model::Program firefox_{u"firefox.exe"};
    desktop::model::Program notepad_{u"notepad.exe"};
};

TEST_F(FocusHook, RecordsTheAddressOfAFirefoxDocumentOnly) {
    using oleacc::ROLE_SYSTEM_DOCUMENT;
    using oleacc::ROLE_SYSTEM_PUSHBUTTON;
    const auto ff = desktop::model::BuildFirefox(firefox_, u"News", {0, 0, 800, 600});
    // One Notepad window is visible and the other lacks WS_VISIBLE, so the two reasons for turning
    // a window down are tested apart.
    const win::HWND other = notepad_.CreateWindow({.className = u"Notepad",
                                                   .title = u"notes",
                                                   .style = win::WS_VISIBLE,
                                                   .rect = {0, 0, 50, 50}});
    const win::HWND hidden = notepad_.CreateWindow(
        {.className = u"Notepad", .title = u"hidden", .rect = {0, 0, 50, 50}});
    // A start value that no case offers. It tells three outcomes apart: a new address recorded,
    // the old one cleared to "", or the old one left alone.
    const std::u16string kept = u"http://kept.test/";
    struct Case {
        const char* why;
        win::HWND window;
        LONG role;
        std::u16string value;
        std::u16string expected;  // the recorded address after the event
    };
    // Focus outside Firefox or in an invisible window clears the address. Focus inside Firefox on
    // something that is not a web document leaves it, so moving to a button does not lose the
    // page.
    const Case cases[] = {
        {"a Firefox document with a web address", ff.content, ROLE_SYSTEM_DOCUMENT,
         u"http://news.test/today", u"http://news.test/today"},
        {"another program's visible window", other, ROLE_SYSTEM_DOCUMENT, u"http://x.test/", u""},
        {"a button inside Firefox", ff.content, ROLE_SYSTEM_PUSHBUTTON, u"http://button.test/",
         kept},
        {"a four-character value", ff.content, ROLE_SYSTEM_DOCUMENT, u"http", kept},
        {"a value that is no web address", ff.content, ROLE_SYSTEM_DOCUMENT, u"about:blank", kept},
        {"an invisible window", hidden, ROLE_SYSTEM_DOCUMENT, u"http://y.test/", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Address and file are set again for each case, so a result cannot carry over from the one
        // before.
        program.state.modHook.gstrFirefoxURL = kept;
        win::profile::WriteStringW(
            program.state.modMain.gstrDataFolder + std::u16string(modMain::kSiteStatusFile),
            u"CurrentSite", u"Site", u"before");
        FocusOn(c.window, {.rect = {0, 0, 800, 600}, .role = c.role, .value = c.value});
        EXPECT_EQ(program.state.modHook.gstrFirefoxURL, c.expected);
        // Expected and offered value are equal only in the first case, so only there must the file
        // hold the new address; in the others it still says "before".
        EXPECT_EQ(SiteStatus(), c.expected == c.value ? c.value : u"before")
            << "only a recorded address rewrites the current site";
    }
}

// The fixture has already installed the hook, so the first call here is a second installation and
// must leave both handle and address alone. After a removal, installing starts afresh with an
// empty address.
TEST_F(FocusHook, InstallsOnceAndAgainAfterRemoval) {
    const auto hook = program.state.modHook.ghFocusHook;
    ASSERT_NE(hook, 0u);
    program.state.modHook.gstrFirefoxURL = u"http://a.test/";
    modHook::InstallFocusHook(program);
    EXPECT_EQ(program.state.modHook.ghFocusHook, hook);
    EXPECT_EQ(program.state.modHook.gstrFirefoxURL, u"http://a.test/");

    modHook::RemoveFocusHook(program);
    EXPECT_EQ(program.state.modHook.ghFocusHook, 0u);
    modHook::InstallFocusHook(program);
    EXPECT_NE(program.state.modHook.ghFocusHook, 0u);
    EXPECT_TRUE(program.state.modHook.gstrFirefoxURL.empty());
}

TEST_F(ProgramTest, TheWheelIsSwallowedOnlyWhileThePronunciationEditorIsOpen) {
    OwnWindow target;
    // The window is made active and the pointer put over it, so that both the wheel and the click
    // are meant for it.
    win::model::ActivateWindow(target.hwnd);
    desktop::model::MovePointer({50, 50});
    ASSERT_TRUE(modMain::InstallMouseHook(program));
    // Turns the wheel once, clicks once, and counts what arrived. The click is the control: it
    // shows that input still gets through when the wheel does not.
    const auto wheels = [&] {
        target.received.clear();
        desktop::model::TurnWheel(win::WHEEL_DELTA);
        desktop::model::Click();
        win::DoEvents();
        return std::pair(std::ranges::count(target.received, win::WM_MOUSEWHEEL),
                         std::ranges::count(target.received, win::WM_LBUTTONDOWN));
    };
    EXPECT_EQ(wheels(), std::pair(1L, 1L));
    program.state.modMain.gblnPronsOpen = true;
    EXPECT_EQ(wheels(), std::pair(0L, 1L)) << "the wheel reaches nothing; clicks pass";

    // Set by hand so that the removal has a flag to clear. gblnPronsOpen stays true, so the wheel
    // arriving again below is due to the missing hook and not to a closed editor.
    program.state.modMain.gblnMouseHooked = true;
    modMain::RemoveMouseHook(program);
    EXPECT_EQ(program.state.modMain.ghMouseHook, 0u);
    EXPECT_FALSE(program.state.modMain.gblnMouseHooked);
    EXPECT_EQ(wheels(), std::pair(1L, 1L)) << "no hook left";
}

// Compares two windows made alike, one with the hook in and one without, so the hook is the only
// difference that can decide which window is in front.
TEST_F(ProgramTest, WindowsCreatedWhileTheCallWindowHookIsInComeToTheFront) {
    OwnWindow first;
    // Gives the front to a known window, so a change of it can be noticed.
    win::model::ActivateWindow(first.hwnd);
    const win::HHOOK hook = modSys::InstallCallWndProcHook();
    ASSERT_NE(hook, 0u);
    {
        // Made without activation: only the hook brings it to the front.
        OwnWindow menu(u"menu", win::WS_EX_NOACTIVATE);
        EXPECT_EQ(win::GetForegroundWindow(), menu.hwnd);
    }
    // The menu window had taken the front and is gone by now, so the first window is activated
    // again before the hook is removed.
    win::model::ActivateWindow(first.hwnd);
    win::UnhookWindowsHookEx(hook);
    OwnWindow later(u"later", win::WS_EX_NOACTIVATE);
    EXPECT_EQ(win::GetForegroundWindow(), first.hwnd) << "without the hook the front stays";
}

}  // namespace
}  // namespace vl::app::testing
