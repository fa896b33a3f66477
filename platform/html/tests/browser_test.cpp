// The model browser: pages found through the document window's message, busy browsers, hung
// ones, frames and the order in which a page lists what it embeds.
#include <gtest/gtest.h>

#include <future>

#include "platform/desktop/program.h"
#include "platform/gdi/window_paint.h"
#include "platform/html/browser/document_from_window.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/browser/page_font.h"
#include "platform/html/page_display.h"
#include "platform/html/tests/page.h"
#include "platform/html/web_browser.h"
#include "platform/testing/advance_until.h"
#include "platform/win/clock.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"

namespace vl::html::testing {
namespace {

using namespace std::chrono_literals;
namespace desk = desktop::model;

// A frame page holding a frame of the next one, four deep.
const model::Site kFourDeep = {
    {u"one.html", "<p>first</p><iframe src=two.html></iframe>"},
    {u"two.html", "<p>second</p><iframe src=three.html></iframe>"},
    {u"three.html", "<p>third</p><iframe src=four.html></iframe>"},
    {u"four.html", "<p>fourth</p>"},
    {u"side.html", "<p>side</p>"},
};
constexpr const char* kFramesetPage =
    "<frameset rows='50,*'><frame src=side.html><frame src=one.html></frameset>";

std::string TextOf(const std::shared_ptr<Document>& page) {
    if (!page) return "<no page>";
    return U8(page->body()->innerText());
}

// The pages of a page's browsers, as the container lists them: "<plug-in>" for an object that
// is no browser, "<no page>" for a browser without one.
std::vector<std::string> Embedded(const Document& page) {
    std::vector<std::string> out;
    auto objects = page.embeddedObjects();
    while (auto object = objects->next()) {
        auto browser = object->asWebBrowser();
        out.push_back(!browser ? "<plug-in>"
                               : U8(browser->LocationURL()) + ": " + TextOf(browser->Document()));
    }
    return out;
}

// The first frame's page below `page` that is a browser with a page.
std::shared_ptr<Document> FirstFramePage(const Document& page) {
    auto objects = page.embeddedObjects();
    while (auto object = objects->next())
        if (auto browser = object->asWebBrowser())
            if (auto framePage = browser->Document()) return framePage;
    return nullptr;
}

TEST(ModelBrowser, TwoBrowsersGiveTheirPagesThroughTheWindowMessage) {
    win::ScopedVirtualClock clock;
    desk::Program framedIe(u"iexplore.exe"), loadingIe(u"iexplore.exe");
    model::Browser framed(framedIe, u"Framed", {0, 0, 800, 600});
    model::Browser loading(loadingIe, u"Loading", {800, 100, 1600, 700});
    framed.navigate(u"http://site.test/", kFramesetPage, kFourDeep);
    loading.navigate(u"http://old.test/", "<p>the page before</p>");
    loading.setBusy(true);

    auto top = DocumentFromWindow(framed.documentWindow());
    ASSERT_TRUE(top);
    EXPECT_EQ(U8(top->url()), "http://site.test/");
    EXPECT_EQ(top->browser()->Busy(), false);
    EXPECT_EQ(top->browser()->Top(), 0);
    EXPECT_EQ(Embedded(*top), (std::vector<std::string>{"side.html: side", "one.html: first\r\n"}));
    // Down the frames: the second frame of the top page, then the only frame of each.
    auto objects = top->embeddedObjects();
    objects->next();
    auto page = objects->next()->asWebBrowser()->Document();
    std::vector<std::string> texts;
    for (; page; page = FirstFramePage(*page))
        texts.push_back(U8(page->body()->innerText()));
    EXPECT_EQ(texts, (std::vector<std::string>{"first\r\n", "second\r\n", "third\r\n", "fourth"}));

    auto before = DocumentFromWindow(loading.documentWindow());
    ASSERT_TRUE(before);
    EXPECT_EQ(TextOf(before), "the page before");
    EXPECT_EQ(before->browser()->Busy(), true);
    EXPECT_EQ(before->browser()->Top(), 100);
    EXPECT_FALSE(DocumentFromWindow(0)) << "not a window";
    EXPECT_FALSE(DocumentFromWindow(loading.windows().toolbar)) << "not a document window";

    // A hung browser: the request times out after its second on the layer's clock, and once
    // the browser has not pumped for five seconds it fails at once.
    loadingIe.Hang();
    vl::testing::Aside pending(*clock,
                               [&] { return DocumentFromWindow(loading.documentWindow()); });
    EXPECT_TRUE(vl::testing::AdvanceUntilReady(*clock, 250ms, pending));
    EXPECT_FALSE(pending.get());
    // The other browser is back in its message loop before time moves on: it is not hung.
    ASSERT_TRUE(vl::testing::BlocksAtTheTime(*clock, framedIe.threadId()));
    clock->Advance(5s);
    EXPECT_EQ(win::SendMessageTimeout(loading.documentWindow(),
                                      win::RegisterWindowMessage(kGetObjectMessage), 0, 0,
                                      win::SMTO_ABORTIFHUNG, 1000)
                  .status,
              win::SendStatus::Hung);
    EXPECT_TRUE(DocumentFromWindow(framed.documentWindow())) << "the other browser still answers";
    loadingIe.Resume();
}

TEST(ModelBrowser, APageListsItsEmbeddedObjectsInTheOrderSet) {
    desk::Program ie(u"iexplore.exe");
    model::Browser browser(ie, u"Objects", {0, 0, 800, 600});
    auto page = browser.navigate(
        u"http://objects.test/",
        "<iframe src=a.html></iframe><object data=x></object><iframe src=gone.html></iframe>"
        "<embed src=y>",
        {{u"a.html", "<p>frame a</p>"}});
    EXPECT_EQ(Embedded(*page), (std::vector<std::string>{"a.html: frame a", "<plug-in>",
                                                         "gone.html: <no page>", "<plug-in>"}));
    ASSERT_TRUE(model::SetEmbeddingOrder(*page, {2, 3, 0, 1}));
    EXPECT_EQ(Embedded(*page), (std::vector<std::string>{"gone.html: <no page>", "<plug-in>",
                                                         "a.html: frame a", "<plug-in>"}));
    ASSERT_TRUE(model::SetEmbeddingOrder(*page, {3, 2, 1, 0})) << "places in document order";
    EXPECT_EQ(Embedded(*page).front(), "<plug-in>");
    EXPECT_FALSE(model::SetEmbeddingOrder(*page, {0, 0, 1, 2}));
    EXPECT_FALSE(model::SetEmbeddingOrder(*page, {0, 1, 2}));
}

TEST(ModelBrowser, AFramesPageIsLaidOutInItsFrame) {
    const FixedMetrics fixed;
    desk::Program ie(u"iexplore.exe");
    model::Browser browser(ie, u"Frames", {0, 0, 800, 600});
    auto top = browser.navigate(
        u"http://frames.test/",
        "<frameset rows='50,*' cols='100,*'><frame src=a.html>"
        "<frame src=b.html><frame src=c.html><frame src=d.html></frameset>",
        {{u"a.html", "<p id=pa>one two three</p>"}, {u"d.html", "<p id=pd>bottom right</p>"}});
    const auto client = win::GetClientRect(browser.documentWindow());
    auto objects = top->embeddedObjects();
    auto a = objects->next()->asWebBrowser();
    objects->next();
    objects->next();
    auto d = objects->next()->asWebBrowser();
    EXPECT_EQ(a->Top(), 0);
    EXPECT_EQ(d->Top(), 50);
    // Frame a is 100 x 50: its paragraph wraps at 92, before "three", and the page reaches
    // past the frame's bottom.
    const Page pageA{a->Document()};
    EXPECT_EQ(SidesOf(*pageA.byId("pa")->getBoundingClientRect()), (Sides{8, 8, 92, 44}));
    EXPECT_EQ(SidesOf(*pageA.doc->body()->getBoundingClientRect()), (Sides{0, 0, 100, 52}));
    const Page pageD{d->Document()};
    EXPECT_EQ(SidesOf(*pageD.byId("pd")->getBoundingClientRect()),
              (Sides{8, 8, client.right - 100 - 8, 26}));
    EXPECT_EQ(U8(top->elementFromPoint(150, 100)->tagName()), "FRAME");

    // Painted, the frames' pages lie in their frames.
    std::vector<std::pair<std::string, Sides>> texts;
    for (const auto& run : detail::DisplayList(*top->tree(), {0, 0, client.right, client.bottom}))
        if (run.kind == detail::DisplayRun::Kind::Text)
            texts.push_back({text::ToUtf8(run.text),
                             Sides{run.box.left, run.box.top, run.box.right, run.box.bottom}});
    EXPECT_EQ(texts, (std::vector<std::pair<std::string, Sides>>{
                         {"one two ", Sides{8, 8, 60, 26}},
                         {"three", Sides{8, 26, 40, 44}},
                         {"bottom right", Sides{108, 58, 184, 76}}}));
}

TEST(ModelBrowser, PagesAreLaidOutInTheFontTheyArePaintedIn) {
    const auto metrics = CurrentFontMetrics();
    EXPECT_EQ(metrics->advance(U'W'), gdi::GetTextExtentPoint(PageFont(), u"W").cx);
    const auto font = gdi::GetTextMetrics(PageFont());
    EXPECT_EQ(metrics->lineHeight(), font.tmHeight + font.tmExternalLeading);
    const Page page("<p>Widths</p>");
    const Sides word = Rects(*page.find("Widths"))[0];
    EXPECT_EQ(word[2] - word[0], gdi::GetTextExtentPoint(PageFont(), u"Widths").cx);
}

TEST(ModelBrowser, ThePageIsPaintedAndWhatIsDrawnOverItGoesWhenTheAreaIsInvalidated) {
    desk::Program ie(u"iexplore.exe");
    model::Browser browser(ie, u"Paint", {0, 0, 500, 400});
    const Page page{browser.navigate(u"http://paint.test/", "<p>Some words to paint</p>")};
    const win::HWND window = browser.documentWindow();
    // The window is brought up to date on its own thread, where a paint posted after a change may
    // already be under way: its pixels are read once that paint has finished.
    const auto update = [&] {
        bool updated = false;
        ie.Run([&] { updated = gdi::UpdateWindow(window); });
        return updated;
    };
    ASSERT_TRUE(update());
    const gdi::Bitmap painted = gdi::WindowSurface(window)->Clone();
    const Sides word = Rects(*page.find("words"))[0];
    bool ink = false;
    for (long y = word[1]; y < word[3]; ++y)
        for (long x = word[0]; x < word[2]; ++x)
            ink = ink || painted.Pixel(int(x), int(y)) != RGB(255, 255, 255);
    EXPECT_TRUE(ink) << "the word is drawn where the layout put it";

    // Another program draws a frame over the word, as the hover outline does.
    const auto red = RGB(255, 0, 0);
    {
        auto dc = gdi::GetDC(window);
        ASSERT_TRUE(dc);
        dc->SelectPen({gdi::PS_SOLID, 2, red});
        dc->MoveToEx({int(word[0]) - 4, int(word[1]) - 2});
        dc->LineTo({int(word[2]), int(word[1]) - 2});
        dc->LineTo({int(word[2]), int(word[3])});
    }
    EXPECT_EQ(gdi::WindowSurface(window)->Pixel(int(word[0]), int(word[1]) - 2), red);
    gdi::InvalidateRect(
        window, win::RECT{int(word[0]) - 6, int(word[1]) - 4, int(word[2]) + 3, int(word[3]) + 3},
        true);
    ASSERT_TRUE(update());
    EXPECT_TRUE(gdi::WindowSurface(window)->SamePixels(painted)) << "the frame is gone";

    // Colouring a word makes the page paint it in its colour.
    page.find("paint")->execCommand(u"BackColor", false, u"ffff00");
    ASSERT_TRUE(update());
    const Sides coloured = Rects(*page.find("paint"))[0];
    EXPECT_EQ(gdi::WindowSurface(window)->Pixel(int(coloured[0]), int(coloured[1])),
              RGB(255, 255, 0));

    // A selection is painted over the colours, and goes when it is emptied.
    ASSERT_TRUE(page.find("paint")->select());
    ASSERT_TRUE(update());
    EXPECT_EQ(gdi::WindowSurface(window)->Pixel(int(coloured[0]), int(coloured[1])),
              RGB(0, 120, 215));
    ASSERT_TRUE(page.doc->selection()->empty());
    ASSERT_TRUE(update());
    EXPECT_EQ(gdi::WindowSurface(window)->Pixel(int(coloured[0]), int(coloured[1])),
              RGB(255, 255, 0));
}

// What the browser paints of a page is what it paints of the page the reader sees: a page in
// Windows-1251 that says so is painted as the same page in UTF-8 (its Cyrillic letters, not
// the Latin ones the same bytes make in Windows-1252), and a page that hides text as the same
// page without that text.
TEST(ModelBrowser, APageIsPaintedInItsDeclaredEncodingAndWithoutWhatItHides) {
    desk::Program ie(u"iexplore.exe");
    model::Browser browser(ie, u"Paint", {0, 0, 500, 300});
    const auto painted = [&](std::string_view html) {
        browser.navigate(u"http://paint.test/", html);
        bool updated = false;
        ie.Run([&] { updated = gdi::UpdateWindow(browser.documentWindow()); });
        EXPECT_TRUE(updated);
        return gdi::WindowSurface(browser.documentWindow())->Clone();
    };
    const auto declared = painted(
        "<meta http-equiv='Content-Type' content='text/html; charset=windows-1251'>"
        "<h1>\xC3\xEB\xE0\xE2\xE0 1. \xC2\xE2\xE5\xE4\xE5\xED\xE8\xE5</h1>");
    EXPECT_TRUE(declared.SamePixels(painted("<h1>Глава 1. Введение</h1>")));
    EXPECT_FALSE(declared.SamePixels(painted("<h1>Ãëàâà 1. Ââåäåíèå</h1>")));

    const auto hiding = painted(
        "<h2 style='display: none'>Hidden heading</h2><p>Shown <span hidden>x</span>words <span "
        "style='visibility:hidden'>gone</span>here.</p><svg><desc>A description</desc></svg>"
        "<details><summary>Summary</summary>Closed text</details>");
    EXPECT_TRUE(hiding.SamePixels(painted("<p>Shown words here.</p><p>Summary</p>")));
}

TEST(ModelBrowser, EveryStepOfTheBusyTestCanFail) {
    desk::Program ie(u"iexplore.exe");
    model::Browser browser(ie, u"Busy", {0, 0, 800, 600});
    browser.navigate(u"http://busy.test/", "<p>loading</p>");
    browser.setBusy(true);
    const auto busyTest = [&]() -> std::optional<bool> {
        try {
            auto page = DocumentFromWindow(browser.documentWindow());
            auto web = page ? page->browser() : nullptr;
            return web ? web->Busy() : std::nullopt;
        } catch (const Error&) {
            return std::nullopt;
        }
    };
    ASSERT_EQ(busyTest(), true);
    ExpectEveryStepCanFail(busyTest, 3);
}

}  // namespace
}  // namespace vl::html::testing
