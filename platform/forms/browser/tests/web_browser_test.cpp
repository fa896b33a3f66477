// The web browser control against a scripted loopback server: what travels, what is shown, what
// a failure shows, and that a newer Navigate wins.
#include "platform/forms/browser/web_browser.h"
#include "platform/forms/browser/page_fetch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/text.h"
#include "platform/desktop/screen_image.h"
#include "platform/forms/form.h"
#include "platform/gdi/window_paint.h"
#include "platform/html/collection.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/testing/http_server.h"
#include "platform/win/message_queue.h"

namespace {

namespace f = vl::forms;
using vl::testing::HttpExchange;
using vl::testing::HttpReply;
using vl::testing::HttpServer;

// A form with one browser control, whose design logs the address of each page shown, so a test can
// count DocumentComplete calls as well as check their order. The Ref finds the control by the name
// that Design gives to Add, so the two strings must stay alike.
class BrowserForm : public f::Form {
public:
    BrowserForm() : Form(u"BrowserForm") {}
    f::Ref<f::WebBrowser> Browser{*this, u"Browser"};
    std::vector<std::u16string> completed;

protected:
    void Design() override {
        auto& browser = Add<f::WebBrowser>(u"Browser", {120, 120, 4500, 3000});
        browser.DocumentComplete = [this](const std::u16string& url) { completed.push_back(url); };
    }
};

class WebBrowserControl : public ::testing::Test {
protected:
    // The empty end action must be in place before the destructor calls End; it is taken back only
    // after that call.
    WebBrowserControl() {
        f::SetEndAction([] {});
    }
    ~WebBrowserControl() override {
        f::End();
        f::SetEndAction(nullptr);
    }
    // Port 0 lets the system choose a free port, which authority() then reports. Call this before
    // Address, which reads server_.
    void Serve(HttpServer::Handler handler) {
        std::string error;
        server_ = HttpServer::Start("127.0.0.1", 0, std::move(handler), &error);
        ASSERT_NE(server_, nullptr) << error;
    }
    std::u16string Address(std::string_view path) const {
        return vl::text::FromUtf8("http://" + server_->authority() + std::string(path));
    }
    // The outcome of a fetch comes as a message to this thread, so waiting has to pump messages; a
    // plain sleep would leave Busy true. The wait gives up after ten seconds.
    bool Settle() {
        return vl::win::PumpUntil([&] { return !form_->Browser->Busy(); },
                                  vl::win::DeadlineAfterMs(10'000));
    }
    // Gives "" for no page, for no body and for a body without text alike, so an empty result
    // alone does not prove that a page is shown.
    std::u16string ShownText() {
        const auto page = form_->Browser->Document();
        return page && page->body() ? page->body()->innerText().value_or(u"") : u"";
    }

    // Members go in reverse order of declaration, so the fixture lets go of the form before the
    // server that its fetches talk to.
    std::unique_ptr<HttpServer> server_;
    std::shared_ptr<BrowserForm> form_ = f::New<BrowserForm>();
};

TEST_F(WebBrowserControl, FetchesFollowsRedirectsWithoutTheFragmentAndPaintsThePage) {
    Serve([](const HttpExchange& in, HttpReply& out) {
        // The match is exact: a request that still carried "#part" would get the page at once, and
        // the count of two requests below would fail.
        if (in.target == "/old?q=1")
            out.Send(302, "", {"Location: /pages/new.html"});
        else
            out.Send(200,
                     "<html><head><title>New page</title></head><body><h1>Served "
                     "words</h1><p>More words on the page.</p></body></html>",
                     {"Content-Type: text/html"});
    });
    form_->Show();
    form_->Browser->Navigate(Address("/old?q=1#part"));
    // This holds however fast the server answers, since Busy falls in a message and none has been
    // pumped yet.
    EXPECT_TRUE(form_->Browser->Busy());
    ASSERT_TRUE(Settle());
    const auto requests = server_->Exchanges();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/old?q=1") << "the fragment stays with the browser";
    EXPECT_EQ(requests[1].target, "/pages/new.html");
    EXPECT_EQ(form_->Browser->LocationURL(), Address("/pages/new.html"));
    EXPECT_EQ(form_->Browser->LocationName(), u"New page");
    EXPECT_EQ(ShownText(), u"Served words\r\nMore words on the page.");
    // One entry, with the address after the redirect: the redirect itself completes nothing.
    EXPECT_EQ(form_->completed, std::vector<std::u16string>{Address("/pages/new.html")});

    const auto window = form_->Browser->hWnd();
    vl::gdi::UpdateWindow(window);
    const auto picture = vl::desktop::RenderWindow(window);
    // Counts pixels that are exactly black; the low bound leaves room for differences in fonts and
    // smoothing.
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.Pixel(x, y) == RGB(0, 0, 0)) ++dark;
    EXPECT_GT(dark, 50) << "the page's text is painted";
    std::filesystem::create_directories(VL_FORMS_REVIEW_DIR);
    EXPECT_TRUE(
        f::SaveAsPng(*form_, std::filesystem::path(VL_FORMS_REVIEW_DIR) / "web_browser_page.png"));

    // A blank page needs no fetch and is shown inside Navigate, so the checks follow without
    // Settle.
    form_->Browser->Navigate(u"about:blank");
    EXPECT_FALSE(form_->Browser->Busy());
    EXPECT_EQ(form_->Browser->LocationURL(), u"about:blank");
    EXPECT_EQ(ShownText(), u"");
}

// A page is read in the charset its server names, before the one the page declares; without
// one, in the page's own.
TEST_F(WebBrowserControl, APageIsReadInTheCharsetItsServerNames) {
    const std::string cyrillic1251 = "\xC3\xEB\xE0\xE2\xE0 1";   // "Глава 1"
    const std::string russianKoi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";  // "Привет"
    // "/served" names a charset in the header alone, "/declared" in the page alone. "/both" names
    // two that disagree, so reading it by the page's own would give other letters; its header also
    // has the value in quotes and no space after the semicolon.
    Serve([&](const HttpExchange& in, HttpReply& out) {
        if (in.target == "/served")
            out.Send(200, "<p>" + cyrillic1251, {"Content-Type: text/html; charset=windows-1251"});
        else if (in.target == "/both")
            out.Send(200, "<meta charset=windows-1251><p>" + russianKoi8,
                     {"Content-Type: text/html;charset=\"KOI8-R\""});
        else
            out.Send(200, "<meta charset=windows-1251><p>" + cyrillic1251,
                     {"Content-Type: text/html"});
    });
    form_->Show();
    // One control shows all three in turn, so a charset kept from the page before would show up as
    // wrong text.
    for (const auto& [path, text] :
         {std::pair{"/served", u"Глава 1"}, std::pair{"/both", u"Привет"},
          std::pair{"/declared", u"Глава 1"}}) {
        form_->Browser->Navigate(Address(path));
        ASSERT_TRUE(Settle()) << path;
        EXPECT_EQ(ShownText(), text) << path;
    }
}

TEST_F(WebBrowserControl, AFailedFetchShowsTheAddressAndTheReasonAsText) {
    // Starting a server and ending it gives an address whose port was free a moment ago and has no
    // listener now, so the connection fails without leaving the machine.
    auto closed = HttpServer::Start("127.0.0.1", 0, nullptr);
    const std::string authority = closed->authority();
    closed.reset();
    const auto address = vl::text::FromUtf8("http://" + authority + "/<b>x</b>");
    form_->Browser->Navigate(address);
    ASSERT_TRUE(Settle());
    const auto shown = ShownText();
    EXPECT_NE(shown.find(address), std::u16string::npos) << "markup in the address stays text";
    // Had the address gone in as markup, its "<b>" would have become an element and this count
    // would be 1.
    EXPECT_EQ(form_->Browser->Document()->all()->tags(u"B")->length(), 0);

    form_->Browser->Navigate(u"ftp://files.test/a");
    ASSERT_TRUE(Settle());
    EXPECT_NE(ShownText().find(u"ftp://files.test/a"), std::u16string::npos);
}

TEST_F(WebBrowserControl, EndlessRedirectsAndOversizedPagesEndInTheErrorPage) {
    Serve([](const HttpExchange& in, HttpReply& out) {
        // The Location is relative and grows from the target's length: "/loop" (5 characters)
        // leads to "/loop5", that (6) to "/loop6", and from there on to itself, so only the
        // redirect limit ends it.
        if (in.target.starts_with("/loop"))
            out.Send(302, "", {"Location: loop" + std::to_string(in.target.size())});
        else
            out.Send(200, std::string(vl::forms::browser::kMaxPageBytes + 1, 'a'));
    });
    for (const char* path : {"/loop", "/big"}) {
        form_->Browser->Navigate(Address(path));
        ASSERT_TRUE(Settle());
        EXPECT_NE(ShownText().find(u"The page cannot be shown."), std::u16string::npos) << path;
    }
    // The first request for "/loop", each redirect followed up to the limit, and one request for
    // "/big": a failed fetch is not tried again.
    EXPECT_EQ(server_->Exchanges().size(), 1u + vl::forms::browser::kMaxRedirects + 1u);
}

TEST_F(WebBrowserControl, ANewNavigateCancelsTheFetchRunningAndOnlyTheLastIsShown) {
    Serve([](const HttpExchange& in, HttpReply& out) {
        if (in.target == "/slow") out.Stall();
        out.Send(200, "<p>" + in.target + "</p>");
    });
    form_->Browser->Navigate(Address("/slow"));
    // Waits until the slow request has reached the server, so the next Navigate really meets a
    // running fetch.
    ASSERT_TRUE(server_->WaitForStalls(1));
    form_->Browser->Navigate(Address("/fast"));
    ASSERT_TRUE(Settle());
    // The old answer is let go only after the new page is shown, and the messages are pumped once
    // more; a late outcome that was still accepted would now replace "/fast" and add a second
    // completion.
    server_->ReleaseStalls();
    vl::win::DoEvents();
    EXPECT_EQ(ShownText(), u"/fast");
    EXPECT_EQ(form_->completed.size(), 1u);

    form_->Browser->Navigate(Address("/slow"));
    ASSERT_TRUE(server_->WaitForStalls(1));
    // The stall is released after Unload returns, so an Unload that waited for the server's answer
    // would block here.
    form_->Unload();  // the control's end cancels the fetch and waits for nothing more
    server_->ReleaseStalls();
}

}  // namespace
