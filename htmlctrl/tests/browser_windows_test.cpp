// Browser windows and their documents: the window finder's class tests and its dialog, the
// documents of document windows, busy and hung browsers, and the selection through frames.
#include <gtest/gtest.h>

#include <future>

#include "htmlctrl/desktop/qlFindHtmlWindowDialog.h"
#include "htmlctrl/desktop/qlWindowFinderClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/tests/kit.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/forms/form.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/web_browser.h"
#include "platform/testing/advance_until.h"
#include "platform/win/clock.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_walk.h"

namespace vl::htmlctrl::testing {
namespace {

namespace desk = desktop::model;
using namespace std::chrono_literals;

// A page holding a frame of the next one, four frames deep.
const html::model::Site kFramesFourDeep = {
    {u"one.html", "<p>first frame</p><iframe src=two.html></iframe>"},
    {u"two.html", "<p>second frame</p><iframe src=three.html></iframe>"},
    {u"three.html", "<p>third frame</p><iframe src=four.html></iframe>"},
    {u"four.html", "<p>fourth frame</p>"},
};
// The top page holds the first frame itself, so one.html lies at depth 1 and four.html at depth 4.
constexpr const char* kTopPage = "<p>top page</p><iframe src=one.html></iframe>";

// The page `depth` frames below `top` (the first frame of each).
DocumentPtr PageAtDepth(DocumentPtr page, int depth) {
    // A page without an embedded object ends the walk with null, not with the deepest page
    // reached.
    for (int i = 0; i < depth && page; ++i) {
        auto objects = page->embeddedObjects();
        auto object = objects->next();
        page = object ? object->asWebBrowser()->Document() : nullptr;
    }
    return page;
}

// Selects the text of the page's body. ASSERT_TRUE returns from the function it stands in, so this
// has to return void, and a failure is recorded here but does not stop the test that called it.
void SelectAll(const DocumentPtr& page) {
    auto range = page->body()->asBody()->createTextRange();
    range->moveEnd(u"character", -1);  // not the last frame object
    ASSERT_TRUE(range->select());
}

// Gives one store, loaded with the shipped settings, to both the shared window finder and the
// test's own ops.
class BrowserWindows : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        LoadIni(ShippedText("html.ini"));
        // The finder is one object shared by the tests, so it gets the store anew for each; the
        // first test below leaves it without one.
        qlWindowFinder().setPrefs(&prefs);
        ops.setPrefs(&prefs);
    }
    qlHtmlOpsClass ops;
};

// Two browsers: one with frames four deep, one loading.
struct TwoBrowsers {
    TwoBrowsers() {
        framed.navigate(u"http://framed.test/", kTopPage, kFramesFourDeep);
        loading.navigate(u"http://loading.test/", "<p>the page before</p>");
        // Set after the page is loaded, because navigating ends the busy state, which a later test
        // uses to make this browser idle. The browser therefore has a document and is busy at the
        // same time.
        loading.setBusy(true);
    }
    // Each browser is built with its program, so the programs are declared first. They are two
    // separate programs so that one can hang while the other still answers.
    desk::Program framedIe{u"iexplore.exe"}, loadingIe{u"iexplore.exe"};
    html::model::Browser framed{framedIe, u"Framed pages", {0, 0, 800, 600}};
    html::model::Browser loading{loadingIe, u"Still loading", {820, 0, 1620, 600}};
};

// Makes a window for each class that the finder tells apart, along with near misses, and puts all
// six questions to each of them. A window that passes a test meant for another kind is caught as
// well.
TEST_F(BrowserWindows, ClassTestsFollowHtmlIni) {
    desk::Program ie(u"iexplore.exe");
    html::model::Browser browser(ie, u"Forms", {0, 0, 800, 600});
    auto page = browser.navigate(u"http://forms.test/",
                                 "<select id=s><option>a<option>b</select>"
                                 "<select id=l size=3><option>a<option>b</select>");
    // Item 0 is the select s, shown as a combo box, and item 1 has size=3 and shows as a list box.
    // dropDown below is the opened list of s.
    const win::HWND combo = browser.showFormWindow(*page->all()->tags(u"select")->item(0));
    const win::HWND list = browser.showFormWindow(*page->all()->tags(u"select")->item(1));
    const win::HWND dropDown = browser.openDropDown(*page->all()->tags(u"select")->item(0));
    desk::Program other(u"other.exe");
    const win::HWND lowerCase =
        other.CreateWindow({.className = u"internet explorer_SERVER", .style = win::WS_VISIBLE});
    // The parent belongs to another program and has its class name in another case. It still
    // counts as a document window, so this combo box has to be accepted.
    const win::HWND strayCombo = desk::BuildPageControl(
        other, lowerCase, u"Internet Explorer_TridentCmboBx", {0, 0, 10, 10});
    // The next windows differ in where they stand: tabs lies under the browser's frame,
    // outsideTabs has the same class but no frame above it, and frameTabs is of the frame class
    // itself.
    const win::HWND tabs = desk::BuildPageControl(other, browser.windows().frame,
                                                  u"TabThumbnailWindow", {0, 0, 10, 10});
    const win::HWND outsideTabs = other.CreateWindow({.className = u"TabThumbnailWindow"});
    const win::HWND flash = other.CreateWindow({.className = u"MacromediaFlashPlayerActiveX"});
    const win::HWND frameTabs = other.CreateWindow({.className = u"IEFrame"});
    // The finder keeps the address of the store, so loading new settings into it needs no second
    // setPrefs. IEFrame is listed as a quick tabs class too, so that a frame can be tested as its
    // own ancestor.
    LoadIni(ShippedText("html.ini") + "[ie7quicktabs]\r\nTabThumbnailWindow\r\nIEFrame\r\n");

    const auto& finder = qlWindowFinder();
    struct Case {
        const char* what;
        win::HWND window;
        bool ie, combo, dropDown, listBox, quickTabs, flashPlayer;
    } cases[] = {
        {"document window", browser.documentWindow(), true, false, false, false, false, false},
        {"class in another case", lowerCase, true, false, false, false, false, false},
        {"combo box of a page", combo, false, true, false, false, false, false},
        {"combo box in another document window", strayCombo, false, true, false, false, false,
         false},
        {"list box", list, false, false, false, true, false, false},
        {"drop-down list", dropDown, false, false, true, false, false, false},
        {"quick tabs inside the frame", tabs, false, false, false, false, true, false},
        {"quick tabs elsewhere", outsideTabs, false, false, false, false, false, false},
        {"quick tabs that is a frame itself", frameTabs, false, false, false, false, true, false},
        {"Flash", flash, false, false, false, false, false, true},
        {"toolbar", browser.windows().toolbar, false, false, false, false, false, false},
        {"no window", 0, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // Adds the case's name to a failure of any of the six checks.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(finder.isIEWindow(c.window), c.ie);
        EXPECT_EQ(finder.isIECombo(c.window), c.combo);
        EXPECT_EQ(finder.isIEComboDropDown(c.window), c.dropDown);
        EXPECT_EQ(finder.isIEListBox(c.window), c.listBox);
        EXPECT_EQ(finder.isIE7QuickTabs(c.window), c.quickTabs);
        EXPECT_EQ(finder.isFlash(c.window), c.flashPlayer);
    }
    // A combo box whose parent is not a document window.
    const win::HWND comboOutside = desk::BuildPageControl(
        other, browser.windows().view, u"Internet Explorer_TridentCmboBx", {0, 0, 10, 10});
    EXPECT_FALSE(finder.isIECombo(comboOutside));

    // Without a settings store only the built-in class is known.
    qlWindowFinder().setPrefs(nullptr);
    EXPECT_TRUE(finder.isIEWindow(browser.documentWindow()));
    // These windows passed above while the store was set, so the refusals come from the missing
    // lists and not from the windows.
    EXPECT_FALSE(finder.isIECombo(combo));
    EXPECT_FALSE(finder.isIEListBox(list));
    EXPECT_FALSE(finder.isFlash(flash));
    EXPECT_FALSE(finder.hasIEFrameAncestor(tabs));
}

// Lays another program's dialog over a browser and asks for the window at a point inside both.
// Without digging the finder agrees with the system's own hit test; with digging it gives the
// document window underneath.
TEST_F(BrowserWindows, DiggingFindsACoveredDocumentWindow) {
    desk::Program ie(u"iexplore.exe"), other(u"other.exe");
    html::model::Browser browser(ie, u"Covered", {0, 0, 800, 600});
    // The dialog covers 100 to 400 both ways and the browser begins at 0, so 200, 200 lies in
    // both.
    const win::HWND cover = desk::BuildDialog(other, u"On top", u"", {100, 100, 400, 400}).dialog;
    auto& finder = qlWindowFinder();
    EXPECT_EQ(finder.windowFromPoint(200, 200), win::WindowFromPoint({200, 200}));
    EXPECT_NE(finder.windowFromPoint(200, 200), browser.documentWindow());
    // The point may fall on a control of the dialog or on the dialog itself, so either is
    // accepted.
    EXPECT_TRUE(win::IsChild(cover, finder.windowFromPoint(200, 200)) ||
                finder.windowFromPoint(200, 200) == cover);
    finder.setDigForWindow(true);
    EXPECT_EQ(finder.windowFromPoint(200, 200), browser.documentWindow());
    // The form that takes a point has to agree with the one that takes two coordinates.
    EXPECT_EQ(finder.windowAtPoint({200, 200}), browser.documentWindow());
    // Right of and below the browser, which ends at 800 by 600. Digging must then answer 0 and not
    // fall back on some other window.
    EXPECT_EQ(finder.windowFromPoint(1500, 900), 0u) << "no document window there";
}

// A window counts when it is the foreground window or lies below it: the browser's frame and the
// document window inside it pass, while another program's dialog and its button do not.
TEST_F(BrowserWindows, ForegroundWindowAndItsDescendants) {
    desk::Program ie(u"iexplore.exe"), other(u"other.exe");
    html::model::Browser browser(ie, u"Front", {0, 0, 800, 600});
    const auto dialog = desk::BuildDialog(other, u"Elsewhere", u"", {900, 0, 1200, 300});
    const auto& finder = qlWindowFinder();
    // Runs when building the windows has left none in the foreground; the dialog must not count
    // then either.
    if (win::GetForegroundWindow() == 0) {
        EXPECT_FALSE(finder.isInForegroundWindow(dialog.dialog)) << "no foreground window";
    }
    // The frame is activated outright, so the checks below do not depend on which window was built
    // last.
    ASSERT_TRUE(win::model::ActivateWindow(browser.windows().frame));
    EXPECT_TRUE(finder.isInForegroundWindow(browser.windows().frame));
    EXPECT_TRUE(finder.isInForegroundWindow(browser.documentWindow()));
    EXPECT_FALSE(finder.isInForegroundWindow(dialog.dialog));
    EXPECT_FALSE(finder.isInForegroundWindow(dialog.ok));
}

// Answers the window list in each way a user can and checks what findIEWindow returns: the picked
// window, or 0 when nothing was picked or the dialog was cancelled. A third browser, without a
// title, must stay off the list.
TEST_F(BrowserWindows, FinderListsBothBrowsersAndReturnsThePickedOne) {
    TwoBrowsers b;
    desk::Program untitledIe(u"iexplore.exe");
    html::model::Browser untitled(untitledIe, u"", {0, 620, 400, 900});
    untitled.navigate(u"http://untitled.test/", "<p>no title</p>");
    // The dialog's pauses pass on the layer's clock.
    win::ScopedVirtualClock clock{win::VirtualTime::AutoAdvance};

    using Then = model::FindWindowAnswer::Then;
    const win::HWND framed = b.framed.documentWindow(), loading = b.loading.documentWindow();
    const struct {
        const char* what;
        model::FindWindowAnswer answer;
        win::HWND result;
    } cases[] = {
        {"an entry clicked, then OK", {u"Still loading", Then::Ok}, loading},
        {"a double click on an entry", {u"Framed pages", Then::DoubleClick}, framed},
        {"OK without a selection", {std::nullopt, Then::Ok}, 0},
        {"an entry clicked, then Cancel", {u"Framed pages", Then::Cancel}, 0},
        {"an entry clicked, then the close box", {u"Framed pages", Then::CloseBox}, 0},
        {"after a while", {u"Framed pages", Then::Ok, 2s}, framed},
    };
    for (const auto& c : cases) {
        // The answer is queued before the call, because findIEWindow does not return until the
        // dialog is over.
        model::QueueFindWindowAnswer(c.answer);
        EXPECT_EQ(qlWindowFinder().findIEWindow(), c.result) << c.what;
    }
    // Each case used up its own answer, so this call finds none waiting.
    EXPECT_EQ(qlWindowFinder().findIEWindow(), 0u) << "unanswered: cancelled";
    const auto shown = model::ShownFindWindowDialogs();
    // Six cases and the unanswered call make seven dialogs.
    ASSERT_EQ(shown.size(), std::size(cases) + 1);
    for (auto list : shown) {
        // Sorted on a copy, so the test does not depend on the order in which the browsers are
        // listed.
        std::sort(list.begin(), list.end());
        EXPECT_EQ(list, (std::vector<std::u16string>{u"Framed pages", u"Still loading"}))
            << "an untitled browser is not listed";
    }
}

// The dialog is a window of the control's thread, up until the user answers, while the thread's
// other forms wait and its timers run.
TEST_F(BrowserWindows, TheDialogIsAModalWindowUntilTheUserAnswers) {
    TwoBrowsers b;
    win::ScopedVirtualClock clock{win::VirtualTime::AutoAdvance};
    // A second before the answer leaves room for the 100 millisecond timer below to run while the
    // dialog is up.
    model::QueueFindWindowAnswer({u"Framed pages", model::FindWindowAnswer::Then::Ok, 1s});
    struct Seen {
        bool visible = false;
        std::vector<std::u16string> entries;
    } seen;
    // findIEWindow holds this thread until the answer, so the timer's callback does the looking.
    // Each tick overwrites what the one before noted.
    const win::UINT_PTR timer =
        win::SetTimer(0, 0, 100, [&](win::HWND, win::UINT_PTR, std::uint32_t) {
            const win::HWND window = win::FindWindow(u"VlForm", u"Find HTML Window");
            seen.visible = window && win::IsWindowVisible(window);
            seen.entries.clear();
            const auto dialog = std::dynamic_pointer_cast<qlFindHtmlWindowDialog>(
                forms::FindForm(u"qlFindHtmlWindowDialog"));
            // When the form is not found, dialog is null and the list stays empty for that tick.
            for (int i = 0; dialog && i < dialog->lstWindows->ListCount(); ++i)
                seen.entries.push_back(dialog->lstWindows->List(i));
        });
    const auto before = win::Now();
    EXPECT_EQ(qlWindowFinder().findIEWindow(), b.framed.documentWindow());
    // The callback holds seen by reference, so the timer is stopped before the checks read it and
    // well before it goes out of scope.
    win::KillTimer(0, timer);
    // Measured on the layer's clock: the call has to have waited out the delay of the queued
    // answer.
    EXPECT_GE(win::Now() - before, 1s);
    EXPECT_TRUE(seen.visible) << "shown while the answer waited";
    std::sort(seen.entries.begin(), seen.entries.end());
    EXPECT_EQ(seen.entries, (std::vector<std::u16string>{u"Framed pages", u"Still loading"}));
    EXPECT_FALSE(win::FindWindow(u"VlForm", u"Find HTML Window")) << "gone once answered";
}

// With no browser the dialog opens with an empty list and the answer is 0; with exactly one, that
// one is returned straight away. The number of dialogs tells the two apart: it is 1 after the
// first call and still 1 after the second.
TEST_F(BrowserWindows, OneBrowserIsFoundWithoutTheDialogAndNoneShowsAnEmptyList) {
    EXPECT_EQ(qlWindowFinder().findIEWindow(), 0u);
    ASSERT_EQ(model::ShownFindWindowDialogs().size(), 1u);
    EXPECT_TRUE(model::ShownFindWindowDialogs()[0].empty());
    desk::Program ie(u"iexplore.exe");
    html::model::Browser browser(ie, u"Alone", {0, 0, 800, 600});
    EXPECT_EQ(qlWindowFinder().findIEWindow(), browser.documentWindow());
    EXPECT_EQ(model::ShownFindWindowDialogs().size(), 1u);
}

// Asks for documents and busy state by window handle: first for two working browsers, then for
// handles that are no document window, and last with single steps of the busy test made to fail.
TEST_F(BrowserWindows, DocumentsAndBusyStatePerWindow) {
    // Time stands still, so a document request ends by the browser's answer, however long a
    // loaded machine keeps its thread from answering, and never by its time-out.
    win::ScopedVirtualClock clock;
    TwoBrowsers b;
    DocumentPtr document;
    ASSERT_TRUE(ops.ihtmlDocFromHwnd(b.framed.documentWindow(), document));
    EXPECT_EQ(U8(document->url()), "http://framed.test/");
    EXPECT_TRUE(traced.has("qlHtmlOpsClass::ihtmlDocFromHwnd - exit"));
    // Being busy does not keep a browser from handing out its document.
    ASSERT_TRUE(ops.ihtmlDocFromHwnd(b.loading.documentWindow(), document));
    EXPECT_EQ(U8(document->url()), "http://loading.test/");

    EXPECT_FALSE(ops.ihtmlIsWindowBusy(b.framed.documentWindow()));
    EXPECT_TRUE(ops.ihtmlIsWindowBusy(b.loading.documentWindow()));
    // One busy browser is enough for this answer, although the other is idle.
    EXPECT_TRUE(ops.isAnyBrowserBusy());
    // Loading a page ends the busy state set by TwoBrowsers, so both answers turn to false.
    b.loading.navigate(u"http://loading.test/", "<p>loaded</p>");
    EXPECT_FALSE(ops.ihtmlIsWindowBusy(b.loading.documentWindow()));
    EXPECT_FALSE(ops.isAnyBrowserBusy());

    // Not a window, or not a document window: no document, and busy.
    traced.clear();
    EXPECT_FALSE(ops.ihtmlDocFromHwnd(0x7FFFFFF0, document));
    // document still held the loading browser's page, so the failed call has to have cleared it.
    EXPECT_FALSE(document);
    EXPECT_TRUE(traced.has("qlHtmlOpsClass::ihtmlDocFromHwnd - not window"));
    EXPECT_FALSE(ops.ihtmlDocFromHwnd(b.framed.windows().toolbar, document));
    EXPECT_TRUE(traced.has("qlHtmlOpsClass::ihtmlDocFromHwnd - not IE window"));
    EXPECT_TRUE(ops.ihtmlIsWindowBusy(0x7FFFFFF0));
    EXPECT_TRUE(ops.ihtmlIsWindowBusy(b.framed.windows().toolbar));

    // The browser service and its Busy property failing count as not busy.
    for (const auto op :
         {html::Op::ObjectFromLresult, html::Op::DocumentBrowser, html::Op::WebBrowserBusy}) {
        // The browser is made busy first, so an answer of not busy can come from the fault alone.
        b.loading.setBusy(true);
        for (const auto mode : {html::FaultMode::Fail, html::FaultMode::Throw}) {
            // Ends with each pass, so a failing call and a throwing one are tested apart.
            html::ScopedFault fault(op, 1, mode);
            EXPECT_FALSE(ops.ihtmlIsWindowBusy(b.loading.documentWindow())) << html::OpName(op);
        }
    }
    EXPECT_TRUE(traced.has("Failed getting WB"));
    EXPECT_TRUE(traced.has("Failed getbusy"));
    EXPECT_TRUE(traced.has("qlHtmlOpsClass::ihtmlIsWindowBusy:  Failed ObjectFromLresult"));
}

// Stops one browser's thread and measures what asking it costs: 1000 milliseconds for the first
// request, and no time at all once it counts as hung.
TEST_F(BrowserWindows, AHungBrowserCostsAtMostItsTimeOutOnTheLayerClock) {
    win::ScopedVirtualClock clock;
    TwoBrowsers b;
    b.loading.navigate(u"http://loading.test/", "<p>loaded</p>");
    b.loadingIe.Hang();
    const auto started = clock->Now();
    // The request waits for the clock to move, and the clock moves when the test advances it, so
    // the request has to run aside while the test goes on.
    vl::testing::Aside pending(*clock, [&] {
        DocumentPtr document;
        return ops.ihtmlDocFromHwnd(b.loading.documentWindow(), document);
    });
    // The step goes evenly into 1000 milliseconds, so the time spent can be compared exactly
    // below.
    ASSERT_TRUE(vl::testing::AdvanceUntilReady(*clock, 250ms, pending));
    EXPECT_FALSE(pending.get());
    EXPECT_EQ(clock->Now() - started, 1000ms);

    // Once the browser has not pumped for five seconds, asking it fails at once. The other
    // browser is back in its message loop before time moves on: it is not hung.
    ASSERT_TRUE(vl::testing::BlocksAtTheTime(*clock, b.framedIe.threadId()));
    clock->Advance(5s);
    // Taken after the jump: the last check compares against it to show that none of the calls
    // between had to wait.
    const auto hungSince = clock->Now();
    EXPECT_FALSE(ops.ihtmlIsWindowBusy(b.loading.documentWindow())) << "no document: not busy";
    EXPECT_FALSE(ops.isAnyBrowserBusy());
    // The hung browser must not end the search, or this busy one would be missed.
    b.framed.setBusy(true);
    EXPECT_TRUE(ops.isAnyBrowserBusy()) << "the other browser still answers";
    EXPECT_EQ(clock->Now(), hungSince);
    // Resumed while b still exists, so that the program is not torn down in its hung state.
    b.loadingIe.Resume();
}

// Selects the text of one page at a time, from the top page at depth 0 to the innermost frame at
// depth 4. The search has to find the first four and stop short of the last.
TEST_F(BrowserWindows, SelectionIsFoundThreeFramesDeepAndNotFour) {
    win::ScopedVirtualClock clock;  // the document request ends by its answer, as above
    TwoBrowsers b;
    DocumentPtr top, found;
    ASSERT_TRUE(ops.ihtmlDocFromHwnd(b.framed.documentWindow(), top));
    EXPECT_FALSE(ops.findDocWithSelection(top, found)) << "no selection anywhere";
    for (int depth = 0; depth <= 4; ++depth) {
        SCOPED_TRACE(depth);
        const auto page = PageAtDepth(top, depth);
        ASSERT_TRUE(page);
        SelectAll(page);
        // Cleared, so that the page found at the depth before cannot pass for this one.
        found.reset();
        EXPECT_EQ(ops.findDocWithSelection(top, found), depth <= 3);
        if (depth <= 3) {
            EXPECT_TRUE(found && found->sameAs(*page));
        }
        // Emptied, so that each round has a single selection; one left at a lesser depth could be
        // found instead of the next.
        page->selection()->empty();
    }
    EXPECT_TRUE(traced.has("qlHtmlOpsClass::findDocWithSelection - recursion termination"));
    EXPECT_TRUE(traced.has("qlHtmlOpsClass::findDocWithSelection - found on recurse"));
}

// Fixes the order of the search: frames are taken in the order their container lists them, and
// each is searched to its depth before the next. The later parts change that order and let single
// steps fail.
TEST_F(BrowserWindows, TheFirstFrameInTheContainersOrderWins) {
    desk::Program ie(u"iexplore.exe");
    html::model::Browser browser(ie, u"Frames", {0, 0, 800, 600});
    const html::model::Site site = {
        {u"a.html", "<p>frame a</p><iframe src=inner.html></iframe>"},
        {u"inner.html", "<p>inside a</p>"},
        {u"b.html", "<p>frame b</p>"},
    };
    auto top = browser.navigate(u"http://frames.test/",
                                "<iframe src=a.html></iframe><object data=x></object>"
                                "<iframe src=b.html></iframe><iframe src=none.html></iframe>",
                                site);
    // PageAtDepth follows the first frame of each page, so depth 2 is inner.html inside a.html.
    const auto a = PageAtDepth(top, 1), inner = PageAtDepth(top, 2);
    auto objects = top->embeddedObjects();
    // Two steps pass over the frame of a.html and the plain object, which leaves the frame of
    // b.html as the next one.
    objects->next();
    objects->next();
    const auto bPage = objects->next()->asWebBrowser()->Document();
    // Both pages hold a selection at once, so the order alone decides which is found.
    SelectAll(inner);
    SelectAll(bPage);
    DocumentPtr found;
    ASSERT_TRUE(ops.findDocWithSelection(top, found));
    EXPECT_TRUE(found->sameAs(*inner)) << "a frame's own frames before a later sibling";
    // Index 2, the frame of b.html, now comes first, and the same two selections give the other
    // page.
    ASSERT_TRUE(html::model::SetEmbeddingOrder(*top, {2, 1, 0, 3}));
    ASSERT_TRUE(ops.findDocWithSelection(top, found));
    EXPECT_TRUE(found->sameAs(*bPage));
    // A frame without a page ends the search, whatever frames come after it.
    ASSERT_TRUE(html::model::SetEmbeddingOrder(*top, {3, 0, 1, 2}));
    EXPECT_FALSE(ops.findDocWithSelection(top, found));
    EXPECT_TRUE(traced.has("qlHtmlOpsClass::findDocWithSelection - failed getwebbrowserdoc"));
    {
        // The block ends this fault before the next one is set.
        html::ScopedFault fault(html::Op::DocumentEmbeddedObjects, 1, html::FaultMode::Throw);
        EXPECT_FALSE(ops.findDocWithSelection(top, found));
        EXPECT_TRUE(traced.has("qlHtmlOpsClass::findDocWithSelection - EnumObjects failed"));
    }
    // An object whose browser interface raises is passed over.
    html::ScopedFault fault(html::Op::EmbeddedObjectAsWebBrowser, 1, html::FaultMode::Throw);
    // The order is still 3, 0, 1, 2, so the object that raises is the frame without a page.
    // Passing over it takes away what ended the search above; the frame of a.html comes next and
    // inner.html is found.
    ASSERT_TRUE(ops.findDocWithSelection(top, found));
    EXPECT_TRUE(found->sameAs(*inner));
    EXPECT_TRUE(traced.has("qlHtmlOpsClass::findDocWithSelection - wb2 QI failed"));
}

// Tries what keeps a selection from counting: too many characters, nothing but blanks, a listed
// element around it, or a mere caret. The second half makes single steps of the test fail.
TEST_F(BrowserWindows, WhatCountsAsASelection) {
    // A limit of 12 lets "twelve chars", 12 characters long, just pass and stops "thirteen char",
    // which has 13.
    LoadIni("[inputs]\r\nb\r\n[limits]\r\nmaxselection=12\r\n");
    Page page(
        "<p id=p>twelve chars thirteen char <b>bold</b> \xce\xb1\xce\xb2\xce\xb3 "
        "\xe6\x97\xa5\xe6\x9c\xac</p>");
    // Each call selects anew on the same page, so the cases run in turn without clearing.
    const auto select = [&](const char* what) {
        page.find(what)->select();
        return ops.doesDocHaveSelection(page.doc);
    };
    EXPECT_TRUE(select("twelve chars"));
    EXPECT_FALSE(select("thirteen char"));
    EXPECT_TRUE(traced.has("doesDocHaveSelection - selection length exceeded"));
    // Part of the word "bold" is selected; the b element around it is what rules it out.
    EXPECT_FALSE(select("old")) << "inside an element [inputs] lists";
    EXPECT_FALSE(select(" ")) << "blanks only";
    EXPECT_TRUE(select("\xce\xb1\xce\xb2\xce\xb3")) << "Greek letters are text";
    EXPECT_TRUE(select("\xe6\x97\xa5\xe6\x9c\xac")) << "so are Han characters";
    page.doc->selection()->empty();
    EXPECT_FALSE(ops.doesDocHaveSelection(page.doc)) << "a caret";
    EXPECT_FALSE(ops.doesDocHaveSelection(nullptr));

    // Empty settings take away both the limit of 12 and the [inputs] list, so the 21 characters
    // selected next have nothing against them but the faults.
    LoadIni("");
    page.find("twelve chars thirteen")->select();
    for (const auto op : {html::Op::DocumentSelection, html::Op::SelectionCreateRange,
                          html::Op::SelectionRangeAsTextRange, html::Op::RangeParentElement}) {
        for (const auto mode : {html::FaultMode::Fail, html::FaultMode::Throw}) {
            html::ScopedFault fault(op, 1, mode);
            EXPECT_FALSE(ops.doesDocHaveSelection(page.doc)) << html::OpName(op);
        }
    }
    // The same selection passes once no fault is set, which shows that the refusals above came
    // from the faults.
    EXPECT_TRUE(ops.doesDocHaveSelection(page.doc)) << "10,000 characters by default";
    EXPECT_TRUE(traced.has("doesDocHaveSelection - threshold: 10000"));
}

// Blanks do not count: "a b c d" has 4 characters and fails, "a b c d e" has 5 and passes. The
// four Greek letters take 8 bytes in the source and still fail, so it is characters that are
// counted and not bytes.
TEST_F(BrowserWindows, ADocumentIsReadableFromFiveCharacters) {
    const struct {
        const char* html;
        bool readable;
    } cases[] = {
        {"<p>a b c d</p>", false},
        {"<p>a b c d e</p>", true},
        {"<p>\xce\xb1\xce\xb2\xce\xb3\xce\xb4</p>", false},
        {"<p>\xce\xb1\xce\xb2\xce\xb3\xce\xb4\xce\xb5</p>", true},
        {"<p>\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87</p>", true},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ops.isDocReadable(Page(c.html).doc), c.readable) << c.html;
    // The page has well over five characters, so the fault alone can make it unreadable.
    html::ScopedFault fault(html::Op::ElementInnerText, 1, html::FaultMode::Throw);
    EXPECT_FALSE(ops.isDocReadable(Page("<p>plenty of text</p>").doc));
    EXPECT_TRUE(traced.has("qlHtmlOpsClass::isDocReadable - innerText failed"));
}

}  // namespace
}  // namespace vl::htmlctrl::testing
