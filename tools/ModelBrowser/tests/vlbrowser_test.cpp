// The machine's web browser on the model desktop: `vlbrowser --register` makes itself the http
// and https open command, the shell's "open" of an address then starts it as a real process, and
// it hands the address to this process's model desktop, which shows the page it fetched from a
// loopback server in a browser window brought to the front.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/text.h"
#include "platform/desktop/shell_windows.h"
#include "platform/html/browser/browser_opener.h"
#include "platform/html/browser/document_from_window.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/html/element_kinds.h"
#include "platform/html/page_arrays.h"
#include "platform/html/text_range.h"
#include "platform/testing/http_server.h"
#include "platform/testing/process_memory.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "platform/win/shell_execute.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"

namespace {

namespace fs = std::filesystem;
namespace win = vl::win;
using vl::testing::HttpExchange;
using vl::testing::HttpReply;
using vl::testing::HttpServer;

// The browser window of the model desktop that shows `address` now, if any.
std::optional<vl::desktop::ShellWindow> ShownNow(const std::u16string& address) {
    vl::desktop::ShellWindows windows;
    for (long i = 0; i < windows.Count(); ++i)
        if (auto item = windows.Item(i); item && item->LocationURL == address) return item;
    return std::nullopt;
}

// The browser window of the model desktop that shows `address`, once one does (ten seconds at
// most on the real clock by default: a real process and a fetch come between).
std::optional<vl::desktop::ShellWindow> WindowShowing(
    const std::u16string& address, std::chrono::seconds within = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
        if (auto shown = ShownNow(address)) return shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// The opener's thread has done all it was given so far (a page to show, a closed window's page
// to let go): a closure posted to it has run. An address handed to it then is taken at once,
// however long a loaded machine makes those pages' work last; vlbrowser waits 5 s for that.
bool OpenerIdle(std::chrono::seconds within = std::chrono::seconds(600)) {
    const win::HWND opener = win::FindWindow(vl::html::model::kBrowserOpenerClass, std::nullopt);
    if (!opener) return false;
    auto reached = std::make_shared<std::promise<void>>();
    auto done = reached->get_future();
    if (!win::PostClosure(win::GetWindowThreadProcessId(opener).thread,
                          [reached] { reached->set_value(); }))
        return false;
    return done.wait_for(within) == std::future_status::ready;
}

// A page of paragraphs as large as the opener takes (8 MB), made once.
const std::string& BigPage() {
    static const std::string page = [] {
        std::string html = "<html><body>";
        for (std::size_t n = 0; html.size() < (8u << 20) - 64; ++n)
            html += "<p>Paragraph " + std::to_string(n) + " of a <b>long</b> page.</p>";
        return html + "</body></html>";
    }();
    return page;
}

// A page as large as the opener takes, all of it short elements: each few bytes of it a node
// of the page and a cell of its text, several times what a page of paragraphs holds.
const std::string& HostilePage() {
    static const std::string page = [] {
        std::string html = "<html><body>";
        while (html.size() < (8u << 20) - 64)
            html += "<i>w</i><u>x</u> ";
        return html + "</body></html>";
    }();
    return page;
}

std::u16string PageText(win::HWND frame) {
    const auto info = win::GetGUIThreadInfo(win::GetWindowThreadProcessId(frame).thread);
    const auto page = info ? vl::html::DocumentFromWindow(info->focus, 5000) : nullptr;
    const auto body = page ? page->body() : nullptr;
    const auto range = body && body->asBody() ? body->asBody()->createTextRange() : nullptr;
    return range ? range->text().value_or(u"") : u"";
}

class ModelBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        server_ = HttpServer::Start(
            "127.0.0.1", 0,
            [this](const HttpExchange& in, HttpReply& out) {
                if (in.target == "/trickle.html")
                    Trickle(out);
                else if (in.target == "/page.html")
                    out.Send(200, "<html><body><p>Served words</p></body></html>");
                else if (in.target == "/cyrillic.html")  // "Глава 1" in Windows-1251
                    out.Send(200, "<p>\xC3\xEB\xE0\xE2\xE0 1</p>",
                             {"Content-Type: text/html; charset=windows-1251"});
                else if (in.target.starts_with("/big"))
                    out.Send(200, BigPage());
                else if (in.target.starts_with("/hostile"))
                    out.Send(200, HostilePage());
                else
                    out.Send(404, "<html><body>no</body></html>");
            },
            &error);
        ASSERT_NE(server_, nullptr) << error;
        // The program as the installation places it in the machine's program folder.
        fs::create_directories(Program().parent_path());
        fs::create_symlink(VLBROWSER_PROGRAM, Program());
        win::model::SetShellExecuteMode(win::model::ShellMode::Start);
    }
    void TearDown() override { win::model::ResetShellExecutions(); }

    std::u16string Address(const std::string& path) const {
        return vl::text::FromUtf8("http://" + server_->authority() + path);
    }
    // Runs the program to its end: its exit status.
    static std::optional<int> Run(const std::vector<std::u16string>& arguments) {
        auto process = win::StartProcess(0, win::FromHostPath(Program()) + u".exe", arguments, u"");
        if (!process || !process->WaitWithMessageLoop(win::DeadlineAfterMs(10'000)))
            return std::nullopt;
        return process->ExitStatus();
    }

    // Where the installation places the program: the machine's program folder.
    static fs::path Program() { return win::Machine::Root() / "program" / "vlbrowser"; }

    // A page that never ends: its head, then a byte each time the test lets the stalls go.
    void Trickle(HttpReply& out) {
        if (!out.Write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<p>")) return;
        while (out.Deliver("x"))
            out.Stall();
    }

    std::unique_ptr<HttpServer> server_;
};

TEST_F(ModelBrowser, AnAddressOpenedByTheShellShowsItsPageInABrowserWindowInFront) {
    const auto opener = vl::html::model::StartBrowserOpener();
    ASSERT_EQ(Run({u"--register"}), 0);
    ASSERT_TRUE(win::registry::ReadString(win::registry::HKEY_CLASSES_ROOT,
                                          u"https\\shell\\open\\command", u""));

    // A page is read in the charset its server names.
    for (const auto& [path, text] :
         {std::pair{"/page.html", u"Served words"}, std::pair{"/cyrillic.html", u"Глава 1"},
          std::pair{"/missing.html", u"The server answered 404."}}) {
        const std::u16string address = Address(path);
        SCOPED_TRACE(vl::text::ToUtf8(address));
        ASSERT_GT(win::ShellExecute(0, u"open", address, u"", u"", 1), 32);
        EXPECT_TRUE(win::model::ShellExecutions().back().started);
        const auto shown = WindowShowing(address);
        ASSERT_TRUE(shown) << "a browser window shows the address";
        EXPECT_EQ(win::GetForegroundWindow(), shown->hwnd);
        EXPECT_NE(PageText(shown->hwnd).find(text), std::u16string::npos) << "the page it fetched";
    }
}

TEST_F(ModelBrowser, APageThatTricklesEndsAtItsDeadlineAndTheNextAddressOpens) {
    // The layer clock is virtual while the pages come, real again to read them.
    std::optional<win::ScopedVirtualClock> clock(std::in_place);
    auto opener = vl::html::model::StartBrowserOpener();
    const std::u16string trickling = Address("/trickle.html"), next = Address("/page.html");
    ASSERT_EQ(Run({trickling}), 0);
    ASSERT_EQ(Run({next}), 0);
    // Five seconds of the layer clock after each byte: never a wait of 15 s without one, so
    // only the page's deadline ends it; the clock stops there, and the fetch must end by itself.
    const auto deadline = win::Now() + win::Millis(vl::html::model::kPageDeadlineMs);
    for (int bytes = 1; win::Now() < deadline; ++bytes) {
        ASSERT_TRUE(server_->WaitForStalls(bytes)) << "the page stopped coming";
        (*clock)->Advance(std::min(win::Millis(5'000),
                                   std::chrono::duration_cast<win::Millis>(deadline - win::Now())));
        server_->ReleaseStalls();
    }
    // The next address is fetched once the trickling page shows.
    ASSERT_TRUE(server_->WaitForExchanges(2)) << "still fetching";
    EXPECT_TRUE(ShownNow(trickling)) << "what came of the page shows";
    EXPECT_EQ(win::Now(), deadline) << "the page ended at its deadline";
    const auto served = WindowShowing(next);
    ASSERT_TRUE(served) << "the address that came next opens";
    clock.reset();
    EXPECT_NE(PageText(served->hwnd).find(u"Served words"), std::u16string::npos);
}

TEST_F(ModelBrowser, EndingWhileAPageTricklesTakesNoWaitForTheServer) {
    auto opener = vl::html::model::StartBrowserOpener();
    ASSERT_EQ(Run({Address("/trickle.html")}), 0);
    ASSERT_EQ(Run({Address("/page.html")}), 0);
    ASSERT_TRUE(server_->WaitForStalls(1)) << "the page has begun to come";
    const auto start = std::chrono::steady_clock::now();
    opener.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(server_->Exchanges().size(), 1u) << "the next address is not fetched";
    server_->ReleaseStalls();
}

// Six pages of 8 MB opened one after the other and their windows closed: the opener lets their
// pages go, and once no page has been built for a while the program is back near where it was.
TEST_F(ModelBrowser, PagesOfClosedWindowsGoAndTheirMemoryIsGivenBackOnceIdle) {
    namespace html = vl::html::detail;
    win::ScopedVirtualClock clock;
    html::ReleaseFreedPageMemory();
    BigPage();
    const auto opener = vl::html::model::StartBrowserOpener();
    ASSERT_EQ(Run({u"--register"}), 0);
    const std::size_t start = vl::testing::ReadOwnMemory().value().resident;
    for (int i = 0; i < 6; ++i) {
        const std::u16string address = Address("/big" + std::to_string(i) + ".html");
        ASSERT_TRUE(OpenerIdle());
        ASSERT_GT(win::ShellExecute(0, u"open", address, u"", u"", 1), 32);
        const auto shown = WindowShowing(address, std::chrono::seconds(600));
        ASSERT_TRUE(shown) << "page " << i;
        ASSERT_GT(html::PageMemoryInUse(), 64u << 20) << "the page shows, not a page saying why";
        win::PostMessage(shown->hwnd, win::WM_CLOSE, 0, 0);
        // Its page goes on the opener's thread once the window has gone.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(600);
        while (win::IsWindow(shown->hwnd) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The last window's page goes on the opener's thread after the window, and with it the rest
    // of the page, its browser and their thread, in one turn, which the opener has done once it
    // is idle. Memory freed after the allocator was trimmed would stay with the process.
    ASSERT_TRUE(OpenerIdle());
    EXPECT_EQ(html::PageMemoryInUse(), 0u) << "no page of a closed window stays";
    EXPECT_EQ(vl::desktop::ShellWindows().Count(), 0);
    clock->Advance(html::kPageMemoryIdle);
    html::GiveBackIdlePageMemory();
    const std::size_t end = vl::testing::ReadOwnMemory().value().resident;
    if (vl::testing::kFreedMemoryLeavesResidentSize) {
        EXPECT_LT(end, start + (100 << 20))
            << "resident " << (start >> 20) << " MB before, " << (end >> 20) << " MB after";
    }
}

// Nine pages of 8 MB that make the page model hold several times what a page of text does,
// opened one after the other and left open (the process reached 1,111 MB so): the opener keeps
// what fits its bound, the newest page always, and lets the windows opened longest ago go.
TEST_F(ModelBrowser, PagesLeftOpenAreKeptWithinTheOpenersBound) {
    if (!vl::testing::kFreedMemoryLeavesResidentSize)
        GTEST_SKIP() << "the address sanitizer keeps freed memory resident; the plain build "
                        "asserts the bound";
    namespace html = vl::html::detail;
    html::ReleaseFreedPageMemory();
    HostilePage();
    const auto opener = vl::html::model::StartBrowserOpener();
    ASSERT_EQ(Run({u"--register"}), 0);
    malloc_trim(0);
    const std::size_t start = vl::testing::ReadOwnMemory().value().resident;
    std::size_t peak = 0;
    for (int i = 0; i < 9; ++i) {
        const std::u16string address = Address("/hostile" + std::to_string(i) + ".html");
        ASSERT_TRUE(OpenerIdle());
        ASSERT_GT(win::ShellExecute(0, u"open", address, u"", u"", 1), 32);
        ASSERT_TRUE(WindowShowing(address, std::chrono::seconds(600))) << "page " << i;
        peak = std::max(peak, vl::testing::ReadOwnMemory().value().resident);
    }
    // The opener's thread answers once it has shown the last page and let the oldest go.
    const win::HWND openerWindow =
        win::FindWindow(vl::html::model::kBrowserOpenerClass, std::nullopt);
    ASSERT_TRUE(
        win::SendMessageTimeout(openerWindow, win::WM_NULL, 0, 0, win::SMTO_NORMAL, 60'000));
    // What the pages built meanwhile left for the next one goes as it would once idle.
    html::ReleaseFreedPageMemory();
    malloc_trim(0);
    const std::size_t end = vl::testing::ReadOwnMemory().value().resident;
    const long windows = vl::desktop::ShellWindows().Count();
    std::printf(
        "nine pages of 8 MB left open: %ld windows, resident %zu MB above the start, "
        "at most %zu MB while they opened\n",
        windows, (end - start) >> 20, (peak - start) >> 20);
    EXPECT_GE(windows, 1);
    EXPECT_LT(windows, 9) << "the windows opened first have gone";
    // The opener's bound and the newest page beyond it, with as much again to spare.
    EXPECT_LT(end, start + (600u << 20)) << "resident " << ((end - start) >> 20) << " MB more";
}

TEST_F(ModelBrowser, WithoutAModelDesktopOrForAnotherSchemeNothingOpens) {
    EXPECT_EQ(Run({Address("/page.html")}), 1) << "no model desktop runs";
    const auto opener = vl::html::model::StartBrowserOpener();
    EXPECT_EQ(Run({u"file:///etc/passwd"}), 1) << "only web addresses";
    EXPECT_EQ(Run({u"--other"}), 2);
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(vl::desktop::ShellWindows().Count(), 0);
}

}  // namespace
