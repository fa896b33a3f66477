// The data-file update against a loopback update server: the connection test and its balloon,
// the files that replace the user's copies and those that must not, the time-outs on the virtual
// clock, the 20-second rule, LastUpdate.ini, the voice-file snapshots and the update notifier's
// start (the real notifier and the restart run in update_restart_process_test.cpp).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "app/shell/App.h"
#include "app/shell/modMain.h"
#include "app/shell/modUpdate.h"
#include "app/shell/tests/program_fixture.h"
#include "app/shell/tests/update_server.h"
#include "platform/com/ole_date.h"
#include "platform/forms/screen_object.h"
#include "platform/vb/file_io.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"

namespace vl::app::testing {
namespace {

using B = UpdateServer::Behaviour;

// The order is part of the expectation: the first test compares it with the order in which the
// server was asked. config.ini stands first because its download doubles as the connection test,
// so loops over the files that follow that test start at index 1.
constexpr std::array<const char*, 10> kDataFiles{
    "config.ini",     "sites.ini",    "pron.ini",    "html.ini", "fallback.ini",
    "safevoices.ini", "voicemap.ini", "SRSites.ini", "gran.ini", "dictionary.ini"};
// Expected while the localised text Balloon-NoConnection is empty; a text under that key takes its
// place.
constexpr std::u16string_view kDefaultBalloon =
    u"There is no connection to the internet. Vocaline cannot update.";
// Unlike the no-connection text this one stays as it is when Balloon-NoConnection is localised;
// the same holds for the text after it. The cases below set "Keine Verbindung" along with them to
// show it.
constexpr std::u16string_view kNoServerBalloon =
    u"No update server is set. Vocaline cannot update.";
constexpr std::u16string_view kNotSecureBalloon =
    u"The update server's address is not secure (it must start with https://). Vocaline cannot "
    u"update.";

// The section name tells the old copy from the new one, and the file's name inside it makes a copy
// that landed under another file's name fail the comparison.
std::string OldCopy(const std::string& name) {
    return "[old]\r\nfile=" + name + "\r\n";
}
std::string NewCopy(const std::string& name) {
    return "[new]\r\nfile=" + name + "\r\n";
}

// Now on the layer's clock, moved by `seconds`, as the program writes a date.
std::u16string DateText(double seconds) {
    // Reads the virtual clock, so a test's dates and the program's agree to the second. Parts
    // below a second are dropped.
    const win::LocalDateTime now = win::LocalNow();
    // An OLE date counts in days, hence the division by 86400: DateText(-3600) takes off 1/24 of a
    // day, which is one hour.
    const DATE date =
        *com::date::FromParts({now.year, now.month, now.day, now.hour, now.minute, now.second});
    return com::date::Format(date + seconds / 86400.0);
}

// Runs updates on a form in this process against the loopback server. Each test starts with an old
// copy of every data file in the data folder and a new copy of each on the server, so a file's
// content shows whether it was replaced.
class DataFileUpdate : public ProgramTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.started());
        // The fixture's one clock: the form's load below installs no other over it.
        PassTimeAtOnce();
        // Has to come before the seeding, since DataFile builds its paths from the folder set
        // here.
        modMain::SetDataFolder(program);
        // A localised Download-Url wins over Update.ini, so this entry is enough to send the
        // update to the loopback server.
        program.state.modMain.gLocalisedTexts[u"Download-Url"] = server.BaseAddress();
        for (const char* name : kDataFiles) {
            server.Put(name, NewCopy(name));
            Seed(name, OldCopy(name));
        }
        form = DialogForm();
    }
    // Ends the form's timers together with the test, before the server and the program's state go
    // away.
    void TearDown() override { form->Unload(); }

    // A Windows path with a backslash. Calls of win::files take it as it is; std::filesystem needs
    // win::ToHostPath around it.
    std::u16string DataFile(std::string_view name) const {
        return program.state.modMain.gstrDataFolder + u"\\" + text::FromUtf8(name);
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the test is marked as
    // failed but runs on.
    void Seed(std::string_view name, const std::string& content) const {
        ASSERT_EQ(win::files::WriteAll(DataFile(name), content), ERROR_SUCCESS);
    }
    // A file that cannot be read gives "(missing)", which equals neither copy, so the comparison
    // fails with a readable value instead of touching an empty optional.
    std::string Content(std::string_view name) const {
        return win::files::ReadAll(DataFile(name)).value_or("(missing)");
    }
    // Compares the whole recorded call, title and last argument included, so a balloon with the
    // right text under another title does not count. The record grows through the test; a case
    // that wants only its own balloons must remove the file first.
    bool Balloon(std::u16string_view text) const {
        const auto calls = Calls("VL4TRAY.Vl4trayCtrl.1");
        const std::string expected = "balloon(" + text::ToUtf8(text) + ",Vocaline 6,5)";
        return std::find(calls.begin(), calls.end(), expected) != calls.end();
    }
    // Matches on the beginning of the call, whatever its arguments. The record is not cleared
    // between the cases of a test, so a notice from an earlier case counts too.
    bool NoticeShown() const {
        const auto calls = Calls("VLPopup.clsPUMS");
        return std::any_of(calls.begin(), calls.end(),
                           [](const std::string& c) { return c.rfind("Show(", 0) == 0; });
    }
    // The update ended: the button, the pointer and the flag are back.
    void ExpectSettled() const {
        EXPECT_TRUE(form->cmdUpdate->Enabled());
        EXPECT_EQ(forms::Screen().MousePointer(), 0);
        EXPECT_FALSE(program.state.frmMainAct.mblnUpdating);
    }
    // Nothing in the data folder changed and nothing was started.
    void ExpectNothingChanged() const {
        // Needs every file to hold its old copy, and no update to have got through earlier in the
        // same test: LastUpdate.ini would still be there from it. Started programs are counted
        // since the last ResetShellExecutions.
        for (const char* name : kDataFiles)
            EXPECT_EQ(Content(name), OldCopy(name)) << name;
        EXPECT_FALSE(win::files::Exists(DataFile("LastUpdate.ini")));
        EXPECT_TRUE(win::model::ShellExecutions().empty());
        EXPECT_FALSE(NoticeShown());
    }
    // The update, run by the button's press while another thread moves the virtual clock on by
    // `step` at a time once the server has stalled (letting the stalled handler go on each time
    // when `release`), until the update returns; the virtual time it took.
    win::Millis PressWhileTimePasses(win::Millis step, bool release) {
        // Tells the mover thread that the update has returned. The click itself stays on the
        // test's thread and blocks there, which is why the clock has to be moved from another one.
        std::promise<void> finished;
        auto done = finished.get_future();
        std::thread mover([&] {
            // Time must not move before the server holds the request, or the steps would be spent
            // before the wait under test began. Without a stall the mover gives up and leaves the
            // clock alone.
            if (!server.http().WaitForStalls(1)) return;
            for (int stalls = 1;
                 done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready;) {
                (*clock_)->Advance(step);
                // With `release` each step lets one stalled piece through and then waits for the
                // next stall, the second, the third and so on, so that clock and transfer move in
                // turn.
                if (release) {
                    server.http().ReleaseStalls();
                    if (!server.http().WaitForStalls(++stalls)) return;
                }
            }
        });
        const win::TimePoint start = win::Now();
        form->cmdUpdate_Click();
        // Has to come before the join: without a release the mover leaves its loop only through
        // this signal, and the join would never return.
        finished.set_value();
        mover.join();
        return std::chrono::duration_cast<win::Millis>(win::Now() - start);
    }

    // Declared before the form and so destroyed after it: the form lets go of its last reference
    // while the server still exists.
    UpdateServer server;
    std::shared_ptr<frmMainAct> form;
};

// The full course of an update that gets through, with the voice files sent unchanged so that no
// restart mixes into it.
TEST_F(DataFileUpdate, AnUpdateReplacesEveryFileInOrderWritesTheDateAndStartsTheNotifier) {
    // The voice files come back as they were: no restart.
    for (const char* name : {"safevoices.ini", "voicemap.ini"})
        server.Put(name, OldCopy(name));
    form->cmdUpdate_Click();

    // Also shows that config.ini is asked for once only: the copy fetched by the connection test
    // is the one that gets installed.
    EXPECT_EQ(server.Requested(), std::vector<std::string>(kDataFiles.begin(), kDataFiles.end()));
    for (const char* name : kDataFiles) {
        const bool voiceFile =
            std::string_view(name) == "safevoices.ini" || std::string_view(name) == "voicemap.ini";
        EXPECT_EQ(Content(name), voiceFile ? OldCopy(name) : NewCopy(name)) << name;
    }
    const auto lines = vb::ReadLines(DataFile("LastUpdate.ini"));
    ASSERT_EQ(lines.size(), 1u);
    // The update waits a virtual second after writing the date. Written at 12:00:00, it is
    // compared at 12:00:01, and DateText(-1) gives 12:00:00 again.
    EXPECT_EQ(lines[0], DateText(-1)) << "written before the one-second wait";
    EXPECT_EQ(form->txtLastUpdate->Text(), lines[0]);

    const auto started = win::model::ShellExecutions();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].operation, u"open");
    EXPECT_EQ(started[0].file, App::Path() + u"\\UpdateFetch.exe");
    EXPECT_EQ(started[0].parameters, u"ASP,Silent");
    EXPECT_EQ(started[0].directory, App::Path());
    EXPECT_EQ(started[0].owner, 0u);

    EXPECT_TRUE(NoticeShown());
    // This timer's tick later looks whether the notice has gone and whether a restart is due, so
    // it has to be running when the update returns.
    EXPECT_TRUE(form->tmrWorking->Enabled());
    EXPECT_FALSE(program.state.frmMainAct.mblnVoiceFilesChanged);
    ExpectSettled();
    // No temporary file stays behind.
    EXPECT_TRUE(win::files::Enumerate(modMain::GetTempFolder()).empty());
}

// Whatever makes the connection test fail, the result is one balloon, the old files and no
// notifier. The cases cover an address that cannot be used and a config.ini that does not arrive
// whole and as text.
TEST_F(DataFileUpdate, WithoutAConnectionTheBalloonShowsAndNothingElseHappens) {
    struct Case {
        const char* what;
        std::u16string base;               // empty: the loopback server
        B config;                          // how config.ini is answered
        std::u16string localised;          // Balloon-NoConnection
        std::u16string_view balloon = {};  // empty: the no-connection text
    } cases[] = {
        {"nothing listens", u"http://127.0.0.1:1/vl4/updates/english/", B::Serve, u""},
        {"nothing listens, localised", u"http://127.0.0.1:1/vl4/updates/english/", B::Serve,
         u"Keine Verbindung", u"Keine Verbindung"},
        {"plain http beyond this machine", u"http://update.vocaline.example/vl4/", B::Serve,
         u"Keine Verbindung", kNotSecureBalloon},
        {"no server named", u"-", B::Serve, u"Keine Verbindung", kNoServerBalloon},
        {"an HTML page for every file", u"", B::HtmlPage, u""},
        {"config.ini empty", u"", B::Empty, u""},
        {"config.ini cut short", u"", B::Truncated, u""},
        {"config.ini not found", u"", B::NotFound, u""},
        {"server error", u"", B::ServerError, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The started programs and the tray's calls are cleared for each case; otherwise the count
        // of one balloon below would take in those of earlier cases.
        win::model::ResetShellExecutions();
        std::filesystem::remove(DoublesFolder() / "VL4TRAY.Vl4trayCtrl.1.calls");
        auto& texts = program.state.modMain.gLocalisedTexts;
        // Three meanings of `base`: empty takes the loopback server, "-" becomes an empty
        // Download-Url, which names no server, and anything else is used as written.
        texts[u"Download-Url"] =
            c.base.empty() ? server.BaseAddress() : (c.base == u"-" ? u"" : c.base);
        texts[u"Balloon-NoConnection"] = c.localised;
        server.BehaveForAll(c.config);

        form->cmdUpdate_Click();
        EXPECT_TRUE(Balloon(c.balloon.empty() ? kDefaultBalloon : c.balloon));
        EXPECT_EQ(Calls("VL4TRAY.Vl4trayCtrl.1").size(), 1u) << "one balloon";
        ExpectNothingChanged();
        ExpectSettled();
        // An empty date also lets the next case run: a failed update leaves nothing for the
        // 20-second rule to hold against the next press.
        EXPECT_EQ(form->txtLastUpdate->Text(), u"");
    }
}

// Once config.ini has passed, a file that fails is skipped by itself: the old copy stays, and the
// update still writes its date and starts the notifier.
TEST_F(DataFileUpdate, AFileTheServerDoesNotSendWholeAndAsTextKeepsTheOldCopy) {
    for (const B behaviour : {B::HtmlPage, B::Empty, B::Truncated, B::NotFound, B::ServerError}) {
        SCOPED_TRACE(static_cast<int>(behaviour));
        // Each round replaces config.ini, so the old copies are put back before the next behaviour
        // is tried.
        for (const char* name : kDataFiles)
            Seed(name, OldCopy(name));
        win::model::ResetShellExecutions();
        server.BehaveForAll(behaviour);
        // Set after the answer for all files, so that config.ini is the exception and the
        // connection test passes.
        server.Behave("config.ini", B::Serve);

        form->cmdUpdate_Click();
        EXPECT_EQ(Content("config.ini"), NewCopy("config.ini"));
        for (std::size_t i = 1; i < kDataFiles.size(); ++i)
            EXPECT_EQ(Content(kDataFiles[i]), OldCopy(kDataFiles[i])) << kDataFiles[i];
        EXPECT_TRUE(win::files::Exists(DataFile("LastUpdate.ini")));
        EXPECT_EQ(win::model::ShellExecutions().size(), 1u) << "the connection test passed";
        EXPECT_TRUE(win::files::Enumerate(modMain::GetTempFolder()).empty());
        ExpectSettled();
        // The next update may run at once.
        form->txtLastUpdate->Text(u"");
    }
}

// Two limits are told apart: one on waiting for the server's next bytes and one on the transfer as
// a whole.
TEST_F(DataFileUpdate, AStalledOrTricklingServerEndsAtItsTimeOutOnTheVirtualClock) {
    server.Behave("config.ini", B::Stall);
    // The clock moves in steps of 5 seconds, so a time-out is noticed at a step and not at its
    // exact moment. The checks below therefore give a range, from 15 to under 60 seconds.
    const win::Millis stalled = PressWhileTimePasses(std::chrono::seconds(5), false);
    EXPECT_GE(stalled, std::chrono::seconds(15));
    EXPECT_LT(stalled, std::chrono::seconds(60));
    EXPECT_TRUE(Balloon(kDefaultBalloon));
    ExpectNothingChanged();
    ExpectSettled();

    // A byte every 4 seconds never meets the wait's time-out; the whole transfer's does.
    server.Behave("config.ini", B::Slow);
    // Each step of 4 seconds stays well below the 15 seconds that a stalled wait lasts at the
    // least, so no single wait runs out. Fifteen such steps make the 60 seconds at which the
    // transfer as a whole may end.
    const win::Millis slow = PressWhileTimePasses(std::chrono::seconds(4), true);
    EXPECT_GE(slow, std::chrono::seconds(60));
    ExpectNothingChanged();
    ExpectSettled();
}

// Calls the check directly, without server or form. "<html" and "<doctype" count in either case
// within the first ten lines, whereas "<!DOCTYPE" alone does not; an empty body and one with a
// zero byte are refused too.
TEST(DataFileText, AnHtmlPageIsKnownByItsFirstTenLines) {
    const std::string tenLines =
        "a=1\r\nb=2\r\nc=3\r\nd=4\r\ne=5\r\nf=6\r\ng=7\r\nh=8\r\ni=9\r\nj=10\r\n";
    struct Case {
        const char* what;
        // A std::string and not a C string: the binary case carries a zero byte in its middle, and
        // its given length of 4 keeps the "b" after it.
        std::string body;
        bool accepted;
    } cases[] = {
        {"INI text", "[Details]\r\nVocaline=Voh ka line\r\n", true},
        {"plain lines", "eSpeak English (America), 1, 1, 50, 100, 50\r\n", true},
        {"<html on line 11", tenLines + "<html>\r\n", true},
        {"<html on line 11 after lone line feeds", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n<HTML>", true},
        {"<html on line 10 after lone carriage returns", "1\r2\r3\r4\r5\r6\r7\r8\r9\r<html>",
         false},
        {"the document-type line alone", "<!DOCTYPE html>\r\n[config]\r\n", true},
        {"<doctype", "<DocType html>\r\n", false},
        {"<html in upper case", "[x]\r\n<HTML><BODY>Error</BODY></HTML>\r\n", false},
        {"<html split over two lines", "<ht\r\nml>\r\n", false},
        {"empty", "", false},
        {"binary", std::string("a=\0b", 4), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modMain::ReadsAsDataFile(c.body), c.accepted) << c.what;
}

// Plain http passes for localhost and for 127.x.x.x addresses, not just 127.0.0.1. A name that
// merely begins like one, 127.0.0.1.example, is refused, as are another scheme and an address
// without any.
TEST(UpdateAddress, OnlyHttpsLeavesThisMachine) {
    struct Case {
        std::u16string_view address;
        bool allowed;
    } cases[] = {
        {u"https://update.vocaline.example/vl4/updates/english/config.ini", true},
        {u"http://127.0.0.1:8080/config.ini", true},
        {u"http://127.64.3.9/config.ini", true},
        {u"http://localhost/config.ini", true},
        {u"http://update.vocaline.example/config.ini", false},
        {u"http://127.0.0.1.example/config.ini", false},
        {u"http://128.0.0.1/config.ini", false},
        {u"ftp://127.0.0.1/config.ini", false},
        {u"config.ini", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modMain::IsUpdateAddressAllowed(c.address), c.allowed) << text::ToUtf8(c.address);
}

// The rule compares the date in txtLastUpdate with now. A date in the future or a text that is no
// date does not hold the update back, and during the form's load neither the date nor a disabled
// button does.
TEST_F(DataFileUpdate, ASecondPressWithinTwentySecondsDoesNothingOutsideTheLoad) {
    struct Case {
        const char* what;
        std::optional<double> lastUpdate;  // seconds from now; nullopt: text that is no date
        bool inFormLoad;
        bool buttonEnabled;
        bool runs;
    } cases[] = {
        {"ten seconds ago", -10, false, true, false},
        {"ten seconds ago, during the load", -10, true, true, true},
        {"twenty-five seconds ago", -25, false, true, true},
        {"an hour to come", 3600, false, true, true},
        {"no date", std::nullopt, false, true, true},
        {"the button disabled", -3600, false, false, false},
        {"the button disabled, during the load", -3600, true, false, true},
    };
    auto& f = program.state.frmMainAct;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server's list of requests only grows, so each case looks at what was added since
        // this count.
        const std::size_t asked = server.Requested().size();
        form->txtLastUpdate->Text(c.lastUpdate ? DateText(*c.lastUpdate) : u"last Tuesday");
        form->cmdUpdate->Enabled(c.buttonEnabled);
        // The flag stands in for a running load. It is taken back after the click, so that the
        // presses below the table fall under the rule again.
        f.mblnInFormLoad = c.inFormLoad;
        form->cmdUpdate_Click();
        EXPECT_EQ(server.Requested().size() > asked, c.runs);
        f.mblnInFormLoad = false;
    }

    // Pressed twice in a row, then again later: LastUpdate.ini's last line counts.
    ASSERT_EQ(win::files::WriteAll(DataFile("LastUpdate.ini"),
                                   "last Tuesday\r\n" + text::ToUtf8(DateText(-3600)) + "\r\n"),
              ERROR_SUCCESS);
    // The file holds a text that is no date and then a date an hour old; the last line is the one
    // that reaches the text box, and it is old enough for a press to run.
    form->ReadLastUpdate();
    EXPECT_EQ(form->txtLastUpdate->Text(), DateText(-3600));
    form->cmdUpdate->Enabled(true);
    const std::size_t before = server.Requested().size();
    // Value(true) presses the button as a user would, through its event, where the table above
    // calls the handler directly.
    form->cmdUpdate->Value(true);
    form->cmdUpdate->Value(true);
    // Ten requests for two presses: the first update had just written its date when the second
    // press came.
    EXPECT_EQ(server.Requested().size(), before + kDataFiles.size()) << "one update";
    (*clock_)->Advance(std::chrono::seconds(20));
    form->cmdUpdate->Value(true);
    // The date was written a second before the first update ended, so about 21 seconds have passed
    // and the press asks for all ten files again.
    EXPECT_EQ(server.Requested().size(), before + 2 * kDataFiles.size());
}

// The update compares the two voice files as they were before it with what they are after it.
// Blanks around the content do not count as a change, and a file missing both times counts as
// unchanged.
TEST_F(DataFileUpdate, OnlyAChangedVoiceFileAsksForARestart) {
    struct Case {
        const char* what;
        std::optional<std::string> safeVoices;  // the server's copy; nullopt: 404
        std::string voiceMap;
        bool seedSafeVoices;
        bool changed;
    } cases[] = {
        {"neither changed", OldCopy("safevoices.ini"), OldCopy("voicemap.ini"), true, false},
        {"the voice map changed", OldCopy("safevoices.ini"), NewCopy("voicemap.ini"), true, true},
        {"the safe voices changed", NewCopy("safevoices.ini"), OldCopy("voicemap.ini"), true, true},
        {"only blanks around it changed", "  " + OldCopy("safevoices.ini") + "  ",
         OldCopy("voicemap.ini"), true, false},
        {"no safe voices before or after", std::nullopt, OldCopy("voicemap.ini"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed first because an earlier case leaves a copy behind; the last case needs the file
        // to be missing before the update as well as after it.
        std::filesystem::remove(win::ToHostPath(DataFile("safevoices.ini")));
        if (c.seedSafeVoices) Seed("safevoices.ini", OldCopy("safevoices.ini"));
        Seed("voicemap.ini", OldCopy("voicemap.ini"));
        // Set in each case, also back to Serve, since the server keeps the behaviour given to it.
        server.Behave("safevoices.ini", c.safeVoices ? B::Serve : B::NotFound);
        if (c.safeVoices) server.Put("safevoices.ini", *c.safeVoices);
        server.Put("voicemap.ini", c.voiceMap);
        // Clears the date of the case before, which the 20-second rule would otherwise hold
        // against this click.
        form->txtLastUpdate->Text(u"");

        form->cmdUpdate_Click();
        // Each update sets the flag anew: the fourth case expects false right after the third has
        // left it true.
        EXPECT_EQ(program.state.frmMainAct.mblnVoiceFilesChanged, c.changed);
    }
}

// gstrLastHost is emptied when sites.ini or gran.ini is replaced. In the last case the other files
// are still replaced, which shows that they leave it alone.
TEST_F(DataFileUpdate, TheSiteCheckForgetsItsSiteListOnceTheListOrTheRulesAreReplaced) {
    struct Case {
        const char* what;
        bool sites, gran;  // the server sends the file
        bool forgotten;
    } cases[] = {
        {"a new site list", true, false, true},
        {"new reading rules", false, true, true},
        {"neither replaced", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.Behave("sites.ini", c.sites ? B::Serve : B::NotFound);
        server.Behave("gran.ini", c.gran ? B::Serve : B::NotFound);
        // Put back for each case, as an update that replaced one of the two files has emptied it.
        program.state.modMain.gstrLastHost = u"unlisted.test";
        form->txtLastUpdate->Text(u"");
        form->cmdUpdate_Click();
        EXPECT_EQ(program.state.modMain.gstrLastHost.empty(), c.forgotten);
    }
}

TEST_F(DataFileUpdate, AnErrorOfAPressedUpdateIsContainedAndTheButtonComesBack) {
    // LastUpdate.ini cannot be written: a folder has its name.
    ASSERT_EQ(win::files::CreateFolder(DataFile("LastUpdate.ini")), ERROR_SUCCESS);
    // Pressed through the button and not by a direct call, because the error is caught and logged
    // on the way of the event.
    form->cmdUpdate->Value(true);
    // All ten files were asked for: the date is written after the last of them, so the failure
    // comes only then.
    EXPECT_EQ(server.Requested().size(), kDataFiles.size());
    ExpectSettled();
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::u16string& line) {
        return line.find(u"cmdUpdate_Click") != std::u16string::npos;
    }));
}

}  // namespace
}  // namespace vl::app::testing

namespace vl::app::testing {
namespace {

using UpdateBase = ProgramTest;

TEST_F(UpdateBase, LocaleIniNamesTheServerElseUpdateIniGivesTheHostOfTheHttpsAddress) {
    const std::filesystem::path folder = win::Machine::Root() / "program";
    std::filesystem::create_directories(folder);
    // A named object, since the variable has to stay set for every call below; it has to be there
    // before the address is first asked for.
    const ScopedEnvironment programFolder("VOCALINE_PROGRAM_FOLDER", folder.string());
    EXPECT_EQ(modMain::UpdateBaseAddress(program), u"") << "no Update.ini: no server";
    // The temporary stream is closed at the end of the statement, so the next line already reads
    // the finished file.
    std::ofstream(folder / "Update.ini") << "[Addresses]\r\nDataFileHost=files.example.org\r\n";
    EXPECT_EQ(modMain::UpdateBaseAddress(program),
              u"https://files.example.org/vl4/updates/english/");
    program.state.modMain.gLocalisedTexts[u"Download-Url"] = u"https://de.example/aktuell/";
    EXPECT_EQ(modMain::UpdateBaseAddress(program), u"https://de.example/aktuell/");
}

}  // namespace
}  // namespace vl::app::testing

namespace vl::app::testing {
namespace {

// The whole program in this process: its load, its timers and its end.
class UpdatingProgram : public ProgramTest {
protected:
    // Prepares a first start: a program folder whose locale.ini names the loopback server, the two
    // voice files in the data folder and no LastUpdate.ini.
    void SetUp() override {
        ASSERT_TRUE(server.started());
        PassTimeAtOnce();
        RegisterSettings();
        std::filesystem::create_directories(folder_);
        // The address goes through the file and not straight into the localised texts, because
        // here the program does its own loading. Key and value share one line, joined by a hyphen.
        std::ofstream(folder_ / "locale.ini")
            << "Download-Url-" << text::ToUtf8(server.BaseAddress()) << "\r\n";
        for (const char* name : kDataFiles)
            server.Put(name, NewCopy(name));
        // Overrides the new copy put by the loop above. Of the voice files only voicemap.ini then
        // differs from the user's copy, so the restart can be due to it alone.
        server.Put("safevoices.ini", OldCopy("safevoices.ini"));
        modMain::SetDataFolder(program);
        for (const char* name : {"safevoices.ini", "voicemap.ini"})
            ASSERT_EQ(win::files::WriteAll(DataFile(name), OldCopy(name)), ERROR_SUCCESS);
    }
    std::u16string DataFile(std::string_view name) const {
        return program.state.modMain.gstrDataFolder + u"\\" + text::FromUtf8(name);
    }
    // Runs the thread's due timers after `ms` of virtual time.
    void After(int ms) {
        (*clock_)->Advance(win::Millis(ms));
        win::DoEvents();
    }

    UpdateServer server;
    // Must stay above programFolder_, which is initialised from it; members are initialised in the
    // order of their declaration.
    std::filesystem::path folder_ = win::Machine::Root() / "program";
    ScopedEnvironment programFolder_{"VOCALINE_PROGRAM_FOLDER", folder_.string()};
};

// Follows the restart from the load to the end of the program: the update marks the voice files as
// changed, the progress timer waits for the notice to go and asks for the restart, and the
// housekeeping timer carries it out.
TEST_F(UpdatingProgram, AFirstStartUpdatesAndAChangedVoiceMapEndsTheProgramAfterTheNotice) {
    // The notice stays up while the load runs (its broadcast runs the timers).
    Script("VLPopup.clsPUM", "Visible=True\n");
    modMain::Main(program);
    ASSERT_TRUE(program.mainForm() && program.mainForm()->IsLoaded());
    EXPECT_EQ(server.Requested().size(), kDataFiles.size()) << "one update, in the load";
    EXPECT_EQ(win::files::ReadAll(DataFile("voicemap.ini")), NewCopy("voicemap.ini"));
    EXPECT_TRUE(win::files::Exists(DataFile("LastUpdate.ini")));
    // A reference to the live state, so the checks further down see what the timers change.
    const auto& f = program.state.frmMainAct;
    EXPECT_TRUE(f.mblnVoiceFilesChanged);
    EXPECT_FALSE(f.mblnInFormLoad);

    // The notice has slid away: the next tick of the progress timer asks for the restart, the
    // housekeeping tick after it ends the program.
    (*clock_)->SetAutoAdvance(false);
    // The changed voice map alone does not ask for the restart as long as the notice is up.
    EXPECT_FALSE(f.mblnRestartPending);
    Script("VLPopup.clsPUM", "Visible=False\n");
    After(frmMainAct::kWorkingMs);
    EXPECT_TRUE(f.mblnRestartPending);
    (*clock_)->SetAutoAdvance(true);  // the unload's pauses pass at once
    After(static_cast<int>(frmMainAct::kHousekeepingMs));
    EXPECT_FALSE(program.mainForm()->IsLoaded());
    EXPECT_EQ(program.exitStatus(), 0);
}

// Without a Download-Url and with no host to be had from the shipped Update.ini, the update made
// by the load ends quietly. A pressed update without a server shows a balloon instead.
TEST_F(UpdatingProgram, AFirstStartWithTheShippedUpdateIniAsksNoServerAndSaysNothing) {
    std::filesystem::remove(folder_ / "locale.ini");
    std::filesystem::copy_file(std::filesystem::path(VLSPEAK4_DATA_DIR) / "Update.ini",
                               folder_ / "Update.ini");
    modMain::Main(program);
    ASSERT_TRUE(program.mainForm() && program.mainForm()->IsLoaded());
    EXPECT_TRUE(server.Requested().empty());
    // Other calls to the tray icon are expected during a load; only a balloon would be wrong.
    for (const auto& call : Calls("VL4TRAY.Vl4trayCtrl.1"))
        EXPECT_FALSE(call.starts_with("balloon(")) << call;
    EXPECT_FALSE(win::files::Exists(DataFile("LastUpdate.ini")));
    // The fixture has no TearDown of its own, so a test that leaves the form loaded unloads it
    // here.
    static_cast<frmMainAct&>(*program.mainForm()).Unload();
}

// The progress timer runs after a start even when nothing was updated; its first tick has to stop
// it without asking for a restart.
TEST_F(UpdatingProgram, WithoutAnUpdateTheStartUpTickStopsTheTimerAndTheProgramRuns) {
    // A date one minute old is what keeps the load from updating. That is not the 20-second rule,
    // which does not apply during the load.
    ASSERT_EQ(win::files::WriteAll(DataFile("LastUpdate.ini"), text::ToUtf8(DateText(-60))),
              ERROR_SUCCESS);
    modMain::Main(program);
    ASSERT_TRUE(program.mainForm() && program.mainForm()->IsLoaded());
    EXPECT_TRUE(server.Requested().empty());
    (*clock_)->SetAutoAdvance(false);
    After(frmMainAct::kWorkingMs);
    // The housekeeping tick is run too, as it is the one that would end the program if a restart
    // were pending.
    After(static_cast<int>(frmMainAct::kHousekeepingMs));
    auto& form = static_cast<frmMainAct&>(*program.mainForm());
    EXPECT_FALSE(form.tmrWorking->Enabled());
    EXPECT_FALSE(program.state.frmMainAct.mblnRestartPending);
    EXPECT_TRUE(program.mainForm()->IsLoaded());
    (*clock_)->SetAutoAdvance(true);  // the unload's pauses pass at once
    form.Unload();
}

}  // namespace
}  // namespace vl::app::testing
