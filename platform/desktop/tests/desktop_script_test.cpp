// The desktop script: its lines, refused verbs, and steps that run in order on their own thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include "platform/desktop/common_dialogs.h"
#include "platform/desktop/desktop_script.h"
#include "platform/desktop/keyboard.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/mouse.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program.h"
#include "platform/win/clock.h"
#include "platform/win/hooks.h"
#include "platform/win/hot_keys.h"
#include "platform/win/message_queue.h"
#include "platform/win/notify_icon.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"

namespace vl::desktop::testing {
namespace {

namespace dm = desktop::model;

TEST(DesktopScript, LinesBecomeStepsAndUnknownVerbsRefuseTheWholeScript) {
    const struct {
        const char* why;
        const char* text;
        const char* steps;  // "verb:arg,arg;..." or the error
    } cases[] = {
        {"steps with their arguments", "point 10 20\n\n# a comment\n  wait   5  \n",
         "point:10,20;wait:5;"},
        {"carriage returns and a last line without its end", "wait 1\r\npoint 1 2",
         "wait:1;point:1,2;"},
        {"an unknown verb anywhere", "wait 1\njump 3\n", "line 2: unknown verb \"jump\""},
        {"nothing", "", ""},
        {"a quoted word with blanks and letters beyond ASCII is one argument",
         "mark \"/tmp/a dir/\xc3\xa9t\xc3\xa9 page.html\"\r\n",
         "mark:/tmp/a dir/\xc3\xa9t\xc3\xa9 page.html;"},
        {"escapes inside quotes; outside them a backslash and a quote are themselves",
         "click \"a \\\"b\\\"\\\\c\\n\\r\\td\" x\\y\"z \"\"\n",
         "click:a \"b\"\\c\n\r\td,x\\y\"z,;"},
        {"a quote left open", "wait 1\nmark \"/tmp/a dir\n", "line 2: a quote is not closed"},
        {"a backslash at the line's end inside quotes", "mark \"a\\\n",
         "line 1: a quote is not closed"},
        {"an escape that is not one", "mark \"a\\qb\"\n",
         "line 1: a quoted word takes \\\\, \\\", \\n, \\r or \\t, not \\q"},
        {"text right after a closing quote", "mark \"a\"b\n",
         "line 1: a closing quote is followed by text"},
        {"a comment is not read, whatever quotes it holds",
         "# the user's \"quote\n\t#\"\\q\nwait 1\n", "wait:1;"},
    };
    for (const auto& c : cases) {
        std::string error, got;
        if (const auto steps = dm::ParseScript(c.text, error)) {
            for (const auto& step : *steps) {
                got += step.verb + ":";
                // The comma goes between arguments, so an empty last argument still shows. In the
                // row on escapes, the closing pair of quotes is an argument of its own and leaves
                // the comma before the semicolon in x\y"z,; where a dropped argument would leave
                // none.
                for (std::size_t i = 0; i < step.arguments.size(); ++i)
                    got += (i ? "," : "") + step.arguments[i];
                got += ";";
            }
        } else {
            // The parser reports why it refused through `error`, which takes the place of the
            // steps in the comparison.
            got = error;
        }
        EXPECT_EQ(got, c.steps) << c.why;
    }
}

// Whatever a word holds, its quoted form reads back as that one word.
TEST(DesktopScript, AQuotedWordReadsBackWhole) {
    // The words are chosen to break a careless quoting: an empty word would vanish, a raw line
    // feed would end the step's line, a blank would split the word, and a backslash at the end
    // would escape the closing quote.
    for (const std::string word : {"", "plain", "a dir/a page.html", "tab\there", "quote \" end",
                                   "back\\slash\\", "line\nend\r", "\xc3\xa9t\xc3\xa9 #1"}) {
        std::string error;
        const auto steps = dm::ParseScript("mark " + dm::QuoteScriptWord(word) + "\n", error);
        ASSERT_TRUE(steps) << error;
        // A line feed that got through unescaped would start a second line, so the number of steps
        // is checked before the argument itself.
        ASSERT_EQ(steps->size(), 1u);
        EXPECT_EQ(steps->front().arguments, dm::ScriptArguments{word});
    }
}

TEST(DesktopScript, StepsRunInOrderAndTheFirstFailureEndsTheRun) {
    win::ScopedVirtualClock clock(win::VirtualTime::AutoAdvance);
    std::vector<std::string> ran;
    // The verb runs on the script's thread and writes to a local of this test by reference. The
    // test reads `ran` after Wait has returned, so the two threads do not use the vector at the
    // same time.
    dm::RegisterScriptVerb("note", [&](const dm::ScriptArguments& a, std::string& error) {
        // The word is noted before the arguments are checked, so the failing step leaves its trace
        // too: `ran` ends as a, b. A c in it would mean that the run went on after the failure.
        ran.push_back(a.empty() ? "" : a[0]);
        // The comma operator sets the error text and then yields false, which is what fails the
        // step.
        if (a.size() > 1) return error = "too many", false;
        return true;
    });
    std::string error;
    auto steps = dm::ParseScript("note a\nwait 250\npoint 7 9\nnote b x\nnote c\n", error);
    ASSERT_TRUE(steps) << error;
    const auto started = win::TickCount();
    dm::ScriptRun run(std::move(*steps));
    EXPECT_EQ(run.Wait(), "line 4: too many");
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_GE(win::TickCount() - started, 250u) << "the wait is on the layer's clock";
    EXPECT_EQ(GetCursorPos().x, 7);
    EXPECT_EQ(GetCursorPos().y, 9);

    // Parsing checks the verb and the quoting, not what the verb needs. "point 7" therefore
    // parses, and its missing Y is found when the step runs.
    steps = dm::ParseScript("point 7\n", error);
    ASSERT_TRUE(steps);
    std::string told;
    // The temporary run lives to the end of the full expression, so it is still there while Wait
    // blocks. The callback gets the same text that Wait returns, line number included.
    EXPECT_EQ(dm::ScriptRun(std::move(*steps), [&](const std::string& e) { told = e; }).Wait(),
              "line 1: point takes a screen pixel: X Y");
    EXPECT_EQ(told, "line 1: point takes a screen pixel: X Y") << "the program is told at once";

    // The title needs no quotes: the step's words are joined by blanks again, as the error shows.
    // The virtual clock advances by itself here, so the time spent looking for the window is not
    // spent in real time.
    steps = dm::ParseScript("wait-window No such window\n", error);
    ASSERT_TRUE(steps);
    EXPECT_EQ(dm::ScriptRun(std::move(*steps)).Wait(),
              "line 1: no window titled \"No such window\" shows");
}

// A notes program's window at (100, 100)-(500, 400), with the first icon of the notification
// area, whose clicks come as WM_USER + 9.
win::HWND NotesWithTrayIcon(dm::Program& notes) {
    const win::HWND frame = notes.CreateWindow({.className = u"Frame",
                                                .title = u"My notes - Notes",
                                                .style = win::WS_VISIBLE,
                                                .rect = {100, 100, 500, 400}});
    // The icon is added from within the program, with the frame as the window its callbacks go to.
    // The mouse message arrives in the callback's lParam, and the tests below tell a right click
    // from a double click by it.
    notes.Run([&] {
        win::NotifyIconData icon{
            .hwnd = frame, .id = 7, .flags = win::NIF_MESSAGE, .callbackMessage = win::WM_USER + 9};
        EXPECT_TRUE(win::Shell_NotifyIcon(win::NIM_ADD, icon));
    });
    return frame;
}

TEST(DesktopScript, TheUserWaitsForAWindowClicksAControlByItsTextAndTheFirstTrayIcon) {
    dm::Program notes(u"notes.exe");
    const win::HWND frame = NotesWithTrayIcon(notes);
    const win::HWND button = notes.CreateWindow({.className = u"Button",
                                                 .title = u"Save",
                                                 .style = win::WS_VISIBLE,
                                                 .rect = {10, 10, 90, 40},
                                                 .parent = frame});
    std::string error;
    // Titles match by a part: "My notes" finds "My notes - Notes". In the click step the first
    // word is the control's text and the words after it are the window's title, so a control's
    // text with blanks in it would need quotes.
    auto steps = dm::ParseScript("wait-window My notes\nclick Save My notes\ntray right\n", error);
    ASSERT_TRUE(steps) << error;
    EXPECT_EQ(dm::ScriptRun(std::move(*steps)).Wait(), "");
    // Work run on the program's thread runs before the messages posted to it, so a closure
    // posted after the clicks tells when they have been taken.
    std::promise<void> taken;
    win::PostClosure(notes.threadId(), [&] { taken.set_value(); });
    taken.get_future().wait();
    // An lParam of 0 here matches whatever the message carries. The button's press holds the
    // pointer's place in it, which this test leaves open, while the icon's callback must hold
    // WM_RBUTTONUP.
    const auto got = [&](win::HWND window, win::UINT message, win::LPARAM lParam) {
        for (const auto& m : notes.Received(window))
            if (m.message == message && (lParam == 0 || m.lParam == lParam)) return true;
        return false;
    };
    EXPECT_TRUE(got(button, win::WM_LBUTTONDOWN, 0)) << "a click in the middle of the button";
    EXPECT_TRUE(got(frame, win::WM_USER + 9, win::WM_RBUTTONUP)) << "the icon's right click";
}

// The pointer's steps reach the window under the pointer as the user's own moves do, each step
// going on once that window's program has taken them; a picture is the whole screen.
TEST(DesktopScript, TheUserDoubleClicksDragsDoubleClicksTheTrayAndTakesAPicture) {
    dm::Program notes(u"notes.exe");
    const win::HWND frame = NotesWithTrayIcon(notes);
    const auto picture =
        std::filesystem::temp_directory_path() / ("desktop_png_" + std::to_string(getpid()));
    std::string error;
    // Screen pixels turn into the frame's client pixels by taking off its corner at (100, 100):
    // the pointer at 200 200 is seen at 100,100, and the drag from 150 150 to 310 250 runs from
    // 50,50 to 210,150.
    auto steps = dm::ParseScript(
        "point 200 200\ndouble-click\ndrag 150 150 310 250\n"
        "tray double\npng " +
            picture.string() + "\n",
        error);
    ASSERT_TRUE(steps) << error;
    EXPECT_EQ(dm::ScriptRun(std::move(*steps)).Wait(), "");
    std::vector<std::string> seen;
    for (const auto& m : notes.Received(frame)) {
        const auto at =
            std::to_string(win::LowWord(m.lParam)) + "," + std::to_string(win::HighWord(m.lParam));
        switch (m.message) {
            case win::WM_LBUTTONDOWN:
                seen.push_back("down " + at);
                break;
            case win::WM_LBUTTONUP:
                seen.push_back("up " + at);
                break;
            case win::WM_LBUTTONDBLCLK:
                seen.push_back("double " + at);
                break;
            case win::WM_MOUSEMOVE:
                // Moves without the left button held are left out: they bring the pointer to where
                // a step begins and are not part of a drag.
                if (m.wParam & MK_LBUTTON) seen.push_back("drag " + at);
                break;
            case win::WM_USER + 9:
                // The same callback message reports the other mouse events on the icon as well, so
                // just the double click itself is noted.
                if (m.lParam == win::WM_LBUTTONDBLCLK) seen.push_back("tray double");
                break;
        }
    }
    // A double click is down, up, double, up: the second press arrives as WM_LBUTTONDBLCLK instead
    // of a second down. The drag makes eight equal moves of 20 by 12.5 pixels with the fraction
    // cut off, so y goes 62, 75, 87, 100, and the eighth move lands exactly on the end point
    // before the button is let go.
    EXPECT_EQ(seen,
              (std::vector<std::string>{
                  "down 100,100", "up 100,100", "double 100,100", "up 100,100", "down 50,50",
                  "drag 70,62", "drag 90,75", "drag 110,87", "drag 130,100", "drag 150,112",
                  "drag 170,125", "drag 190,137", "drag 210,150", "up 210,150", "tray double"}));
    // A PNG of the whole screen: its header's width and height.
    std::ifstream file(picture, std::ios::binary);
    // The first 24 bytes of a PNG reach just past the width at byte 16 and the height at byte 20,
    // four bytes each.
    std::string header(24, '\0');
    file.read(header.data(), 24);
    // PNG numbers have their highest byte first. A width of 1920 is stored as 00 00 07 80, and 7 *
    // 256 + 128 gives it back. The casts to an unsigned byte matter: where char is signed, 0x80
    // would otherwise widen to a negative number.
    const auto number = [&](int at) {
        return (std::uint8_t(header[at]) << 24) | (std::uint8_t(header[at + 1]) << 16) |
               (std::uint8_t(header[at + 2]) << 8) | std::uint8_t(header[at + 3]);
    };
    EXPECT_EQ(header.substr(1, 3), "PNG");
    EXPECT_EQ(number(16), 1920);
    EXPECT_EQ(number(20), 1080);
    std::filesystem::remove(picture);

    steps = dm::ParseScript("png /nonexistent-folder/screen.png\ndouble-click 3\n", error);
    ASSERT_TRUE(steps) << error;
    EXPECT_EQ(dm::ScriptRun(std::move(*steps)).Wait(),
              "line 1: cannot write /nonexistent-folder/screen.png");
    for (const auto& [line, why] :
         {std::pair{"double-click 3", "double-click takes nothing: it acts at the pointer"},
          {"drag 1 2 3", "drag takes two screen pixels: X1 Y1 X2 Y2"},
          {"tray middle", "tray takes left, right or double"}}) {
        // These lines parse without complaint, and the refusal comes from the step when it runs.
        // That is why the parse is asserted to succeed and the message is expected from Wait.
        steps = dm::ParseScript(std::string(line) + "\n", error);
        ASSERT_TRUE(steps) << error;
        EXPECT_EQ(dm::ScriptRun(std::move(*steps)).Wait(), std::string("line 1: ") + why);
    }
}

// A window dragged by its body (its press sent on as a press on its caption, so that the system's
// move loop moves it) follows the `drag` step by exactly the pointer's distance, at moves of a few
// pixels and of 37, each drag beginning where the window now is: a window left behind would let
// the press land on the button it covered.
TEST(DesktopScript, ADragMovesAWindowDraggedByItsBodyByExactlyThePointersDistance) {
    dm::Program notes(u"notes.exe");
    const win::RECT start{300, 300, 500, 340};
    // The button lies under the left end of the bar, which covers it at the start. The first two
    // drags press at (320, 320) and (344, 328), both inside the button's rectangle, so a bar that
    // is not where it should be would uncover it to the press.
    const win::HWND button = notes.CreateWindow({.className = u"Button",
                                                 .title = u"Hover",
                                                 .style = win::WS_VISIBLE,
                                                 .rect = {310, 300, 350, 340}});
    const win::HWND bar = notes.CreateWindow({.className = u"Bar",
                                              .title = u"Bar",
                                              .style = win::WS_VISIBLE | win::WS_POPUP,
                                              .rect = start});
    notes.Answer(
        bar, win::WM_LBUTTONDOWN, [](win::HWND hwnd, win::UINT, win::WPARAM, win::LPARAM l) {
            // The press comes in client pixels, but WM_NCLBUTTONDOWN takes screen pixels, so the
            // point is converted before it is sent on.
            const win::POINT at = win::ClientToScreen(hwnd, {win::LowWord(l), win::HighWord(l)});
            // The capture is given up before the caption press, so that the move loop can take the
            // mouse for itself. SendMessage returns once the press has been handled, which here
            // includes the whole move.
            win::ReleaseCapture();
            win::SendMessage(hwnd, win::WM_NCLBUTTONDOWN, win::HTCAPTION,
                             win::MakeLParam(at.x, at.y));
            return win::LRESULT(0);
        });
    const struct {
        const char* why;
        win::POINT by;
    } drags[] = {
        {"8 moves of 3 and 1 px", {24, 8}},
        {"8 moves of 37 px, off the window at each", {296, 0}},
        {"8 moves of 37 px down and back left", {-296, 296}},
        {"8 moves of 2 px up", {0, -16}},
    };
    // This is where the bar's corner should be, carried from drag to drag: (300, 300), then (324,
    // 308), (620, 308), (324, 604) and last (324, 588). An error of one pixel in a drag shows up
    // in the comparison after it.
    win::POINT corner{start.left, start.top};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.why);
        const win::POINT from{corner.x + 20, corner.y + 20};  // over the button, if left behind
        std::string error;
        auto steps = dm::ParseScript(
            "drag " + std::to_string(from.x) + " " + std::to_string(from.y) + " " +
                std::to_string(from.x + d.by.x) + " " + std::to_string(from.y + d.by.y) + "\n",
            error);
        ASSERT_TRUE(steps) << error;
        EXPECT_EQ(dm::ScriptRun(std::move(*steps)).Wait(), "");
        // The expected corner is worked out from the distance asked for, not read from the window,
        // so a bar that lags behind cannot move the goal with it.
        corner = {corner.x + d.by.x, corner.y + d.by.y};
        const win::RECT r = win::GetWindowRect(bar);
        EXPECT_EQ((win::POINT{r.left, r.top}), corner);
        // A drag by the caption moves the window and must not resize it. The corner alone would
        // not show a changed width.
        EXPECT_EQ(r.width(), start.width());
    }
    for (const auto& m : notes.Received(button))
        EXPECT_NE(m.message, win::WM_LBUTTONDOWN) << "a press landed on the button";
    EXPECT_EQ(win::model::CaptureWindow(), 0u) << "the loop let the mouse go";
}

// The user waits for a window to go, by its whole title; one that stays fails the step once its
// bound has passed.
TEST(DesktopScript, TheUserWaitsUntilAWindowTitledSoIsGone) {
    win::ScopedVirtualClock clock(win::VirtualTime::AutoAdvance);
    dm::Program notes(u"notes.exe");
    const win::HWND frame = notes.CreateWindow({.className = u"Frame",
                                                .title = u"My notes - Notes",
                                                .style = win::WS_VISIBLE,
                                                .rect = {100, 100, 500, 400}});
    // Returns the parser's error or the run's result, whichever applies, so an empty string means
    // that the script both parsed and ran to its end.
    const auto run = [](const std::string& script) {
        std::string error;
        auto steps = dm::ParseScript(script, error);
        return steps ? dm::ScriptRun(std::move(*steps)).Wait() : error;
    };
    // The frame is visible at this point and nothing hides it, so the step has to use up its 30
    // seconds. They pass on the virtual clock, which is also the one measured here.
    const auto started = win::TickCount();
    EXPECT_EQ(run("wait-gone My notes - Notes\n"),
              "line 1: \"My notes - Notes\" still shows after 30 s");
    EXPECT_GE(win::TickCount() - started, 30'000u);
    EXPECT_EQ(run("wait-gone My notes\n"), "") << "the whole title, not a part of it";
    // Hiding is enough: the window still exists, but the step asks whether a window with this
    // title shows, not whether it has been destroyed.
    notes.Run([&] { win::ShowWindow(frame, win::SW_HIDE); });
    EXPECT_EQ(run("wait-gone My notes - Notes\n"), "");
    EXPECT_EQ(run("wait-gone\n"), "line 1: wait-gone takes a window title");
}

TEST(DesktopScript, AMarkIsMadeOnceTheStepsBeforeItAreDoneAndAFolderThatIsNotThereFails) {
    // The process id in the name keeps test processes running side by side out of each other's
    // folders.
    const auto folder =
        std::filesystem::temp_directory_path() / ("desktop_mark_" + std::to_string(getpid()));
    std::filesystem::create_directory(folder);
    const auto mark = folder / "ready";
    std::string error;
    auto steps = dm::ParseScript("wait 10\nmark " + mark.string() + "\n", error);
    ASSERT_TRUE(steps) << error;
    EXPECT_EQ(dm::ScriptRun(std::move(*steps)).Wait(), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(mark));

    // The folder "none" is never made, so the mark has nowhere to go. The step reports this as a
    // failure and does not create the folder on the way.
    steps = dm::ParseScript("mark " + (folder / "none" / "ready").string() + "\n", error);
    ASSERT_TRUE(steps) << error;
    EXPECT_NE(dm::ScriptRun(std::move(*steps)).Wait().find("line 1: cannot make "),
              std::string::npos);

    // A link in the mark's place (another user's, in a folder they could write) is not followed:
    // the file it names keeps its bytes.
    const auto kept = folder / "kept";
    std::ofstream(kept) << "the user's own";
    std::filesystem::create_symlink(kept, folder / "linked");
    steps = dm::ParseScript("mark " + (folder / "linked").string() + "\n", error);
    ASSERT_TRUE(steps) << error;
    EXPECT_NE(dm::ScriptRun(std::move(*steps)).Wait().find("line 1: cannot make "),
              std::string::npos);
    // The text written above is 14 bytes long. Opening the mark through the link for writing would
    // have emptied the file or replaced its text, so the size shows that the link was not
    // followed.
    EXPECT_EQ(std::filesystem::file_size(kept), 14u);
    std::filesystem::remove_all(folder);
}

// A test beside the program tells the script's user when to go on by making a file; a file that
// never comes ends the step on its bound, so a hung peer cannot keep the run from its end.
TEST(DesktopScript, TheUserWaitsForAFileUntilItIsMadeOrItsBoundHasPassed) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("desktop_wait_file_" + std::to_string(getpid()));
    std::filesystem::create_directory(folder);
    const auto file = folder / "go-on";
    {
        // This clock moves when the test advances it, not by itself. The script therefore stays in
        // its wait until the test lets time pass, and "not there yet" can be checked without a
        // race against the bound.
        win::ScopedVirtualClock clock;
        std::promise<void> wentOn;
        // The verb after the wait is the test's signal that the wait is over. It is carried out on
        // the script's thread, so a promise hands the news across.
        dm::RegisterScriptVerb("went-on", [&](const dm::ScriptArguments&, std::string&) {
            wentOn.set_value();
            return true;
        });
        std::string error;
        auto steps = dm::ParseScript("wait-file " + file.string() + " 60000\nwent-on\n", error);
        ASSERT_TRUE(steps) << error;
        dm::ScriptRun run(std::move(*steps));
        auto went = wentOn.get_future();
        // Twenty steps of 50 ms make one second of the 60 allowed: the script gets many chances to
        // look, and the bound is still far off.
        for (int i = 0; i < 20; ++i)
            clock->Advance(win::Millis(50));
        EXPECT_NE(went.wait_for(std::chrono::milliseconds(0)), std::future_status::ready)
            << "the file is not there yet";
        // The temporary stream creates an empty file and closes it at the end of the statement.
        // Being there is the signal; the file needs no content.
        std::ofstream{file};
        // Each step of the clock lets the script look again; it goes on at its next look.
        for (int i = 0;
             i < 1000 && went.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready;
             ++i)
            clock->Advance(win::Millis(50));
        EXPECT_EQ(run.Wait(), "");
    }
    {
        win::ScopedVirtualClock clock(win::VirtualTime::AutoAdvance);
        // The file left by the first half would end the wait at once, so it has to go before the
        // bound can be tested.
        std::filesystem::remove(file);
        std::string error;
        auto steps = dm::ParseScript("wait-file " + file.string() + " 2000\n", error);
        ASSERT_TRUE(steps) << error;
        const auto started = win::TickCount();
        EXPECT_EQ(dm::ScriptRun(std::move(*steps)).Wait(),
                  "line 1: " + file.string() + " was not made within 2000 ms");
        EXPECT_GE(win::TickCount() - started, 2000u);
        // The bound has no default: a wait-file without milliseconds is refused when the step
        // runs.
        steps = dm::ParseScript("wait-file " + file.string() + "\n", error);
        ASSERT_TRUE(steps) << error;
        EXPECT_EQ(dm::ScriptRun(std::move(*steps)).Wait(),
                  "line 1: wait-file takes a file and milliseconds");
    }
    std::filesystem::remove_all(folder);
}

// In a folder where others may make files (a sticky one, as --exit-on's may be), what another
// user puts at the name is no signal: the user waits on to the bound.
TEST(DesktopScript, NoFileButTheUsersOwnEndsTheWaitForAFile) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("desktop_wait_theirs_" + std::to_string(getpid()));
    const auto file = folder / "go-on";
    const auto own = folder / "own";
    struct Case {
        const char* why;
        // Giving a file to another user takes root's rights, so a case marked so is passed over
        // when the test runs as someone else.
        bool needsRoot;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"another user's file", true,
         [&] {
             std::ofstream{file};
             // A failed ASSERT inside a lambda leaves the lambda alone, not the test. The loop
             // below would go on with a file that still belongs to the user, and its own
             // expectation would then fail too.
             ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
         }},
        {"a link to the user's own file", false,
         [&] {
             // The link's target is a regular file of the user's own, so a check that followed the
             // link would be content with it. What stands at the name itself is what counts.
             std::ofstream{own};
             std::filesystem::create_symlink(own, file);
         }},
        {"a folder", false, [&] { std::filesystem::create_directory(file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.needsRoot && ::geteuid() != 0) continue;
        // Each case starts from an empty folder. A link or a file left at the name by the case
        // before would get in the way of what `make` puts there.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        // The mode is set in a step of its own because the one given at creation is cut down by
        // the process's umask. 01777 lets others create files here, and the sticky bit keeps them
        // from removing files they do not own.
        std::filesystem::permissions(folder, std::filesystem::perms(01777));
        c.make();
        win::ScopedVirtualClock clock(win::VirtualTime::AutoAdvance);
        std::string error;
        auto steps = dm::ParseScript("wait-file " + file.string() + " 500\n", error);
        ASSERT_TRUE(steps) << error;
        EXPECT_EQ(dm::ScriptRun(std::move(*steps)).Wait(),
                  "line 1: " + file.string() + " was not made within 500 ms");
    }
    std::filesystem::remove_all(folder);
}

TEST(DesktopScript, PatienceSetsHowLongTheLaterStepsLookForWhatAProgramIsToShow) {
    win::ScopedVirtualClock clock(win::VirtualTime::AutoAdvance);
    // The looks that patience sets, as the steps of other layers ask for them.
    std::vector<std::int64_t> asked;
    // The verb reads the patience from inside a running script, as a step of another layer would,
    // and notes it in milliseconds.
    dm::RegisterScriptVerb("patience-asked", [&](const dm::ScriptArguments&, std::string&) {
        asked.push_back(dm::ScriptPatience().count());
        return true;
    });
    struct Case {
        const char* script;
        std::uint32_t lookedMs;  // before the window's step failed
    };
    // Three of the four scripts ask for the patience, so `asked` ends with three entries. The last
    // row repeats the first after two scripts that set their own, and it would read 200 or 90000
    // if the setting outlived its script.
    const Case cases[] = {
        {"patience-asked\nwait-window Nowhere\n", 30'000},
        {"patience 90000\npatience-asked\nwait-window Nowhere\n", 90'000},
        {"patience 200\nwait-window Nowhere\n", 200},
        {"patience-asked\nwait-window Nowhere\n", 30'000},  // each script starts at 30 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string error;
        auto steps = dm::ParseScript(c.script, error);
        ASSERT_TRUE(steps) << error;
        // The window's step is the last one, and these scripts have neither blank lines nor
        // comments, so the number of steps is also the number of its line.
        const std::string last = "line " + std::to_string(steps->size());
        const auto started = win::TickCount();
        EXPECT_EQ(dm::ScriptRun(std::move(*steps)).Wait(),
                  last + ": no window titled \"Nowhere\" shows");
        // Both sides are bounded: the step may not give up before its patience is over, and it
        // must fail within 100 ms after it.
        EXPECT_GE(win::TickCount() - started, c.lookedMs);
        EXPECT_LT(win::TickCount() - started, c.lookedMs + 100);
    }
    EXPECT_EQ(asked, (std::vector<std::int64_t>{30'000, 90'000, 30'000}));
    // Zero, a missing number and a word are all refused by the step with the same text, after a
    // parse that accepts them.
    for (const char* refused : {"patience 0\n", "patience\n", "patience soon\n"}) {
        std::string error;
        auto steps = dm::ParseScript(refused, error);
        ASSERT_TRUE(steps) << error;
        EXPECT_EQ(dm::ScriptRun(std::move(*steps)).Wait(), "line 1: patience takes milliseconds");
    }
}

// The words of the keyboard's and the dialogs' steps: what each names, or why it names nothing.
TEST(DesktopScript, AChordAndAnAnswerAreReadFromTheirWords) {
    // A key of 0 means that the chord holds modifiers alone. For letters and digits the key's code
    // is the capital's or the digit's own character, hence 'R' and '7' in the table.
    const struct {
        const char* why;
        const char* keys;
        std::vector<win::UINT> modifiers;
        win::UINT key;
        const char* error;  // "" when the words name a chord
    } chords[] = {
        {"modifiers in the order pressed, then a letter",
         "Ctrl+Alt+R",
         {VK_CONTROL, VK_MENU},
         'R',
         ""},
        {"names in any letter case; a letter is its capital's key",
         "shift+ctrl+r",
         {VK_SHIFT, VK_CONTROL},
         'R',
         ""},
        {"a digit", "Alt+7", {VK_MENU}, '7', ""},
        {"F1 to F12", "Ctrl+F12", {VK_CONTROL}, VK_F12, ""},
        {"a name the key step takes", "Alt+PageDown", {VK_MENU}, 0x22, ""},
        {"a key alone", "F1", {}, VK_F1, ""},
        {"modifiers alone: the Ctrl key pressed and let go", "Ctrl", {VK_CONTROL}, 0, ""},
        {"no F13", "Ctrl+F13", {}, 0, "a chord takes Ctrl, Alt and Shift, then a letter"},
        {"no F0 written F01", "F01", {}, 0, "a chord takes Ctrl, Alt and Shift, then a letter"},
        {"an empty part", "Ctrl++R", {}, 0, "has an empty one"},
        {"nothing", "", {}, 0, "has an empty one"},
        {"a modifier twice", "Ctrl+Alt+Ctrl", {}, 0, "a chord holds Ctrl once"},
        {"the key before a modifier", "R+Ctrl", {}, 0, "a chord's key (R) comes after"},
        {"two keys", "Ctrl+A+B", {}, 0, "a chord's key (A) comes after"},
        {"a key no chord names", "Ctrl+Space", {}, 0, "not \"Space\""},
    };
    for (const auto& c : chords) {
        const auto chord = dm::ChordNamed(c.keys);
        // An empty error marks a row that must name a chord. For the others a part of the message
        // is enough, so its full wording can change without touching the table.
        if (*c.error) {
            ASSERT_FALSE(chord) << c.why;
            EXPECT_NE(chord.error().find(c.error), std::string::npos)
                << c.why << ": " << chord.error();
        } else {
            ASSERT_TRUE(chord) << c.why << ": " << chord.error();
            EXPECT_EQ(*chord, (dm::Chord{c.modifiers, c.key})) << c.why;
        }
    }

    using Kind = dm::ScriptAnswer::Kind;
    const struct {
        const char* why;
        dm::ScriptArguments words;
        std::optional<dm::ScriptAnswer> answer;  // nullopt: refused
    } answers[] = {
        {"a file for the save dialog",
         {"save", "/tmp/a dir/page.mp3"},
         dm::ScriptAnswer{.kind = Kind::Save, .file = u"/tmp/a dir/page.mp3"}},
        {"a font and its size in points",
         {"font", "Comic Sans MS", "10.5"},
         dm::ScriptAnswer{.kind = Kind::Font, .font = {.name = u"Comic Sans MS", .size = 10.5}}},
        {"a box's button in any letter case",
         {"box", "no"},
         dm::ScriptAnswer{.kind = Kind::Box, .button = kNo}},
        {"every button a box has",
         {"box", "Retry"},
         dm::ScriptAnswer{.kind = Kind::Box, .button = kRetry}},
        {"a button no box has", {"box", "Maybe"}, std::nullopt},
        {"a font without its size", {"font", "Arial"}, std::nullopt},
        {"a size that is no number", {"font", "Arial", "big"}, std::nullopt},
        {"a size of nothing", {"font", "Arial", "0"}, std::nullopt},
        {"a save without a file", {"save"}, std::nullopt},
        {"a kind of dialog the steps do not answer", {"print", "x"}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : answers) {
        const auto answer = dm::ScriptAnswerNamed(c.words);
        // This has to be an ASSERT: the comparison below reads both optionals, and it may do so
        // only if they hold a value together or are empty together.
        ASSERT_EQ(answer.has_value(), c.answer.has_value()) << c.why;
        if (answer) {
            EXPECT_EQ(*answer, *c.answer) << c.why;
        }
    }
}

// A chord is held as a user holds it: a program that polls the keyboard on a timer sees it, a
// hot key goes to its holder and the rest to the focus of the window in front.
TEST(DesktopScript, AChordReachesAPollingTimerAHotKeysHolderAndTheFocus) {
    dm::Program notes(u"notes.exe");
    const win::HWND frame = NotesWithTrayIcon(notes);
    // The timer's callback counts on the program's thread while the test reads the number on its
    // own, so the counter is atomic.
    std::atomic<int> ctrlSeen{0};
    notes.Run([&] {
        win::SetTimer(frame, 3, 1, [&](win::HWND, win::UINT_PTR, std::uint32_t) {
            // GetKeyState sets the high bit of its 16-bit result while a key is down, which makes
            // the value negative.
            if (desktop::GetKeyState(VK_CONTROL) < 0) ++ctrlSeen;
        });
        ASSERT_TRUE(win::RegisterHotKey(frame, 5, win::MOD_CONTROL | win::MOD_ALT, 'R'));
    });
    // Keys that are no hot key go to the focus of the window in front, so the frame must be in
    // front before Shift+F5 is pressed. Ctrl+Alt+R goes to the window that registered it.
    win::model::ActivateWindow(frame);
    std::string error;
    auto steps = dm::ParseScript("chord Ctrl\nchord Ctrl+Alt+R\nchord Shift+F5\n", error);
    ASSERT_TRUE(steps) << error;
    EXPECT_EQ(dm::ScriptRun(std::move(*steps)).Wait(), "");
    // The timer is stopped on the thread that owns it. Its callback refers to `ctrlSeen`, which is
    // destroyed before `notes`, so it must not be left running to the end of the test.
    notes.Run([&] { win::KillTimer(frame, 3); });
    EXPECT_GT(ctrlSeen, 0) << "the timer ran while Ctrl was held";
    int hotKeys = 0, f5 = 0, shiftF5 = 0;
    for (const auto& m : notes.Received(frame)) {
        // WM_HOTKEY carries the id in wParam, and in lParam the modifiers in the low word and the
        // key in the high one. Each comparison adds 0 or 1, so the sums are the numbers of
        // matching messages.
        hotKeys += m.message == win::WM_HOTKEY && m.wParam == 5 &&
                   m.lParam == win::MakeLParam(win::MOD_CONTROL | win::MOD_ALT, 'R');
        f5 += m.message == WM_KEYDOWN && m.wParam == VK_F1 + 4;
        // This counts presses of Shift itself. Of the three chords just the last holds Shift, so
        // one press is expected.
        shiftF5 += m.message == WM_KEYDOWN && m.wParam == VK_SHIFT;
    }
    EXPECT_EQ(hotKeys, 1) << "the hot key's holder took Ctrl+Alt+R";
    EXPECT_EQ(f5, 1) << "F5 went to the window in front";
    EXPECT_EQ(shiftF5, 1) << "with Shift down before it";
    for (const win::UINT key : {VK_CONTROL, VK_MENU, VK_SHIFT, win::UINT('R'), VK_F1 + 4})
        EXPECT_EQ(desktop::GetAsyncKeyState(key), 0) << "every key is up again: " << key;
    notes.Run([&] { win::UnregisterHotKey(frame, 5); });
    dm::ResetKeyboard();
}

// Answers are taken by the dialogs of their kind in the order queued; those no dialog took are
// told with their lines.
TEST(DesktopScript, AnswersGoToTheirDialogsAndThoseNotTakenAreTold) {
    dm::ResetMessageBoxes();
    dm::ResetCommonDialogs();
    std::string error;
    auto steps = dm::ParseScript(
        "answer box No\nanswer font Arial 12\n# the save dialog never comes\nanswer save "
        "\"/tmp/a b.mp3\"\nanswer box Cancel\n",
        error);
    ASSERT_TRUE(steps) << error;
    // An answer step queues its answer and does not wait for a dialog, so the run ends well before
    // the first dialog is shown.
    EXPECT_EQ(dm::ScriptRun(std::move(*steps)).Wait(), "");
    // Two box answers are queued, No and then Cancel. The first box takes the older one and leaves
    // Cancel for the next, whatever font and save answers were queued in between.
    EXPECT_EQ(MessageBox(0, u"Reset?", u"Vocaline", kYesNo), kNo);
    EXPECT_EQ(ShowFontDialog({}), (FontChoice{.name = u"Arial", .size = 12}));
    // Asking for the report does not use the answers up: the Cancel and the file it lists are
    // still taken by the two dialogs that follow.
    EXPECT_EQ(dm::UnusedScriptAnswers(),
              "line 4: answer save /tmp/a b.mp3 was not taken: no save dialog asked for it\n"
              "line 5: answer box Cancel was not taken: no message box asked for it");
    EXPECT_EQ(MessageBox(0, u"Sure?", u"Vocaline", kOkCancel), kCancel);
    ASSERT_TRUE(ShowSaveFileDialog({}));
    EXPECT_EQ(dm::UnusedScriptAnswers(), "") << "every answer taken";
    dm::ResetMessageBoxes();
    dm::ResetCommonDialogs();
}

TEST(DesktopScript, TheEnvironmentNamesTheFile) {
    std::string error;
    // Without the variable no script is wanted. That gives the same null as a failure, so a caller
    // tells the two apart by whether `error` is empty.
    unsetenv(dm::kDesktopScriptVariable);
    EXPECT_EQ(dm::StartScriptFromEnvironment(error), nullptr);
    EXPECT_EQ(error, "");

    const auto path = std::filesystem::temp_directory_path() /
                      ("desktop_script_" + std::to_string(getpid()) + ".txt");
    // The variable now names a file that has not been written yet, which is an error, unlike a
    // variable that is not set.
    setenv(dm::kDesktopScriptVariable, path.c_str(), 1);
    EXPECT_EQ(dm::StartScriptFromEnvironment(error), nullptr);
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;

    // The temporary stream closes the file at the end of the statement, so the whole text is on
    // disk before the script is read. The good first line does not help: the bad second one keeps
    // the script from starting.
    std::ofstream(path) << "wait 0\nfly\n";
    error.clear();
    EXPECT_EQ(dm::StartScriptFromEnvironment(error), nullptr);
    EXPECT_NE(error.find("line 2: unknown verb \"fly\""), std::string::npos) << error;

    std::ofstream(path) << "wait 0\n";
    error.clear();
    const auto run = dm::StartScriptFromEnvironment(error);
    ASSERT_NE(run, nullptr) << error;
    EXPECT_EQ(run->Wait(), "");
    // The environment belongs to the whole process, so the variable is taken back lest a later
    // test start from a file that is about to be removed.
    unsetenv(dm::kDesktopScriptVariable);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace vl::desktop::testing
