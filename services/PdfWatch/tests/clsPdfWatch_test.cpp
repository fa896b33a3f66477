/*
 * Tests the monitor end to end: a model browser or a direct LoadPDF call supplies an address, a
 * local server supplies the document, and a stub reader logs the arguments it was started with.
 * PdfMonitor prepares the server, the settings and the recorded events; WatchedBrowser adds a
 * browser and binds the monitor to it. Answers to the question box are queued before the
 * navigation that asks it. Outcomes are read from the navigation's result, the PDFNav texts, the
 * saved files and the reader's log.
 */
#include "services/PdfWatch/clsPdfWatch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/program_windows.h"
#include "platform/html/browser/model_browser.h"
#include "platform/testing/http_server.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"

namespace {

namespace fs = std::filesystem;
namespace pw = vl::pdfwatch;
namespace desktop = vl::desktop;
namespace reg = vl::win::registry;
using vl::testing::HttpExchange;
using vl::testing::HttpReply;
using vl::testing::HttpServer;

// A file that can't be opened gives an empty list, so a missing log or document shows up as a
// failed comparison.
std::vector<std::string> LinesOf(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A monitor watching a model browser, with the PDF program of this build and a stub reader.
class PdfMonitor : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VOCALINE_PROGRAM_FOLDER", PDF_PROGRAM_FOLDER, 1);
        readerLog_ = vl::win::Machine::Root() / "reader.log";
        ::setenv("PDFWATCH_READER_LOG", readerLog_.c_str(), 1);
        // "/a.pdf" matches as a prefix, so the same address with a query is served too. The body
        // repeats the requested target, which lets a test see from a saved file which request
        // filled it.
        server_ = HttpServer::Start("127.0.0.1", 0, [](const HttpExchange& in, HttpReply& out) {
            if (in.target.starts_with("/a.pdf") || in.target == "/b.PDF")
                out.Send(200, "%PDF-1.4 " + in.target);
            else
                out.Send(404, "<html>Not here</html>");
        });
        ASSERT_NE(server_, nullptr);
        watch_.SetText(u"Download this PDF?", u"Vocaline");
        watch_.SiteID = 12;
        watch_.PDFNav = [this](std::u16string& url) { events_.push_back(url); };
        // Boxes and queued answers belong to the model, not to this fixture, so what an earlier
        // test left is cleared here.
        desktop::model::ResetMessageBoxes();
    }
    void TearDown() override {
        ::unsetenv("VOCALINE_PROGRAM_FOLDER");
        ::unsetenv("PDFWATCH_READER_LOG");
    }
    std::u16string Address(const std::string& path) const {
        return vl::text::FromUtf8("http://" + server_->authority() + path);
    }
    static fs::path Saved(const char* name) {
        return vl::win::ToHostPath(pw::clsPDFDownloader::TargetFolder()) / name;
    }
    // The reader's arguments once it ended.
    std::vector<std::string> ReaderArguments() {
        // No reader started, or one still running after ten seconds, gives an empty list. The log
        // is read only after the reader has ended, when all its lines are written.
        auto* reader = watch_.ReaderProcess();
        if (!reader || !reader->WaitWithMessageLoop(vl::win::DeadlineAfterMs(10000))) return {};
        return LinesOf(readerLog_);
    }

    fs::path readerLog_;
    std::unique_ptr<HttpServer> server_;
    pw::clsPdfWatch watch_;
    std::vector<std::u16string> events_;
};

class WatchedBrowser : public PdfMonitor {
protected:
    void SetUp() override {
        // The base part runs first: it sets the question's text, SiteID and the server before the
        // monitor is bound to a browser.
        PdfMonitor::SetUp();
        browser_ =
            std::make_unique<vl::html::model::Browser>(ie_, u"News", vl::win::RECT{0, 0, 800, 600});
        browser_->navigate(u"http://news.test/", "<body><p>Top story</p></body>");
        vl::win::HWND hwnd = browser_->documentWindow();
        watch_.BindToBrowser(hwnd, vl::text::FromUtf8(STUB_READER), 77);
        // Taken after the call, so that the test sees the value BindToBrowser left in hwnd.
        bound_ = hwnd;
    }
    // Declared before browser_, which is built on it and so must be destroyed first.
    desktop::model::Program ie_{u"iexplore.exe"};
    std::unique_ptr<vl::html::model::Browser> browser_;
    vl::win::HWND bound_ = 0;
};

TEST_F(WatchedBrowser, BindsTheBrowserByItsTitleAndReadsItsPage) {
    ASSERT_TRUE(watch_.Bound());
    EXPECT_NE(bound_, 0);
    EXPECT_EQ(watch_.OwnerWindow(), 77);
    vl::win::HWND frame = browser_->windows().frame;  // "News - Windows Internet Explorer"
    // SetUp bound through the document window; this binds again through the browser's frame, and
    // both have to work.
    watch_.BindToBrowser(frame, vl::text::FromUtf8(STUB_READER), 77);
    EXPECT_EQ(frame, browser_->windows().frame);
    EXPECT_TRUE(watch_.Bound());
    EXPECT_EQ(watch_.GetBodyText(frame), u"Top story");

    // The browser quits: nothing is watched, and the same title does not bind again.
    browser_.reset();
    // frame still holds the old handle, so GetBodyText is asked about a window whose browser has
    // gone and must answer with empty text.
    EXPECT_FALSE(watch_.Bound());
    EXPECT_EQ(watch_.GetBodyText(frame), u"");
}

TEST_F(WatchedBrowser, CatchesOnlyAddressesEndingInPdf) {
    // The server would deliver both of these, so only the check on the address's ending keeps the
    // question from appearing. A true result means that the navigation went ahead.
    EXPECT_TRUE(browser_->userNavigate(Address("/a.pdf?x=1"), "<p>viewer</p>"));
    EXPECT_TRUE(browser_->userNavigate(Address("/a.pdf#page=2"), "<p>viewer</p>"));
    EXPECT_TRUE(desktop::model::ShownMessageBoxes().empty());

    // No: the browser shows the document itself and nothing is raised.
    desktop::model::QueueMessageBoxAnswer(desktop::kNo);
    // The upper-case ending shows that the comparison ignores case.
    EXPECT_TRUE(browser_->userNavigate(Address("/b.PDF"), "<p>viewer</p>"));
    ASSERT_EQ(desktop::model::ShownMessageBoxes().size(), 1u);
    const auto box = desktop::model::ShownMessageBoxes()[0];
    EXPECT_EQ(box.text, u"Download this PDF?");
    EXPECT_EQ(box.caption, u"Vocaline");
    EXPECT_EQ(box.style, desktop::kYesNo | desktop::kQuestion | desktop::kSystemModal);
    EXPECT_TRUE(events_.empty());
    EXPECT_FALSE(fs::exists(Saved("12-b.PDF")));
}

TEST_F(WatchedBrowser, YesSavesOpensAndCancelsTheNavigation) {
    desktop::model::QueueMessageBoxAnswer(desktop::kYes);
    // False means the navigation was cancelled: the monitor has taken over the document, so the
    // browser must not load it as well.
    EXPECT_FALSE(browser_->userNavigate(Address("/a.pdf"), "<p>viewer</p>"));
    EXPECT_EQ(events_, (std::vector<std::u16string>{u"On,No", u"Off,12-a.pdf"}));
    EXPECT_EQ(LinesOf(Saved("12-a.pdf")), std::vector<std::string>{"%PDF-1.4 /a.pdf"});
    // The reader gets exactly its own path and the document's.
    const std::string path = vl::win::ToHostPath(pw::clsPDFDownloader::TargetFolder()).string();
    const auto arguments = ReaderArguments();
    // A path passed on without proper quoting could arrive split into more arguments, which this
    // count would show.
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0], STUB_READER);
    EXPECT_EQ(vl::win::ToHostPath(vl::text::FromUtf8(arguments[1])), Saved("12-a.pdf"));

    // A failed download also cancels, and says so.
    events_.clear();
    desktop::model::QueueMessageBoxAnswer(desktop::kYes);
    EXPECT_FALSE(browser_->userNavigate(Address("/gone.pdf"), "<p>viewer</p>"));
    // The server answers 404 here. "Off,No" still follows "On,No", so a listener that reacts to
    // "On" gets its matching "Off" after a failure too.
    EXPECT_EQ(events_, (std::vector<std::u16string>{u"On,No", u"Off,No"}));
    EXPECT_FALSE(fs::exists(Saved("12-gone.pdf")));
}

TEST_F(WatchedBrowser, CatchesInANewWindowWithoutEvents) {
    desktop::model::QueueMessageBoxAnswer(desktop::kYes);
    bool cancelled = false;
    const auto window = browser_->openNewWindow(Address("/a.pdf"), cancelled);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(cancelled);
    // The new window was opened only for the document, so it is closed once the download has
    // succeeded.
    EXPECT_TRUE(window->quit());
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(fs::exists(Saved("12-a.pdf")));
    EXPECT_EQ(ReaderArguments().size(), 2u);

    // A failed download there cancels nothing: the window shows the document.
    desktop::model::QueueMessageBoxAnswer(desktop::kYes);
    // cancelled is still true from the first window, so the false expected below must come from
    // this call.
    const auto other = browser_->openNewWindow(Address("/gone.pdf"), cancelled);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(other->quit());
}

TEST_F(PdfMonitor, LoadPdfOpensTheDocumentInTheRegisteredReader) {
    // The reader registered for ".pdf", found by DetectPDF since none is set.
    ASSERT_EQ(reg::WriteString(reg::HKEY_CLASSES_ROOT, u".pdf", u"", u"Stub.Document"), 0);
    ASSERT_EQ(reg::WriteString(reg::HKEY_CLASSES_ROOT, u"Stub.Document\\Shell\\Open\\Command", u"",
                               u"\"" + vl::text::FromUtf8(STUB_READER) + u"\" \"%1\""),
              0);
    watch_.LoadPDF(Address("/a.pdf"));
    EXPECT_EQ(events_, (std::vector<std::u16string>{u"On,No", u"Off,12-a.pdf"}));
    // LoadPDF stores the reader it detected, without the quotes and the "%1" of the registered
    // command.
    EXPECT_EQ(watch_.AcrobatPath, vl::text::FromUtf8(STUB_READER));
    const auto arguments = ReaderArguments();
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(vl::win::ToHostPath(vl::text::FromUtf8(arguments[1])), Saved("12-a.pdf"));

    // Saved before: opened without a download.
    const auto requests = server_->Exchanges().size();
    events_.clear();
    watch_.LoadPDF(Address("/a.pdf"));
    // The events are the same as for a real download; the unchanged request count is what shows
    // that the saved file was used.
    EXPECT_EQ(events_, (std::vector<std::u16string>{u"On,No", u"Off,12-a.pdf"}));
    EXPECT_EQ(server_->Exchanges().size(), requests);

    events_.clear();
    watch_.LoadPDF(Address("/missing.pdf"));
    EXPECT_EQ(events_, (std::vector<std::u16string>{u"On,No", u"Off,No"}));
}

TEST_F(PdfMonitor, NoReaderIsStartedFromAnErrorText) {
    // "check.pdf" in the program folder without an association gives "no association", which is
    // never run as a command.
    const fs::path programs = vl::win::Machine::Root() / "programs";
    fs::create_directories(programs);
    // The program folder is about to change, so the PDF program is copied along; without it the
    // download would fail and the reader would never come into question.
    fs::copy_file(fs::path(PDF_PROGRAM_FOLDER) / "PDF", programs / "PDF");
    std::ofstream(programs / "check.pdf") << "%PDF";
    ::setenv("VOCALINE_PROGRAM_FOLDER", programs.c_str(), 1);
    EXPECT_EQ(watch_.DetectPDF(), u"no association");
    watch_.LoadPDF(Address("/a.pdf"));
    // The download itself succeeds and is reported with its name. Only the start of a reader is
    // left out.
    EXPECT_EQ(events_, (std::vector<std::u16string>{u"On,No", u"Off,12-a.pdf"}));
    EXPECT_EQ(watch_.ReaderProcess(), nullptr);
}

TEST_F(PdfMonitor, DetectPdfReadsTheAssociation) {
    const auto set = [](const std::u16string& key, const std::u16string& value) {
        ASSERT_EQ(reg::WriteString(reg::HKEY_CLASSES_ROOT, key, u"", value), 0);
    };
    EXPECT_EQ(watch_.DetectPDF(), u"");
    set(u"AcroExch.Document.7\\Shell\\Open\\Command", u"\"C:\\Old\\Acro.exe\" \"%1\"");
    // With no class registered for ".pdf", the AcroExch.Document.7 command is used. The result
    // keeps its quotes and drops what follows them.
    EXPECT_EQ(watch_.DetectPDF(), u"\"C:\\Old\\Acro.exe\"");
    set(u".pdf", u"Reader.Doc");
    set(u"Reader.Doc\\Shell\\Open\\Command", u"\"C:\\R\\reader.exe\" /open \"%1\"");
    // The class named by ".pdf" now goes before AcroExch.Document.7, which is still registered.
    // The "/open" switch is dropped with the rest of the command.
    EXPECT_EQ(watch_.DetectPDF(), u"\"C:\\R\\reader.exe\"");
    set(u"Reader.Doc\\Shell\\Open\\Command", u"C:\\R\\reader.exe %1");
    // A command without quotes gives empty text, and there is no falling back to the
    // AcroExch.Document.7 entry.
    EXPECT_EQ(watch_.DetectPDF(), u"");

    // With "check.pdf" in the program folder, its association decides.
    const fs::path programs = vl::win::Machine::Root() / "programs";
    fs::create_directories(programs);
    std::ofstream(programs / "check.pdf") << "%PDF";
    ::setenv("VOCALINE_PROGRAM_FOLDER", programs.c_str(), 1);
    set(u"Reader.Doc\\Shell\\Open\\Command",
        u"\"" + vl::text::FromUtf8(STUB_READER) + u"\" \"%1\"");
    // By this route the path comes back without quotes, unlike the results read from the registry
    // above.
    EXPECT_EQ(watch_.DetectPDF(), vl::text::FromUtf8(STUB_READER));
}

TEST_F(PdfMonitor, StopFFNavPostsTheBackKey) {
    watch_.StopFFNav(0);  // nothing to post to, nothing reported
    desktop::model::Program firefox(u"firefox.exe");
    const auto window = desktop::model::BuildFirefox(firefox, u"Doc", {0, 0, 400, 300});
    watch_.StopFFNav(window.content);
    // Calls to the program's thread go before its posted messages: let it dispatch them.
    firefox.Run([] { vl::win::DoEvents(); });
    std::vector<vl::win::WPARAM> keys;
    // Other messages the window received are passed over, so the comparison below asks for exactly
    // one 0x0100 message, carrying 0xA6.
    for (const auto& m : firefox.Received(window.content))
        if (m.message == 0x0100) keys.push_back(m.wParam);
    EXPECT_EQ(keys, std::vector<vl::win::WPARAM>{0xA6});
}

}  // namespace
