// The model desktop: the screen, the pointer, other programs and the windows they show.
#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program_windows.h"
#include "platform/desktop/screen.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"

namespace {

using namespace vl::win;
using namespace vl::desktop;
using namespace vl::desktop::model;
using namespace std::chrono_literals;

std::string ClassOf(HWND hwnd) {
    return vl::text::ToUtf8(GetClassName(hwnd));
}

// The top-level window a window lives in, by following GetParent as the main program does.
HWND TopLevelOf(HWND hwnd) {
    // A window without a parent ends the loop at once and is its own answer, which is what the
    // later check on the drop-down list relies on.
    while (const HWND parent = GetParent(hwnd))
        hwnd = parent;
    return hwnd;
}

TEST(Desktop, TheScreenItsTwipsAndTheWorkAreaLeftByTheTaskbar) {
    EXPECT_EQ(ScreenWidth(), 1920);
    EXPECT_EQ(ScreenHeight(), 1080);
    // An inch has 1440 twips, so 15 twips to the pixel means 96 dots to the inch.
    EXPECT_EQ(TwipsPerPixelX(), 15);
    EXPECT_EQ(TwipsPerPixelY(), 15);
    EXPECT_EQ(WorkArea(), (RECT{0, 0, 1920, 1080}));

    // At 120 dots to the inch a pixel is 1440 / 120 = 12 twips. The desktop window's rectangle
    // follows the new size at once.
    SetScreen(1024, 768, 120);
    EXPECT_EQ(GetWindowRect(GetDesktopWindow()), (RECT{0, 0, 1024, 768}));
    EXPECT_EQ(TwipsPerPixelX(), 12);
    {
        // The program lives only in this block. Its end takes the 40 pixel high taskbar away, and
        // the work area grows back from 728 to 768.
        Program shell(u"explorer.exe");
        const HWND taskbar = BuildTaskbar(shell);
        EXPECT_EQ(GetWindowRect(taskbar), (RECT{0, 728, 1024, 768}));
        EXPECT_EQ(WorkArea(), (RECT{0, 0, 1024, 728}));
    }
    EXPECT_EQ(WorkArea(), (RECT{0, 0, 1024, 768})) << "the taskbar went with its program";
    // The screen's size outlives the test. The next test expects the pointer to stop at 1919, so
    // the size has to be put back here.
    SetScreen(1920, 1080);
}

TEST(Desktop, PointerMovesTellTheWindowUnderThePointer) {
    std::vector<POINT> moves;
    // The procedure writes to the local vector by reference and still passes each message on, so
    // the window behaves as usual.
    RegisterClass({u"Pad", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       if (m == WM_MOUSEMOVE) moves.push_back({LowWord(l), HighWord(l)});
                       return DefWindowProc(h, m, w, l);
                   }});
    const HWND pad = CreateWindow(
        {.className = u"Pad", .style = WS_VISIBLE | WS_CAPTION, .rect = {100, 100, 300, 300}});
    EXPECT_TRUE(SetCursorPos(150, 140));
    EXPECT_EQ(GetCursorPos(), (POINT{150, 140}));
    // The first point is where the pointer already stands, so it adds no second message. The last
    // one is clamped to (1919, 0), which is outside the window, so the window hears nothing of it.
    const POINT path[] = {{150, 140}, {160, 150}, {5000, -20}};
    MovePointerAlong(path);
    EXPECT_EQ(GetCursorPos(), (POINT{1919, 0})) << "kept on the screen";
    DoEvents();
    // The caption frame is 3 pixels a side and 22 on top: client coordinates.
    EXPECT_EQ(moves, (std::vector<POINT>{{47, 18}, {57, 28}}))
        << "one message per move to a new place, none off the window";
    // The class's procedure refers to the local vector, so the window and then the class go before
    // the vector does.
    DestroyWindow(pad);
    UnregisterClass(u"Pad");
}

TEST(Desktop, ABrowserWindowChainAsTheReadersLookAtIt) {
    Program browser(u"iexplore.exe");
    const auto ie = BuildInternetExplorer(browser, u"News", {100, 100, 900, 700});
    EXPECT_GE(browser.processId(), 0x00400000u) << "no real process has the id";
    // Thread and process are checked on different windows of the chain: both belong to the one
    // program.
    EXPECT_EQ(GetWindowThreadProcessId(ie.document).thread, browser.threadId());
    EXPECT_EQ(GetWindowThreadProcessId(ie.frame).process, browser.processId());

    EXPECT_EQ(ClassOf(ie.frame), "IEFrame");
    EXPECT_EQ(ClassOf(ie.document), "Internet Explorer_Server");
    EXPECT_EQ(GetWindowText(ie.frame), u"News - Windows Internet Explorer");
    EXPECT_EQ(GetWindowText(GetParent(GetParent(ie.document))), u"News")
        << "the document's parent's parent carries the page title";
    EXPECT_EQ(TopLevelOf(ie.document), ie.frame);
    EXPECT_TRUE(IsWindowVisible(ie.document));

    // The point is kept in screen coordinates because the drop-down list is later laid with its
    // corner exactly on it.
    const POINT inPage = ClientToScreen(ie.document, {50, 50});
    const POINT onToolbar = ClientToScreen(ie.toolbar, {5, 5});
    EXPECT_EQ(WindowFromPoint(inPage), ie.document);
    EXPECT_EQ(WindowFromPoint(onToolbar), ie.toolbar);
    // Focus is kept for each thread, so the document can hold it while no window of the browser is
    // in the foreground yet.
    EXPECT_EQ(GetGUIThreadInfo(browser.threadId())->focus, ie.document);
    EXPECT_EQ(GetForegroundWindow(), 0u) << "built windows do not take the foreground";
    EXPECT_TRUE(vl::win::model::ActivateWindow(ie.frame));
    EXPECT_EQ(GetForegroundWindow(), ie.frame);

    // A drop-down list of the page lies over the browser as a window of its own.
    const HWND combo = BuildPageControl(browser, ie.document, u"Internet Explorer_TridentCmboBx",
                                        {10, 10, 110, 30});
    EXPECT_EQ(GetParent(combo), ie.document);
    // The list covers the point that belonged to the document a moment ago, so the hit test must
    // now give the list. It has no parent, and the walk upwards therefore ends at the list itself
    // and not at the browser's frame.
    const HWND list =
        BuildDropDownList(browser, {inPage.x, inPage.y, inPage.x + 100, inPage.y + 80});
    EXPECT_EQ(WindowFromPoint(inPage), list);
    EXPECT_EQ(TopLevelOf(list), list);
}

TEST(Desktop, MessagesToAProgramsWindowsAreAnsweredOnItsThreadAndWaitWhileItHangs) {
    // Time is virtual here, so the five seconds of the hang below pass without a real wait.
    ScopedVirtualClock clock;
    Program browser(u"iexplore.exe");
    const auto ie = BuildInternetExplorer(browser, u"Page", {0, 0, 800, 600});
    const UINT getObject = RegisterWindowMessage(u"WM_HTML_GETOBJECT");
    // The handler answers 1234 only when it runs on the browser's own thread and -1 otherwise, so
    // the result also proves where the message was handled.
    browser.Answer(ie.document, getObject, [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        return CurrentThreadId() == browser.threadId() ? 1234 : -1;
    });

    const auto answered = SendMessageTimeout(ie.document, getObject, 0, 0, SMTO_ABORTIFHUNG, 1000);
    EXPECT_EQ(answered.status, SendStatus::Delivered);
    EXPECT_EQ(answered.result, 1234);
    EXPECT_EQ(SendMessage(ie.frame, WM_USER + 5, 0, 0), 0) << "unanswered: the default";
    // The record must not be empty before its last entry is read. It is kept for each window, so
    // the message just sent to the frame does not hide the one sent to the document.
    ASSERT_FALSE(browser.Received(ie.document).empty());
    EXPECT_EQ(browser.Received(ie.document).back().message, getObject);

    browser.Hang();
    // Windows takes a thread for hung once it has fetched no messages for five seconds. With
    // SMTO_ABORTIFHUNG the send then reports the hang as its status instead of an answer.
    clock->Advance(5s);
    EXPECT_EQ(SendMessageTimeout(ie.document, getObject, 0, 0, SMTO_ABORTIFHUNG, 1000).status,
              SendStatus::Hung);
    // The empty function run next returns only after the thread has worked again. Without it the
    // send could still meet a thread that counts as hung.
    browser.Resume();
    browser.Run([] {});  // it has pumped again
    EXPECT_EQ(SendMessageTimeout(ie.document, getObject, 0, 0, SMTO_ABORTIFHUNG, 1000).result,
              1234);
}

TEST(Desktop, OtherProgramsWindowsCarryTheClassesTheReadersTestFor) {
    Program reader(u"AcroRd32.exe"), word(u"winword.exe"), excel(u"excel.exe"),
        browser(u"iexplore.exe"), shell(u"explorer.exe");
    // The viewer, the word processor and the spreadsheet stand side by side, the browser below
    // them and the menu and dialog box apart, so that no window hides the point at which another
    // is tested.
    const auto pdf = BuildPdfViewer(reader, u"Guide.pdf", {0, 0, 400, 400});
    const auto doc = BuildWordProcessor(word, u"Letter.doc", {400, 0, 800, 400});
    const auto book = BuildSpreadsheet(excel, u"Sums.xls", {800, 0, 1200, 400});
    const auto hosted =
        BuildInternetExplorer(browser, u"Hosted", {0, 400, 400, 800}, BrowserContent::WordDocument);
    const HWND menu = BuildMenu(shell, {500, 500, 600, 600});
    const auto box = BuildDialog(shell, u"Question", u"Go on?", {700, 500, 1000, 700});
    const auto icons = BuildDesktopIcons(shell);

    struct Case {
        HWND window;
        std::string className, topLevelClass;
        const char* why;
        std::optional<POINT> at = std::nullopt;  // where it shows: else its client corner
    } cases[] = {
        {pdf.view, "AVL_AVView", "AcrobatSDIWindow", "the PDF viewer's document view"},
        {doc.document, "_WwG", "OpusApp", "a Word document"},
        {book.sheet, "EXCEL7", "XLMAIN", "an Excel sheet"},
        {hosted.document, "_WwG", "IEFrame", "a Word document inside the browser"},
        {menu, "#32768", "#32768", "a menu"},
        {box.text, "Static", "#32770", "a dialog box's text"},
        {icons.icons, "SysListView32", "Progman", "the icons lie beneath everything",
         POINT{1500, 900}},
    };
    // Each case checks three things: the window's own class, the class at the top of its parent
    // chain, and that the hit test finds the window. The icons are tested at (1500, 900), since
    // the other windows reach no further than 1200 across and 800 down.
    for (const auto& c : cases) {
        EXPECT_EQ(ClassOf(c.window), c.className) << c.why;
        EXPECT_EQ(ClassOf(TopLevelOf(c.window)), c.topLevelClass) << c.why;
        EXPECT_EQ(WindowFromPoint(c.at.value_or(ClientToScreen(c.window, {2, 2}))), c.window)
            << c.why;
    }
    EXPECT_TRUE(GetWindowExStyle(menu) & WS_EX_TOPMOST);
    // GW_CHILD gives the first child in stacking order. The dialog box and the icons were built
    // after the menu, yet the menu stays in front because it is topmost.
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), menu) << "topmost first";
}

}  // namespace
