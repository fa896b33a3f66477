// The default browser's command and the address as one argument, addresses and query strings,
// loaded forms, the window tests, and the Office selection over browser windows of the model
// desktop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/shell/ComCalls.h"
#include "app/shell/modMain_browser.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/desktop/shell_windows.h"
#include "platform/forms/form.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/registry.h"
#include "platform/win/shell_execute.h"

namespace vl::app::testing {
namespace {

namespace dm = desktop::model;
namespace fs = std::filesystem;
using text::FromUtf8;

// A bare form with two uses: the Browser tests pass it to OpenURL as the owner of the started
// program, and the form-count test creates it twice to have two forms of one name.
class frmOwner : public forms::Form {
public:
    frmOwner() : Form(u"frmOwner") {}
};

class Browser : public ProgramTest {
protected:
    // Recorded shell executions outlive a single test, so they are cleared here; otherwise a later
    // test that expects none would see these. The form is unloaded only if something loaded it,
    // since creating it does not.
    ~Browser() override {
        if (owner_->IsLoaded()) owner_->Unload();
        win::model::ResetShellExecutions();
    }
    // Writes the default value of the browser command key, which is the one with the empty name. A
    // failed ASSERT leaves only this helper, not the calling test, which would then go on with
    // whatever command was there before.
    static void SetCommand(std::u16string_view command) {
        ASSERT_EQ(win::registry::WriteString(win::registry::HKEY_CLASSES_ROOT,
                                             modMain::kBrowserCommandKey, u"", command),
                  ERROR_SUCCESS);
    }
    std::shared_ptr<frmOwner> owner_ = forms::New<frmOwner>();
};

TEST_F(Browser, OpenURLStartsTheCommandsExecutableWithTheAddressAsOneArgument) {
    // The blank and the quotes are the hard part: passed on unescaped, the address would split at
    // the blank and lose its quotes.
    const std::u16string address = u"http://shop.test/find?q=two words&x=\"quoted\"";
    struct Case {
        const char* why;
        std::u16string command;
        std::u16string file;  // "": nothing opened
    };
    // The executable is what stands between the leading quotes, blanks included, or else what
    // comes before the first blank. A command with neither quotes nor a blank gives no executable,
    // so nothing is opened and the error is logged.
    const Case cases[] = {
        {"quoted, with switches", u"\"C:\\Program Files\\Fox\\fox.exe\" -osint -url \"%1\"",
         u"C:\\Program Files\\Fox\\fox.exe"},
        {"unquoted", u"C:\\Browser\\browse.exe %1", u"C:\\Browser\\browse.exe"},
        {"no blank", u"C:\\Browser\\browse.exe", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Both records accumulate, so they are emptied for each case; the count of one opened
        // program and the check for a log entry would otherwise include earlier cases.
        win::model::ResetShellExecutions();
        logged.clear();
        SetCommand(c.command);
        modMain::OpenURL(program, *owner_, address);
        const auto opened = win::model::ShellExecutions();
        if (c.file.empty()) {
            EXPECT_TRUE(opened.empty());
            EXPECT_FALSE(logged.empty()) << "the command is an error, logged";
            continue;
        }
        // Must be fatal: the lines below index the first entry, which does not exist if nothing
        // was opened.
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].file, c.file);
        EXPECT_EQ(opened[0].owner, owner_->hWnd());
        // The parameters are split again by the command-line rules instead of being compared as
        // raw text, so the check does not depend on how the quotes were escaped. A list of exactly
        // one element also shows that the command's own switches, such as -osint, are not passed
        // on.
        EXPECT_EQ(win::SplitCommandLine(opened[0].parameters), std::vector{address});
    }
}

// No command is set here. Unlike the malformed command above, a missing one is not an error, so
// the log stays empty as well.
TEST_F(Browser, WithoutABrowserCommandNothingHappens) {
    modMain::OpenURL(program, *owner_, u"http://a.test/");
    EXPECT_TRUE(win::model::ShellExecutions().empty());
    EXPECT_TRUE(logged.empty());
}

TEST_F(Browser, AnAddressWithBlanksAndQuotesReachesARealBrowserWhole) {
    // The browser writes how many arguments it got, and each, into a pipe the test reads.
    const fs::path folder = win::Machine::InstalledProgramFolder();
    const fs::path fifo = win::Machine::Root() / "browser.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The script prints its argument count on the first line and then each argument in brackets,
    // so a split address would show both in the number and in additional lines. It is stored as
    // Browser while the command names Browser.exe; starting it relies on the model matching the
    // two.
    ASSERT_EQ(win::files::WriteAll(FromUtf8((folder / "Browser").string()),
                                   "#!/bin/sh\n{ echo $#; for a in \"$@\"; do printf '[%s]\\n' "
                                   "\"$a\"; done; } > '" +
                                       fifo.string() + "'\n"),
              ERROR_SUCCESS);
    ::chmod((folder / "Browser").c_str(), 0700);
    // The reading end has to be open before the browser starts, because the script's redirection
    // into the pipe waits for a reader. Without O_NONBLOCK this open would itself wait for a
    // writer, which only OpenURL brings, and the test would hang.
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    SetCommand(u"\"" + FromUtf8(folder.string()) + u"\\Browser.exe\" -osint -url \"%1\"");

    // Recording the request is not enough here: the script must really run, or the pipe stays
    // empty.
    win::model::SetShellExecuteMode(win::model::ShellMode::Start);
    // Besides blanks and quotes, the address carries a semicolon and a command substitution. They
    // must arrive as plain characters; a shell in between would have acted on them.
    modMain::OpenURL(program, *owner_, u"http://a.test/x y\"z\" ; $(id)");
    ASSERT_EQ(win::model::ShellExecutions().size(), 1u);
    EXPECT_TRUE(win::model::ShellExecutions()[0].started);

    std::string output;
    // Collects output until the script closes its end, seen as a read of zero bytes or as POLLHUP.
    // The expected 33 bytes fit in one buffer, so the read made together with POLLHUP takes all
    // that is left. If nothing arrives for ten seconds the loop ends and the comparison below
    // fails.
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) output.append(buffer, std::size_t(n));
        if (n == 0 || (p.revents & POLLHUP)) break;
    }
    ::close(fd);
    EXPECT_EQ(output, "1\n[http://a.test/x y\"z\" ; $(id)]\n");
}

TEST_F(ProgramTest, HostFromURLKeepsPortAndUser) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"http://user@news.test:8080/a/b?c", u"user@news.test:8080"},
        {u"news.test/a", u"news.test"},
        {u"news.test", u"news.test"},
        {u"file:///C:/doc.pdf", u""},
        {u"", u""},
    };
    for (const auto& [address, host] : cases)
        EXPECT_EQ(modMain::HostFromURL(program, address), host) << text::ToUtf8(address);
}

TEST(URLEncode, LettersAndDigitsStayEverythingElseIsEncoded) {
    // Marks that URLs usually leave alone, such as the hyphen and the dot, are encoded too, and a
    // blank becomes a plus sign. The last symbol is a surrogate pair in UTF-16: it must be joined
    // into one code point to give the four bytes F0 9F 98 80, as encoding each half alone would
    // give other bytes.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Az09", u"Az09"},
        {u"-._/", u"%2D%2E%5F%2F"},
        {u"two words", u"two+words"},
        {u"\t\n", u"%09%0A"},
        {u"caf\u00e9", u"caf%E9"},           // Windows-1252 has it: its code
        {u"\u20ac", u"%80"},                 // the euro sign's code in Windows-1252
        {u"\u03b1\u03b2", u"%CE%B1%CE%B2"},  // Greek: not in Windows-1252, its UTF-8 bytes
        {u"\U0001F600", u"%F0%9F%98%80"},
        {u"", u""},
    };
    for (const auto& [plain, encoded] : cases)
        EXPECT_EQ(modMain::URLEncode(plain), encoded) << text::ToUtf8(plain);
}

TEST_F(ProgramTest, CountLoadedFormsIgnoresLetterCase) {
    auto first = forms::New<frmOwner>();
    auto second = forms::New<frmOwner>();
    // Both forms exist at this point but neither is loaded, so creation alone does not count.
    EXPECT_EQ(modMain::CountLoadedForms(u"FRMOWNER"), 0);
    first->Load();
    second->Load();
    EXPECT_EQ(modMain::CountLoadedForms(u"FRMOWNER"), 2);
    EXPECT_EQ(modMain::CountLoadedForms(u"frmowner"), 2);
    second->Unload();
    EXPECT_EQ(modMain::CountLoadedForms(u"frmOwner"), 1);
    first->Unload();
}

TEST_F(ProgramTest, WindowTestsRecogniseBrowserFirefoxAndPdfWindows) {
    dm::Program ie(u"iexplore.exe"), ff(u"firefox.exe"), reader(u"AcroRd32.exe");
    const auto browser = dm::BuildInternetExplorer(ie, u"News", {0, 0, 800, 600});
    // The combo box is a child of the page's document window, so the ancestor search below has to
    // climb from it to reach the document.
    const win::HWND combo = dm::BuildPageControl(
        ie, browser.document, u"Internet Explorer_TridentCmboBx", {5, 5, 90, 30});
    EXPECT_EQ(modMain::GetIEServerWindow(program, browser.frame), browser.document);
    EXPECT_EQ(modMain::GetIEServerWindow(program, browser.document), browser.document);
    // The toolbar belongs to the same frame but neither is the document window nor contains it, so
    // asking from there finds nothing; the search goes down from the given window, not up and
    // across.
    EXPECT_EQ(modMain::GetIEServerWindow(program, browser.toolbar), 0u);
    EXPECT_EQ(modMain::GetIEServerWindow(program, 0), 0u);
    // FindIEServerAncestor moves the variable it is given: after a hit it holds the document,
    // after a miss the last window reached. A copy is passed so that the handles in the browser
    // record stay intact.
    win::HWND walked = combo;
    EXPECT_EQ(modMain::FindIEServerAncestor(program, walked), browser.document);
    EXPECT_EQ(walked, browser.document);
    walked = browser.toolbar;
    EXPECT_EQ(modMain::FindIEServerAncestor(program, walked), 0u);
    EXPECT_EQ(walked, browser.frame) << "left at the top window";

    const auto fox = dm::BuildFirefox(ff, u"News", {0, 0, 800, 600});
    EXPECT_EQ(modMain::IsFirefoxWindow(program, fox.content), fox.content);
    EXPECT_EQ(modMain::IsFirefoxWindow(program, browser.frame), 0u);

    const auto viewer = dm::BuildPdfViewer(reader, u"Guide.pdf", {0, 0, 800, 600});
    // These two windows share a class and differ only in the letter case of the title, so the
    // title alone decides between them.
    const win::HWND monitor = reader.CreateWindow(
        {.className = u"VlPdfHost", .title = u"Vocaline PDF - Guide", .rect = {0, 0, 9, 9}});
    const win::HWND lower = reader.CreateWindow(
        {.className = u"VlPdfHost", .title = u"vocaline pdf - guide", .rect = {0, 0, 9, 9}});
    EXPECT_EQ(modMain::IsPDFWindow(program, viewer.frame), viewer.frame);
    EXPECT_EQ(modMain::IsPDFWindow(program, monitor), monitor);
    EXPECT_EQ(modMain::IsPDFWindow(program, lower), 0u) << "the title is matched in its case";
    EXPECT_EQ(modMain::IsPDFWindow(program, browser.frame), 0u);

    // The combo box lies below the document and not directly below the frame, so finding it here
    // shows that the list holds deeper descendants too.
    const auto children = modMain::ListWindows(browser.frame);
    EXPECT_EQ(children.front(), browser.toolbar);
    EXPECT_NE(std::ranges::find(children, combo), children.end());
    EXPECT_TRUE(modMain::ListWindows(combo).empty());
}

TEST_F(ProgramTest, BindPdfWatchWaitsForACompatibleReaderAndReportsAFailureInABox) {
    auto& form = program.state.frmMainAct;
    // Either condition alone keeps the monitor from being made: first the plug-in is installed
    // although the version fits, then it is absent but the version does not fit. Both return
    // quietly, without a message box.
    form.PDFInstalled = true;  // the plug-in reads PDF documents itself
    form.PDFCompatibleVersion = true;
    modMain::BindPdfWatch(program, 0x1234);
    form.PDFInstalled = false;
    form.PDFCompatibleVersion = false;
    modMain::BindPdfWatch(program, 0x1234);
    EXPECT_TRUE(desktop::model::ShownMessageBoxes().empty());
    EXPECT_FALSE(form.clsPdfEye);

    form.PDFCompatibleVersion = true;  // the monitor's stand-in is made and bound
    modMain::BindPdfWatch(program, 0x1234);
    EXPECT_TRUE(form.clsPdfEye);
    const auto calls = Calls("PdfWatch.clsPdfWatch");
    // The order matters: the text is set before the monitor is bound. The window handle 0x1234
    // appears in decimal, 4096 + 512 + 48 + 4 = 4660.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].starts_with("SetText")) << calls[0];
    EXPECT_TRUE(calls[1].starts_with("BindToBrowser(4660")) << calls[1];
    EXPECT_TRUE(desktop::model::ShownMessageBoxes().empty());

    // The existing monitor is dropped first, so the next call has to create one and runs into the
    // missing registration. The failure is shown in one box and leaves the field empty.
    form.clsPdfEye = nullptr;  // the monitor is not registered on this machine
    ASSERT_EQ(com::RegisterServer(APPDOUBLES_MODULE, true), S_OK);
    modMain::BindPdfWatch(program, 0x1234);
    const auto boxes = desktop::model::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.starts_with(u"bind to browser - ")) << text::ToUtf8(boxes[0].text);
    EXPECT_FALSE(form.clsPdfEye);
}

class OfficeSelection : public ProgramTest {
protected:
    // Opens a browser window with the given content and returns its document as the shell's
    // collection holds it, so that what a test sets on it is what the code under test reads.
    // Windows from earlier calls can be in the collection too, hence the match by frame handle.
    std::shared_ptr<desktop::OfficeDocument> Host(dm::BrowserContent content,
                                                  std::u16string location) {
        const auto window = dm::BuildInternetExplorer(ie_, u"Doc", {0, 0, 800, 600}, content);
        const desktop::ShellWindows windows;
        for (long i = 0; i < windows.Count(); ++i)
            if (const auto item = windows.Item(i); item && item->hwnd == window.frame) {
                item->Document->SetLocation(std::move(location));
                return item->Document;
            }
        // The function returns a value, so a fatal ASSERT cannot be used here; the failure is
        // recorded and null returned.
        ADD_FAILURE() << "not in the shell's collection";
        return nullptr;
    }
    dm::Program ie_{u"iexplore.exe"};
};

TEST_F(OfficeSelection, TakesWordTextAndExcelCellsOfReadableDocuments) {
    EXPECT_EQ(modMain::GetOfficeDocumentType(program), u"");
    auto doc = Host(dm::BrowserContent::WordDocument, u"http://intranet.test/reports");
    doc->SetWordSelection(u"Quarterly figures");
    EXPECT_EQ(modMain::GetOfficeDocumentType(program), u"Word");

    auto& m = program.state.modMain;
    program.state.frmMainAct.VLToolbar = CreateObject(u"Toolbar.clsToolbar");
    // Selection kind 0 takes the text from a Word document and kind 1 the cells from an Excel
    // workbook. Further down both windows are open, and the kind alone decides which one is read.
    m.glngSelectionKind = 0;
    modMain::GetOfficeSelection(program);
    EXPECT_EQ(m.gstrOfficeText, u"Quarterly figures");
    EXPECT_EQ(Calls("Toolbar.clsToolbar").back(), "showBar()");
    EXPECT_EQ(m.gstrLastURL, u"http://intranet.test/reports");
    EXPECT_TRUE(m.gblnValidSite);

    auto book = Host(dm::BrowserContent::ExcelWorkbook, u"http://intranet.test/sums.xls");
    book->SetSelectedCells(std::vector<std::u16string>{u"12", u"plus", u"30"});
    m.glngSelectionKind = 1;
    modMain::GetOfficeSelection(program);
    EXPECT_EQ(m.gstrOfficeText, u"12plus30") << "the cells joined without separators";
    EXPECT_EQ(m.gstrLastURL, u"http://intranet.test/sums.xls");

    book->SetLocation(u"");  // no host: not readable
    // A marker: an unreadable document must leave the previous text as it was, while the toolbar
    // is hidden and the site marked as not valid.
    m.gstrOfficeText = u"before";
    modMain::GetOfficeSelection(program);
    EXPECT_EQ(m.gstrOfficeText, u"before");
    EXPECT_EQ(Calls("Toolbar.clsToolbar").back(), "HideBar()");
    EXPECT_FALSE(m.gblnValidSite);
}

TEST_F(OfficeSelection, AChartEndsTheSearchAndUnavailableOfficeEndsSilently) {
    auto& m = program.state.modMain;
    auto chart = Host(dm::BrowserContent::ExcelWorkbook, u"http://a.test/chart.xls");
    auto cells = Host(dm::BrowserContent::ExcelWorkbook, u"http://a.test/cells.xls");
    // No value stands for a chart, which has no cells. The chart's window was opened first; had
    // the search gone on to the second workbook, the text would have become "later".
    chart->SetSelectedCells(std::nullopt);
    cells->SetSelectedCells(std::vector<std::u16string>{u"later"});
    m.glngSelectionKind = 1;
    m.gstrOfficeText = u"kept";
    modMain::GetOfficeSelection(program);
    EXPECT_EQ(m.gstrOfficeText, u"kept") << "a chart ends the search before the next workbook";

    m.glngSelectionKind = 0;
    auto doc = Host(dm::BrowserContent::WordDocument, u"http://a.test/doc");
    doc->SetWordSelection(u"text");
    // The selection is never taken, whichever failure comes; only the logging differs. For
    // E_ACCESSDENIED the comparison below expects a log that is not empty, for the other two an
    // empty one.
    for (const HRESULT failure : {E_FAIL, RPC_E_DISCONNECTED, E_ACCESSDENIED}) {
        SCOPED_TRACE(failure);
        logged.clear();
        m.gstrMessage.clear();
        doc->SetFailure(failure);
        modMain::GetOfficeSelection(program);
        EXPECT_EQ(m.gstrOfficeText, u"kept");
        EXPECT_EQ(logged.empty(), failure != E_ACCESSDENIED)
            << "only a failure other than a busy or vanished Office is logged";
    }
}

}  // namespace
}  // namespace vl::app::testing
