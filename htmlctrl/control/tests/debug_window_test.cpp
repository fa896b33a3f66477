// The debug window as html.ini [debug] opens it through the control: placed on top, filtering
// lines, capped at 2000, stopped and started, saved, copied and shown by a double-click.
#include <gtest/gtest.h>

#include <cstring>

#include "htmlctrl/control/qlDebugDialog.h"
#include "htmlctrl/control/tests/host_kit.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "platform/desktop/common_dialogs.h"
#include "platform/desktop/message_box.h"
#include "platform/forms/buttons.h"
#include "platform/forms/driving.h"
#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/win/clipboard.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/window.h"

namespace vl::htmlctrl::testing {
namespace {

namespace ie = HtmlctrlIE;

// The debug window object is shared by the whole process and keeps its lines, capture state and
// filter, so each test has to start by resetting them.
class DebugWindow : public ControlHostTest {
protected:
    void SetUp() override {
        ControlHostTest::SetUp();
        desktop::model::ResetMessageBoxes();
        desktop::model::ResetCommonDialogs();
        // Undoes what an earlier test may have left behind, such as kept lines or the "All events"
        // filter. The tests below count on errors only unless they change it.
        dialog().clear();
        dialog().start();
        dialog().setErrorsOnly(true);
    }
    void TearDown() override {
        dialog().close();
        ControlHostTest::TearDown();
    }
    static qlDebugDialog& dialog() { return qlDebugWindow(); }
    // The control with the debug screen on, as a developer's html.ini has it.
    Host OpenedByIni() {
        std::string settings = Settings();
        // The replaced texts must occur in Settings(): for a missing one find gives npos, and
        // replace then throws std::out_of_range.
        for (auto [from, to] : {std::pair{"debugscreen=no", "debugscreen=yes"},
                                {"windowx=0", "windowx=30"},
                                {"windowy=0", "windowy=40"}})
            settings.replace(settings.find(from), std::strlen(from), to);
        Host host = MakeControl();
        // Putting the ini file is what opens the window, so no call to init is needed.
        host.put(ie::iniFile, com::Variant(WriteIni(settings, u"debug.ini")));
        EXPECT_TRUE(dialog().isVisible());
        return host;
    }
    // form() is null while no window exists, so this and the helpers built on it need an open
    // window.
    static forms::ListBox& List() { return dialog().form()->list(); }
    // Setting a command button's Value to true acts as a click on it.
    static void Press(std::u16string_view caption) { dialog().form()->button(caption).Value(true); }
    // The shown lines without their time.
    static std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        // The time takes 8 characters and is followed by two blanks, so the text itself starts at
        // index 10.
        for (int i = 0; i < List().ListCount(); ++i)
            shown.push_back(U8(List().List(i).substr(10)));
        return shown;
    }
};

TEST_F(DebugWindow, OpensOnTopAtItsPlaceAndFiltersLines) {
    const Host host = OpenedByIni();
    ASSERT_TRUE(dialog().isVisible());
    const win::HWND window = dialog().window();
    EXPECT_EQ(U8(win::GetWindowText(window)), "HTML debug window");
    EXPECT_EQ(win::GetWindowRect(window).left, 30);
    EXPECT_EQ(win::GetWindowRect(window).top, 40);
    EXPECT_TRUE(win::GetWindowExStyle(window) & win::WS_EX_TOPMOST);

    // Drops the lines traced while the control was set up, so that the lists compared below start
    // empty.
    List().Clear();
    dialog().clear();
    // With errors only, the plain event is dropped, the error and the failed exit stay, and the
    // first hover line is lost because the box is still unticked.
    trace(u"an event");
    traceError(u"an error");
    traceExitError(u"a failed exit");
    traceHover(u"hover unticked");
    dialog().form()->hoverTrace().Value(1);
    traceHover(u"hover ticked");
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"an error", "Exit: a failed exit", "hover ticked"}));
    const std::u16string first = List().List(0);
    EXPECT_EQ(first.substr(2, 1), u":");
    EXPECT_EQ(first.substr(8, 2), u"  ") << "the time, then two blanks";

    dialog().form()->option(false).Value(true);  // "All events"
    EXPECT_FALSE(dialog().errorsOnly());
    // Three lines are already shown, so this one gets index 3. The error traced while stopped is
    // lost rather than held back, and "after start" makes five.
    trace(u"an event");
    Press(u"Stop");
    traceError(u"while stopped");
    Press(u"Start");
    trace(u"after start");
    EXPECT_EQ(Shown().size(), 5u);
    EXPECT_EQ(Shown().back(), "after start");
    EXPECT_EQ(Shown()[3], "an event");
    Press(u"Clear");
    EXPECT_EQ(List().ListCount(), 0);
    EXPECT_TRUE(dialog().lines().empty());
}

TEST_F(DebugWindow, KeepsTheNewest2000LinesWithTheLastSelected) {
    const Host host = OpenedByIni();
    dialog().clear();
    for (int i = 1; i <= 2001; ++i)
        traceError(u"line " + text::FromUtf8(std::to_string(i)));
    EXPECT_EQ(List().ListCount(), 2000);
    EXPECT_EQ(dialog().lines().size(), 2000u);
    EXPECT_EQ(Shown().front(), "line 2");
    EXPECT_EQ(List().ListIndex(), 1999);
}

TEST_F(DebugWindow, SavesCopiesAndShowsTheSelectedLine) {
    const Host host = OpenedByIni();
    dialog().clear();
    traceError(u"first \u00e9");
    traceError(u"second");

    const std::u16string folder = win::Machine::ProgramFolder();
    // An extension that is already there is kept with its capitals, while a name without one gets
    // ".txt".
    struct Case {
        std::u16string chosen, written;
    } cases[] = {{win::JoinPath(folder, u"upper.TXT"), win::JoinPath(folder, u"upper.TXT")},
                 {win::JoinPath(folder, u"plain"), win::JoinPath(folder, u"plain.txt")}};
    for (const Case& c : cases) {
        // The answer must be queued before the press, because the save dialog asks for it while
        // the click is being handled.
        desktop::model::QueueSaveFileAnswer(c.chosen);
        Press(u"Save");
        const auto bytes = win::files::ReadAll(c.written);
        ASSERT_TRUE(bytes) << U8(c.written);
        // Two time prefixes of 10 bytes, then 9 bytes for the first line and 8 for the second with
        // their line ends, make 37. In UTF-8 the accented letter would take two bytes and give 38.
        EXPECT_EQ(bytes->size(), 2 * 10 + std::string("first \xe9\r\nsecond\r\n").size());
        EXPECT_NE(bytes->find("first \xe9\r\n"), std::string::npos) << "Windows-1252";
    }

    // Copy without a selected line leaves the clipboard as it was.
    ASSERT_TRUE(win::OpenClipboard(0));
    win::EmptyClipboard();
    win::SetClipboardText(u"kept");
    win::CloseClipboard();
    // New lines select themselves, so the selection has to be removed to reach the case without
    // one.
    List().ListIndex(-1);
    Press(u"Copy");
    ASSERT_TRUE(win::OpenClipboard(0));
    EXPECT_EQ(U8(win::GetClipboardText().value_or(u"")), "kept");
    win::CloseClipboard();
    List().ListIndex(0);
    Press(u"Copy");
    ASSERT_TRUE(win::OpenClipboard(0));
    // Copy takes the whole kept line with its time, not just the text.
    EXPECT_EQ(win::GetClipboardText().value_or(u""), dialog().lines()[0]);
    win::CloseClipboard();

    forms::drive::DoubleClick(List());
    const auto boxes = desktop::model::ShownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(U8(boxes.back().caption), "Debug message");
    EXPECT_EQ(boxes.back().text, dialog().lines()[List().ListIndex()]);
    EXPECT_EQ(boxes.back().owner, dialog().window());
}

TEST_F(DebugWindow, AWindowMadeAgainShowsTheKeptLinesAndFilter) {
    {
        const Host host = OpenedByIni();
        dialog().clear();
        // Without this the plain line "kept" would be filtered out and never stored.
        dialog().form()->option(false).Value(true);
        trace(u"kept");
        forms::drive::Close(*dialog().form());  // the user's close box
        EXPECT_FALSE(dialog().isVisible());
        // Closing the window does not stop capture, so this line is kept although no list box
        // exists to show it.
        traceError(u"while closed");
    }
    EXPECT_FALSE(dialog().isVisible()) << "closed with the control";
    const Host host = OpenedByIni();
    ASSERT_TRUE(dialog().isVisible());
    const auto shown = Shown();  // then the lines of the new control's set-up
    // Only a lower bound, because under the kept "All events" filter the new control's own trace
    // lines may follow the two kept ones.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], "kept");
    EXPECT_EQ(shown[1], "while closed");
    EXPECT_EQ(dialog().form()->option(false).Value(), true);
    EXPECT_EQ(dialog().form()->hoverTrace().Value(), 0);
}

}  // namespace
}  // namespace vl::htmlctrl::testing
