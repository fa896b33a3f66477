// The test rig on a model page: its start settings reach the control, a unit started over a
// paragraph shows its text code and speech text and is highlighted word by word, a halt stops
// the word loop, and the script's quit ends the rig wherever it arrives; and the rig as a process
// driven by a script.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <utility>

#include "interfaces/HtmlctrlIE.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program.h"
#include "platform/gdi/picture.h"
#include "platform/html/browser/document_from_window.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/collection.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/html/rect.h"
#include "platform/testing/program_process.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"
#include "tools/CtrlTest/Form1.h"

namespace vl::ctrltest {
namespace {

namespace ie = HtmlctrlIE;

// The machine as the rig finds it: the control registered, the shipped html.ini in the program
// folder.
void InstallTheControl() {
    ASSERT_EQ(com::RegisterServer(VLHTMLCTRL_MODULE), S_OK);
    const auto program = win::Machine::InstalledProgramFolder();
    setenv("VOCALINE_PROGRAM_FOLDER", program.c_str(), 1);
    std::filesystem::copy_file(std::filesystem::path(VOCALINE_SOURCE_DATA_DIR) / "html.ini",
                               program / "html.ini",
                               std::filesystem::copy_options::overwrite_existing);
}

class CtrlTestForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(InstallTheControl());
        form = forms::New<Form1>();
        form->print = [this](const std::string& line) { lines.push_back(line); };
        form->Load();
    }
    void TearDown() override {
        if (form) form->Unload();
    }
    // Just inside the first line of the page's paragraph n, in screen pixels.
    win::POINT Paragraph(const html::Document& page, long n = 0) const {
        const auto box = page.all()->tags(u"P")->item(n)->getBoundingClientRect();
        const win::RECT window = win::GetWindowRect(browser.documentWindow());
        return {int(window.left + *box->left() + 4), int(window.top + *box->top() + 6)};
    }
    bool Printed(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    com::ScopedApartment apartment{com::ApartmentKind::SingleThreaded};
    // The word loop's pauses pass on the layer's clock.
    desktop::model::Program ie{u"iexplore.exe"};
    html::model::Browser browser{ie, u"Rig", {300, 60, 1100, 700}};
    std::shared_ptr<Form1> form;
    std::vector<std::string> lines;
};

TEST_F(CtrlTestForm, StartSettingsReachTheControl) {
    forms::HostedControl& control = *form->html;
    EXPECT_EQ(control.GetProperty(ie::waitCount).lVal, 1);
    EXPECT_EQ(text::ToUtf8(control.GetProperty(ie::fgColor).ToString()), "0000ff");
    EXPECT_EQ(text::ToUtf8(control.GetProperty(ie::hoverColor).ToString()), "ffff00");
    EXPECT_TRUE(control.GetProperty(ie::hoverShade).ToBool());
    EXPECT_TRUE(control.GetProperty(ie::allowBackgroundHover).ToBool());
    EXPECT_TRUE(control.GetProperty(ie::requireSelectionForBuild).ToBool());
    EXPECT_TRUE(control.GetProperty(ie::hyperlinks).ToBool());
    EXPECT_FALSE(control.GetProperty(ie::doChunk).ToBool());
    EXPECT_EQ(form->slider->Value(), 100);
    EXPECT_EQ(form->chkUn->Value(), 1);
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(CtrlTestForm, PlayShowsTheTextCodeAndTheSpeechTextAndHighlightsEachWord) {
    const auto page = browser.navigate(u"http://rig.test/", "<p>Three words here.</p>");
    ASSERT_TRUE(win::model::ActivateWindow(browser.windows().frame));
    const win::POINT at = Paragraph(*page);
    ASSERT_TRUE(form->html->Call(ie::startFromPoint, {LONG(at.x), LONG(at.y)}).ToBool());
    // The word loop's pauses pass on the layer's clock.
    win::ScopedVirtualClock clock{win::VirtualTime::AutoAdvance};
    const auto before = win::Now();
    form->ShowCurrentUnit();
    EXPECT_TRUE(Printed("gav: Textcode: 1"));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("<bookmark mark='1'/> Three"), std::string::npos) << lines.back();
    EXPECT_GE(win::Now() - before, win::Millis(300)) << "100 ms after each of the three words";
    EXPECT_EQ(page->body()->outerHTML()->find(u"background"), std::u16string::npos)
        << "unhighlighted after the loop";
}

TEST_F(CtrlTestForm, AUnitToIgnoreShowsSoAndTheWordArrayMarksALink) {
    const auto page = browser.navigate(
        u"http://rig.test/",
        "<p>Skip vocaline=\"ignore\" here.</p><p>Go <a href=x.html>there</a> now.</p>");
    ASSERT_TRUE(win::model::ActivateWindow(browser.windows().frame));
    const auto start = [&](long n) {
        const win::POINT at = Paragraph(*page, n);
        return form->html->Call(ie::startFromPoint, {LONG(at.x), LONG(at.y)}).ToBool();
    };
    ASSERT_TRUE(start(0));
    form->ShowCurrentUnit();
    EXPECT_EQ(lines.back(), "gav: Ignore!");

    ASSERT_TRUE(start(1));
    form->html->Call(ie::getSpeechText);
    form->cmdWordArray->Value(true);  // a press
    ASSERT_FALSE(lines.empty());
    const std::string box = lines.back();
    EXPECT_EQ(box.rfind("box: 0: Go", 0), 0u) << box;
    EXPECT_NE(box.find("1:  *link* there"), std::string::npos) << box;
    EXPECT_EQ(box.find("*end link*"), std::string::npos) << "no entry ends a link";
}

// The browser helper reports a navigation in the browser being read while the word loop runs.
// The control's pause blocks the rig's thread, so the record waits until the loop takes it,
// between words: the loop stops after the word it arrived during.
TEST_F(CtrlTestForm, AHaltFromTheBrowserHelperStopsTheWordLoopBetweenWords) {
    const auto page = browser.navigate(u"http://rig.test/", "<p>Three words here.</p>");
    ASSERT_TRUE(win::model::ActivateWindow(browser.windows().frame));
    const win::POINT at = Paragraph(*page);
    ASSERT_TRUE(form->html->Call(ie::startFromPoint, {LONG(at.x), LONG(at.y)}).ToBool());
    win::ScopedVirtualClock clock{win::VirtualTime::AutoAdvance};
    const auto browserWindow = std::uint32_t(browser.documentWindow());
    const auto sendRecord = [browserWindow] {
        const win::HWND target = win::FindWindow(u"VL4WebMessageWindow", u"VL4WebMessageWindow");
        std::vector<std::byte> record(2064);  // type, 1024 address units, window, 8 spare
        const std::int32_t beforeNavigation = 1;
        const std::u16string_view address = u"http://next.test/";
        std::memcpy(&record[0], &beforeNavigation, 4);
        std::memcpy(&record[4], address.data(), address.size() * 2);
        std::memcpy(&record[2052], &browserWindow, 4);
        const win::COPYDATASTRUCT data{0, std::uint32_t(record.size()), record.data()};
        win::SendMessage(target, win::WM_COPYDATA, 0, reinterpret_cast<win::LPARAM>(&data));
    };
    // The helper's record arrives as the word loop starts, sent to the rig's thread.
    form->print = [&](const std::string& line) {
        lines.push_back(line);
        if (line.find("<bookmark") != std::string::npos)
            win::SendToThread(win::CurrentThreadId(), sendRecord);
    };
    const auto before = win::Now();
    form->ShowCurrentUnit();
    EXPECT_TRUE(Printed("poo: **HALTSPEECH**"));
    EXPECT_TRUE(Printed("txtnav: Nav start: http://next.test/"));
    EXPECT_EQ(win::Now() - before, win::Millis(100 + 1000))
        << "the first word's pause, the halt's own, and no pause after a further word";
    EXPECT_EQ(page->body()->outerHTML()->find(u"background"), std::u16string::npos)
        << "the halt took the highlight away";
}

// The script's quit is another thread's call: a handler serves it wherever its thread waits
// (on the browser, between words). The form then stays unloaded, so the rig's loop ends.
TEST_F(CtrlTestForm, AQuitServedInsideATickOrAWordLoopEndsTheRig) {
    const auto page = browser.navigate(u"http://rig.test/", "<p>Three words here.</p>");
    ASSERT_TRUE(win::model::ActivateWindow(browser.windows().frame));
    const win::POINT at = Paragraph(*page);
    desktop::model::MovePointer(at);
    win::ScopedVirtualClock clock{win::VirtualTime::AutoAdvance};
    const auto quitArrives = [this] {
        win::SendToThread(win::CurrentThreadId(), [this] { form->Unload(); });
    };

    form->chkHoverTool->Value(1);
    quitArrives();
    form->hovertimer_Timer();
    EXPECT_FALSE(form->IsLoaded()) << "the tick ended without loading its form again";

    form->Load();
    // The browser answers for its page on a thread of its own: time stands still until it has.
    clock->SetAutoAdvance(false);
    ASSERT_TRUE(form->html->Call(ie::startFromPoint, {LONG(at.x), LONG(at.y)}).ToBool());
    clock->SetAutoAdvance(true);
    quitArrives();
    form->ShowCurrentUnit();
    EXPECT_FALSE(form->IsLoaded()) << "the word loop ended without loading its form again";
}

// The script's quit arrives while the control waits on a slow browser: the browser answers for
// its page only once the rig's thread has served the quit. The form unloads there and lets go of
// the control, whose call is still running; the control lives on to the end of that call, and
// the call's answer reaches the rig.
TEST_F(CtrlTestForm, AQuitServedWhileTheControlWaitsOnTheBrowserLeavesTheCallToEnd) {
    const auto page = browser.navigate(u"http://rig.test/", "<p>Three words here.</p>");
    ASSERT_TRUE(win::model::ActivateWindow(browser.windows().frame));
    const win::POINT at = Paragraph(*page);
    desktop::model::MovePointer(at);
    // Time stands still: the control's wait ends by the browser's answer, never by its bound.
    win::ScopedVirtualClock clock;
    const win::ThreadId rig = win::CurrentThreadId();
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false, served = false;
    win::Subclass slowBrowser(
        browser.documentWindow(), [&](win::HWND hwnd, win::UINT message, win::WPARAM w,
                                      win::LPARAM l, const win::WndProc& next) {
            if (message == win::RegisterWindowMessage(html::kGetObjectMessage)) {
                std::unique_lock lock(mutex);
                if (std::exchange(armed, false)) {
                    win::SendToThread(rig, [&] {
                        form->Unload();
                        std::lock_guard served_lock(mutex);
                        served = true;
                        changed.notify_all();
                    });
                    // Real time: the bound only ends a rig that never serves the quit.
                    changed.wait_for(lock, std::chrono::seconds(60), [&] { return served; });
                }
            }
            return win::CallWindowProc(next, hwnd, message, w, l);
        });
    ASSERT_TRUE(slowBrowser.installed());

    const std::vector<com::Variant> point{LONG(at.x), LONG(at.y)};
    for (const DISPID member : {ie::hover, ie::startFromPoint}) {
        SCOPED_TRACE(member);
        if (!form->IsLoaded()) form->Load();
        {
            std::lock_guard lock(mutex);
            armed = true;
            served = false;
        }
        forms::HostedControl& control = *form->html;
        const com::Variant answer = control.Call(member, point);
        EXPECT_EQ(answer.vt, VT_BOOL);
        std::lock_guard lock(mutex);
        EXPECT_TRUE(served) << "the quit was served inside the call";
        EXPECT_FALSE(form->IsLoaded());
    }
}

// The rig as a user drives it: a process with a script on its standard input.
class CtrlTestProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(InstallTheControl());
        pageFile = win::Machine::Root() / "page.html";
        std::ofstream(pageFile) << kPage;
    }
    // Where the rig's browser window shows the start of the page's first line, as a browser of
    // the same size shows it here.
    static win::POINT FirstLine() {
        desktop::model::Program ie{u"iexplore.exe"};
        html::model::Browser browser{ie, u"Page", {300, 60, 1100, 700}};
        const auto page = browser.navigate(u"http://ctrltest.test/", kPage);
        const auto box = page->all()->tags(u"P")->item(0)->getBoundingClientRect();
        const win::RECT window = win::GetWindowRect(browser.documentWindow());
        return {int(window.left + *box->left() + 4), int(window.top + *box->top() + 6)};
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const auto& line : lines)
            all += line + "\n";
        return all;
    }
    static bool Has(const std::vector<std::string>& lines, std::string_view part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    }

    static constexpr const char* kPage = "<p>Then Mr. Smith walked home. It rained.</p>";
    std::filesystem::path pageFile;
};

TEST_F(CtrlTestProgram, HoverReadsTheSentenceUnderThePointerAndQuitEndsIt) {
    const win::POINT at = FirstLine();
    vl::testing::ProgramProcess rig(CTRLTEST_PROGRAM, {});
    ASSERT_TRUE(rig.WaitForLine("Ready"));
    rig.Send("page " + pageFile.string());
    rig.Send("point " + std::to_string(at.x) + " " + std::to_string(at.y));
    rig.Send("hover on");
    rig.Send("wait 100");
    // The unit settles under the pointer, its text code and speech text are shown, and its
    // words are highlighted one by one.
    ASSERT_TRUE(rig.ReadUntil(
        [](const std::vector<std::string>& lines) {
            return Has(lines, "gav: Textcode: 1") && Has(lines, "<bookmark mark='1'/> Then");
        },
        60'000))
        << "printed: " << Joined(rig.lines());
    const auto speech = *std::find_if(rig.lines().begin(), rig.lines().end(), [](const auto& l) {
        return l.find("<bookmark mark='1'/> Then") != std::string::npos;
    });
    EXPECT_NE(speech.find("Mr. "), std::string::npos) << speech;
    EXPECT_NE(speech.find("home. "), std::string::npos) << "the abbreviation ends no sentence";
    EXPECT_EQ(speech.find("rained"), std::string::npos) << "one sentence";
    EXPECT_EQ(rig.Quit(), 0) << "quit ends the rig, also while it hovers";
}

// The browser's picture shows what the control made of the page: with "Unhighlight" cleared the
// unit read under the pointer keeps its text colour (the rig's 0000ff).
TEST_F(CtrlTestProgram, TheBrowserPictureShowsTheUnitsColours) {
    const win::POINT at = FirstLine();
    const auto picture = win::Machine::Root() / "browser.png";
    vl::testing::ProgramProcess rig(CTRLTEST_PROGRAM, {});
    ASSERT_TRUE(rig.WaitForLine("Ready"));
    rig.Send("page " + pageFile.string());
    ASSERT_TRUE(rig.WaitForLine("page: 304,123 to 1096,676")) << Joined(rig.lines());
    rig.Send("tick chkUn off");
    rig.Send("point " + std::to_string(at.x) + " " + std::to_string(at.y));
    rig.Send("hover on");
    ASSERT_TRUE(rig.ReadUntil(
        [](const std::vector<std::string>& lines) { return Has(lines, "<bookmark mark='1'/>"); },
        60'000))
        << Joined(rig.lines());
    rig.Send("browserpng " + picture.string());
    ASSERT_TRUE(rig.WaitForLine("Saved " + picture.string())) << Joined(rig.lines());
    const auto loaded = gdi::LoadPicture(picture.u16string());
    ASSERT_TRUE(loaded);
    const auto& image = loaded->first();
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue += image.At(x, y) == gdi::Rgba{0, 0, 255, 255};
    EXPECT_GT(blue, 50) << "the unit's text in the control's colour";
    EXPECT_EQ(rig.Quit(), 0);
}

TEST_F(CtrlTestProgram, TheEndOfTheScriptEndsIt) {
    vl::testing::ProgramProcess rig(CTRLTEST_PROGRAM, {});
    ASSERT_TRUE(rig.WaitForLine("Ready"));
    rig.Send("page " + pageFile.string());
    rig.Send("hover on");
    rig.CloseInput();
    EXPECT_EQ(rig.Wait(), 0);
}

}  // namespace
}  // namespace vl::ctrltest
