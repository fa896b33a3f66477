/*
 * Tests the notifier from its parts up to the built program. The version comparison and the
 * settings are called directly; UpdateCheck then loads Form1 in the test's own process against a
 * local HTTP server, with message boxes, shell calls and the program's end recorded.
 * UpdateFetchProcess uses the same set-up but starts the real executable and watches its window
 * and exit. In both, the server and Update.ini have to be in place before the form or the process
 * starts, because the check runs during the load.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/screen.h"
#include "platform/forms/driving.h"
#include "platform/forms/form.h"
#include "platform/forms/twips.h"
#include "platform/http/url.h"
#include "platform/testing/http_server.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/shell_execute.h"
#include "platform/win/system_info.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"
#include "setup/UpdateFetch/Download_INI.h"
#include "setup/UpdateFetch/Form1.h"
#include "setup/UpdateFetch/UpdateSettings.h"
#include "setup/UpdateFetch/VersionCompare.h"

namespace {

namespace fs = std::filesystem;
namespace uf = vl::updatefetch;
using vl::testing::HttpExchange;
using vl::testing::HttpReply;
using vl::testing::HttpServer;

// Unreadable texts stand on either side of the comparison, and none of them may show the dialog;
// neither may equal versions, whatever their number of parts.
TEST(VersionCompare, ComparesDottedNumbersPartByPart) {
    const struct {
        const char16_t* installed;
        const char16_t* newest;
        bool shows;
        const char* why;
    } cases[] = {
        {u"6.0.2", u"6.0.3", true, "a newer last part"},
        {u"6.0.3", u"6.0.3", false, "the same version"},
        {u"6.0.10", u"6.0.9", false, "10 is more than 9, though not as text"},
        {u"6.0.9", u"6.0.10", true, "and the other way round"},
        {u"6.0", u"6.0.0", false, "a missing part counts as 0"},
        {u"6.0", u"6.0.1", true, "a further part beyond the installed ones"},
        {u"6.1", u"7", true, "a major step"},
        {u" 6.0.2 ", u"6.0.3", true, "blanks around a version"},
        {u"X", u"6.0.3", false, "an installed X never shows it"},
        {u"X", u"X", false, "nor does X against X"},
        {u"6.0.2", u"X", false, "a reference file without the key"},
        {u"6.0.2", u"", false, "a failed download"},
        {u"6.0.2", u"<html>", false, "an HTML page's line"},
        {u"6.0.2", u"6..3", false, "an empty part"},
        {u"6.0.2", u"6.0.3a", false, "letters in a part"},
        {u"6.0.2", u"99999999999999999999999.0", false, "a part beyond any number"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uf::IsNewerVersion(c.installed, c.newest), c.shows) << c.why;
}

TEST(UpdateSettings, TakesUpdateIniWithDefaultsAndOnlyWebAddressesForTheLink) {
    const fs::path ini = vl::win::Machine::Root() / "Update.ini";
    const std::u16string iniPath = vl::win::FromHostPath(ini);
    // Read before the file exists, so what comes back is the defaults alone.
    auto settings = uf::ReadUpdateSettings(iniPath);
    EXPECT_EQ(settings.installed, u"X");
    EXPECT_EQ(settings.message, uf::kDefaultMessage);
    EXPECT_EQ(settings.title, u"Update Available");
    EXPECT_EQ(settings.webSite, uf::kDefaultWebSite);

    const struct {
        const char* site;
        bool kept;
    } sites[] = {
        {"https://www.example.org/vocaline", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"C:\\Windows\\notepad.exe", false},
        {"http://", false},
        {"http:///etc", false},
    };
    for (const auto& s : sites) {
        // The unnamed stream closes at the end of the statement, so the file is complete when it
        // is read on the next line.
        std::ofstream(ini) << "[Addresses]\r\nWebSite=" << s.site << "\r\n";
        settings = uf::ReadUpdateSettings(iniPath);
        // A kept address must come back letter for letter, "HTTP" in capitals included. For the
        // refused ones it is enough that the text differs from what was written.
        EXPECT_EQ(settings.webSite == vl::text::FromUtf8(s.site), s.kept) << s.site;
    }
    // The slash at the end of the server's address must not give a double one before "Mirror".
    EXPECT_EQ(uf::ReferenceAddress(u"http://127.0.0.5:8080/"),
              u"http://127.0.0.5:8080/Mirror/autoupdates/Vocaline_5/Version.ini");
}

// Reads the file that goes out with the program, so a slip in editing it is noticed here.
TEST(UpdateSettings, TheShippedUpdateIniNamesAVersionAndUsableAddresses) {
    const auto shipped = uf::ReadUpdateSettings(
        vl::win::FromHostPath(fs::path(VOCALINE_SOURCE_DATA_DIR) / "Update.ini"));
    EXPECT_EQ(shipped.installed, u"6.0");
    // An installed version that does not parse would make the comparison false for any offer, and
    // the dialog would never show.
    EXPECT_TRUE(uf::ParseVersion(shipped.installed));
    EXPECT_EQ(shipped.title, u"Update Available");
    EXPECT_EQ(shipped.updateServer, u"") << "no server until the real one is named";
    EXPECT_TRUE(vl::http::IsWebAddress(shipped.webSite));
}

// A program folder of the test's own with its Update.ini, an update server on loopback, and
// End recorded instead of ending the test.
class UpdateCheck : public ::testing::Test {
protected:
    // Runs before each test and clears the recorded message boxes and shell calls, so the counts
    // in a test are its own.
    void SetUp() override {
        programFolder_ = vl::win::Machine::Root() / "program";
        fs::create_directories(programFolder_);
        ::setenv("VOCALINE_PROGRAM_FOLDER", programFolder_.c_str(), 1);
        // The action counts instead of ending the process, so a test can tell that the program
        // ended, and that it did so once.
        vl::forms::SetEndAction([this] { ++ends_; });
        vl::desktop::model::ResetMessageBoxes();
        vl::win::model::ResetShellExecutions();
    }
    void TearDown() override {
        // Called while the counting action is still in place. That action holds this fixture's
        // pointer, so it is taken away before the fixture is destroyed.
        vl::forms::End();
        vl::forms::SetEndAction(nullptr);
        ::unsetenv("VOCALINE_PROGRAM_FOLDER");
    }

    // The server answers the reference file's path with `reply` and status `status`.
    void Serve(int status, std::string reply) {
        // Port 0 lets the system pick a free port. The handler takes its own copies of status and
        // reply, because it runs after this function has returned.
        server_ = HttpServer::Start(
            "127.0.0.1", 0, [status, reply](const HttpExchange& in, HttpReply& out) {
                if (in.target == "/Mirror/autoupdates/Vocaline_5/Version.ini")
                    out.Send(status, reply);
                else
                    out.Send(404, "<html><body>Not Found</body></html>");
            });
        ASSERT_NE(server_, nullptr);
    }
    // Replaces the whole file on each call. An empty `server` leaves the key there without a
    // value, which is not the same as a missing key: that would give the default server.
    void WriteUpdateIni(const std::string& installed, const std::string& server) {
        std::ofstream(programFolder_ / "Update.ini")
            << "[Version]\r\nVersion=" << installed << "\r\n[Message]\r\n"
            << "Message=Version 6.0.3 is out\r\nTitle=Vocaline update\r\n[Addresses]\r\n"
            << "UpdateServer=" << server << "\r\nWebSite=https://www.example.org/vocaline\r\n";
    }
    // Valid only after Serve or another start of server_, as the port is known from then on.
    std::string ServerAddress() const { return "http://" + server_->authority(); }
    // Looks at the whole temporary folder, so a private folder left behind by the check shows
    // whatever its random name.
    static bool TempFolderIsEmpty() {
        return fs::is_empty(vl::win::ToHostPath(vl::win::GetTempPath()));
    }
    // Offers 6.0.3 to an installed 6.0.2. Load returns only when the check is over, so the caller
    // gets the form with its dialog already showing.
    std::shared_ptr<uf::Form1> ShowNewerVersion() {
        Serve(200, "[Version]\r\nVersion=6.0.3\r\n");
        WriteUpdateIni("6.0.2", ServerAddress());
        auto form = vl::forms::New<uf::Form1>();
        form->Load();
        return form;
    }

    fs::path programFolder_;
    std::unique_ptr<HttpServer> server_;
    int ends_ = 0;
};

TEST_F(UpdateCheck, ANewerVersionShowsUpdateIniMessageAndTitle) {
    // While the reference file travels, the window is loaded but hidden (the test's thread is
    // inside the download, so the server's thread may look at it).
    std::atomic<int> seenWhileChecking{-1};
    // This handler runs on the server's thread, hence the atomic. It may refer to the test's
    // variables because Load does not return before the reply has been dealt with.
    server_ = HttpServer::Start("127.0.0.1", 0, [&](const HttpExchange&, HttpReply& out) {
        const auto loaded = vl::forms::FindForm(u"Form1");
        // Tells three outcomes apart: 0 for loaded but hidden, -2 for no form found, and the
        // initial -1 if the server was never asked.
        seenWhileChecking = loaded ? vl::win::IsWindowVisible(loaded->hWnd()) : -2;
        out.Send(200, "[Version]\r\nVersion=6.0.3\r\n");
    });
    ASSERT_NE(server_, nullptr);
    WriteUpdateIni("6.0.2", ServerAddress());
    auto form = vl::forms::New<uf::Form1>();
    form->Load();
    EXPECT_EQ(seenWhileChecking, 0);
    ASSERT_TRUE(form->IsLoaded());
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Caption(), u"Vocaline update");
    EXPECT_EQ(form->Label1->Caption(), u"Version 6.0.3 is out");
    EXPECT_EQ(form->Label2->Caption(), u"https://www.example.org/vocaline");
    EXPECT_FALSE(form->ShowInTaskbar());
    // The link's box is exactly the link.
    EXPECT_EQ(form->Picture1->Width(), form->Label2->Width());
    EXPECT_EQ(form->Picture1->Height(), form->Label2->Height());

    // One request for the reference file, past any cache; the file is gone afterwards.
    const auto requests = server_->Exchanges();
    // Fatal, because the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/Mirror/autoupdates/Vocaline_5/Version.ini");
    EXPECT_EQ(requests[0].Header("Cache-Control"), "no-cache");
    EXPECT_TRUE(TempFolderIsEmpty());
    EXPECT_TRUE(vl::desktop::model::ShownMessageBoxes().empty());

    const fs::path review = UPDATEFETCH_REVIEW_DIR;
    fs::create_directories(review);
    // Only the saving is checked here, not what the picture shows.
    EXPECT_TRUE(vl::forms::SaveAsPng(*form, review / "Form1.png"));

    // OK must end the program once and open nothing, unlike the link, which goes through the same
    // unload.
    vl::forms::drive::Press(*form->Command1);
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_EQ(ends_, 1);
    EXPECT_TRUE(vl::win::model::ShellExecutions().empty());
}

// In all these cases the server answers, and still no dialog and no message box may appear: a 404
// or a page of HTML is passed over in silence.
TEST_F(UpdateCheck, EndsWithoutTheDialogWhenNothingNewerCame) {
    const struct {
        int status;
        std::string body;
        std::string installed;
        const char* why;
    } cases[] = {
        {200, "[Version]\r\nVersion=6.0.3\r\n", "6.0.3", "the same version"},
        {200, "[Version]\r\nVersion=6.0.9\r\n", "6.0.10", "an older version, by number"},
        {200, "[Other]\r\nVersion=7.0\r\n", "6.0.2", "a reference file without the key"},
        {200, "<html><body>[Version]<br>Version=7</body></html>", "6.0.2", "an HTML page"},
        {404, "<html>Not Found</html>", "6.0.2", "the file is not on the server"},
        {200, "[Version]\r\nVersion=6.0.3\r\n", "X", "no installed version"},
    };
    for (const auto& c : cases) {
        // Starts a new server for the case, so the request count below is for this case alone.
        Serve(c.status, c.body);
        WriteUpdateIni(c.installed, ServerAddress());
        // Each case's form ends the program once, so the count has to start again from 0.
        ends_ = 0;
        auto form = vl::forms::New<uf::Form1>();
        form->Load();
        EXPECT_FALSE(form->IsLoaded()) << c.why;
        EXPECT_EQ(ends_, 1) << c.why;
        EXPECT_TRUE(TempFolderIsEmpty()) << c.why;
        // One request even after the 404: the check does not try a second time.
        EXPECT_EQ(server_->Exchanges().size(), 1u) << c.why;
    }
    EXPECT_TRUE(vl::desktop::model::ShownMessageBoxes().empty());
}

// The local server would offer a newer version, but Update.ini does not name it. No request and an
// immediate unload show that the empty setting is enough to stop the check.
TEST_F(UpdateCheck, WithoutAnUpdateServerNothingIsAskedOrShown) {
    Serve(200, "[Version]\r\nVersion=6.0.3\r\n");
    WriteUpdateIni("6.0.2", "");
    auto form = vl::forms::New<uf::Form1>();
    form->Load();
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_EQ(ends_, 1);
    EXPECT_TRUE(server_->Exchanges().empty());
    EXPECT_TRUE(vl::desktop::model::ShownMessageBoxes().empty());
}

TEST_F(UpdateCheck, AnUpdateServerThatCannotBeAskedIsReportedOnce) {
    // An address of another scheme is refused before anything is sent, so this test needs no
    // server.
    WriteUpdateIni("6.0.2", "ftp://127.0.0.1");
    auto form = vl::forms::New<uf::Form1>();
    form->Load();
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_EQ(ends_, 1);
    const auto boxes = vl::desktop::model::ShownMessageBoxes();
    // The single box comes from DownloadReferenceFile. The check then gets an empty version and
    // unloads without adding a message of its own.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, uf::kDownloadErrorText);
    EXPECT_EQ(boxes[0].style, vl::desktop::kOkOnly | vl::desktop::kExclamation);
    EXPECT_TRUE(TempFolderIsEmpty());
}

// Follows the underline through its whole cycle twice, leaving the box first on the right and then
// above, and ends with a click.
TEST_F(UpdateCheck, TheLinkUnderlinesWhileThePointerIsOverItAndOpensTheSiteOnce) {
    auto form = ShowNewerVersion();
    ASSERT_TRUE(form->IsLoaded());
    // From here time moves only when `tick` advances it, so the 100 ms timer can be tested to the
    // millisecond.
    vl::win::ScopedVirtualClock clock;
    auto& link = *form->Label2;
    auto& box = *form->Picture1;
    auto underlined = [&] { return link.GetFont().Underline; };
    // The box's far corner: its right and bottom edges, one pixel past its last pixels.
    const vl::win::POINT corner{box.Width() / vl::desktop::TwipsPerPixelX(),
                                box.Height() / vl::desktop::TwipsPerPixelY()};
    // With 15 twips to a pixel a box 255 twips high gives 17, though its last pixel row is 16.
    // Turned back into twips, 17 is 255 again, which is not more than the height and so still
    // inside.
    const vl::win::POINT cornerOnScreen = vl::forms::drive::ScreenPointOf(box, corner);
    // Advancing the clock only makes the timer due; DoEvents then lets its handler run.
    auto tick = [&](int ms) {
        clock->Advance(vl::win::Millis(ms));
        vl::forms::DoEvents();
    };

    // The move raises the label's MouseMove, which underlines it and starts the timer.
    vl::forms::drive::MoveTo(link);
    EXPECT_TRUE(underlined());
    // On the edges the link stays underlined.
    vl::desktop::model::MovePointer(cornerOnScreen);
    tick(100);
    EXPECT_TRUE(underlined());
    // A second tick on the edge shows that the first one left both the underline and the watch
    // alone.
    tick(100);
    EXPECT_TRUE(underlined());
    // One pixel further out, it goes at the timer's next tick.
    vl::desktop::model::MovePointer({cornerOnScreen.x + 1, cornerOnScreen.y});
    // The last tick fell exactly at the end of an interval, so after 99 ms the next is not yet due
    // and the underline stays although the pointer is outside. One more millisecond brings it.
    tick(99);
    EXPECT_TRUE(underlined());
    tick(1);
    EXPECT_FALSE(underlined());
    // Back over the link and away again above it.
    vl::forms::drive::MoveTo(link);
    // The timer was off since the pointer left; this move turns it on again.
    EXPECT_TRUE(underlined());
    // One pixel above the box's top and one inside its right edge, so only the test for a negative
    // y can take the underline away.
    vl::desktop::model::MovePointer({cornerOnScreen.x - 1, cornerOnScreen.y - corner.y - 1});
    tick(100);
    EXPECT_FALSE(underlined());

    // The click must open the address once and unload the form.
    vl::forms::drive::Press(link);
    const auto opened = vl::win::model::ShellExecutions();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].operation, u"open");
    EXPECT_EQ(opened[0].file, u"https://www.example.org/vocaline");
    EXPECT_EQ(opened[0].parameters, u"");
    EXPECT_EQ(opened[0].show, 1);
    // The desktop window is the owner, not the form, which is unloaded right after the call.
    EXPECT_EQ(opened[0].owner, vl::win::GetDesktopWindow());
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_EQ(ends_, 1);
}

// The built program, started as the main program starts it: the shell's open of the program
// folder's "UpdateFetch.exe" with "ASP,Silent".
class UpdateFetchProcess : public UpdateCheck {
protected:
    // Passes the main program's argument unless a test gives others. The result is empty when the
    // process could not be started, so callers check it first.
    std::optional<vl::win::Process> Start(std::vector<std::u16string> arguments = {u"ASP,Silent"}) {
        const std::u16string folder =
            vl::text::FromUtf8(fs::path(UPDATEFETCH_PROGRAM).parent_path().string());
        return vl::win::StartProcess(0, vl::win::JoinPath(folder, u"UpdateFetch.exe"), arguments,
                                     folder);
    }
};

// The three argument lists must lead to the same dialog, since the program looks at none of them.
TEST_F(UpdateFetchProcess, ShowsTheDialogForANewerVersionWhateverItsParameters) {
    Serve(200, "[Version]\r\nVersion=6.0.3\r\n");
    WriteUpdateIni("6.0.2", ServerAddress());
    const std::vector<std::u16string> parameters[] = {{u"ASP,Silent"}, {}, {u"/quiet", u"x"}};
    for (const auto& arguments : parameters) {
        auto process = Start(arguments);
        ASSERT_TRUE(process);
        // Its window, published under Update.ini's title, shows only on the dialog's path.
        bool shown = false;
        // Waits up to 400 times 50 ms, 20 seconds in all, and stops early once the window is found
        // or the process has ended.
        for (int wait = 0; wait < 400 && !shown && !process->Ended(); ++wait) {
            vl::win::PumpMessagesFor(vl::win::Millis(50));
            shown = vl::win::FindWindow(std::nullopt, u"Vocaline update") != 0;
        }
        EXPECT_TRUE(shown) << arguments.size();
        // The dialog waits for a click that never comes here, so the process must still be running
        // and is stopped by a signal.
        EXPECT_FALSE(process->Ended());
        ::kill(process->pid(), SIGTERM);
        // The process has to be gone before the next round, or FindWindow could find the old
        // window under the same title.
        EXPECT_TRUE(process->WaitWithMessageLoop(vl::win::DeadlineAfterMs(20000)));
    }
}

TEST_F(UpdateFetchProcess, EndsByItselfWithoutTheDialogWhenTheCheckFails) {
    // A port nobody listens on any more: the connection is refused.
    std::string refused;
    {
        // Starts a server only to learn a port that was free a moment ago, then stops it so that
        // connections there are refused.
        Serve(200, "");
        refused = ServerAddress();
        server_.reset();
    }
    const struct {
        int status;
        std::string body;
        const char* why;
    } cases[] = {
        {404, "<html>Not Found</html>", "a 404"},
        {200, "<html><head><title>Welcome</title></head><body>Hello</body></html>",
         "an HTML page in place of the file"},
        {0, "", "a refused connection"},
    };
    for (const auto& c : cases) {
        // Status 0 marks the refused connection. In that case server_ is still the one of the case
        // before, so its requests are not counted below.
        if (c.status != 0) {
            Serve(c.status, c.body);
            WriteUpdateIni("6.0.2", ServerAddress());
        } else {
            WriteUpdateIni("6.0.2", refused);
        }
        auto process = Start();
        ASSERT_TRUE(process) << c.why;
        // Nothing stops the process from outside here: it has to end by itself within 20 seconds.
        ASSERT_TRUE(process->WaitWithMessageLoop(vl::win::DeadlineAfterMs(20000))) << c.why;
        // A failed check still counts as a normal end of the program.
        EXPECT_EQ(process->ExitStatus(), 0) << c.why;
        if (c.status != 0) {
            EXPECT_EQ(server_->Exchanges().size(), 1u) << c.why;
        }
        // Holds although unloading the form ends the process: the private folder is local to
        // FetchNewestVersion and is removed when that returns, before the form unloads.
        EXPECT_TRUE(TempFolderIsEmpty()) << c.why;
    }
}

}  // namespace
