// The test rig on a model page: its start settings reach the control, and a unit started over a
// paragraph shows its text code and speech text and is highlighted word by word.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "interfaces/HtmlctrlIE.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/desktop/program.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/collection.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/html/rect.h"
#include "platform/testing/child_process.h"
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

class CtrlTestForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(com::RegisterServer(VLHTMLCTRL_MODULE), S_OK);
        const auto program = win::Machine::InstalledProgramFolder();
        setenv("VOCALINE_PROGRAM_FOLDER", program.c_str(), 1);
        std::filesystem::copy_file(std::filesystem::path(VOCALINE_SOURCE_DATA_DIR) / "html.ini",
                                   program / "html.ini",
                                   std::filesystem::copy_options::overwrite_existing);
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
    win::ScopedVirtualClock clock{1'000'000, win::VirtualTime::AutoAdvance};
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
}

// A browser helper in a second process: once the word loop starts it sends the control's message
// window the record of a navigation in the browser being read, which halts the reading.
class CtrlTestHalt : public CtrlTestForm {
protected:
    void SetUp() override {
        const auto browserWindow = std::uint32_t(browser.documentWindow());
        // Forked before the control makes its message window, so that the child knows it only
        // as another process's window.
        helper.emplace([this, browserWindow] {
            if (loopStarted.WaitFor() != 1) return 2;
            const win::HWND target =
                win::FindWindow(u"VL4WebMessageWindow", u"VL4WebMessageWindow");
            if (!target) return 3;
            std::vector<std::byte> record(2064);  // type, 1024 address units, window, 8 spare
            const std::int32_t beforeNavigation = 1;
            const std::u16string_view address = u"http://next.test/";
            std::memcpy(&record[0], &beforeNavigation, 4);
            std::memcpy(&record[4], address.data(), address.size() * 2);
            std::memcpy(&record[2052], &browserWindow, 4);
            const win::COPYDATASTRUCT data{0, std::uint32_t(record.size()), record.data()};
            // Without a time-out, as the helper sends it: a time-out would run on the
            // receiver's virtual clock, which moves on by itself once the halt has arrived.
            win::SendMessage(target, win::WM_COPYDATA, 0, reinterpret_cast<win::LPARAM>(&data));
            return 0;
        });
        CtrlTestForm::SetUp();
    }

    vl::testing::PipeSignal loopStarted;
    std::optional<vl::testing::ChildProcess> helper;
};

TEST_F(CtrlTestHalt, AHaltFromTheBrowserHelperStopsTheWordLoop) {
    const auto page = browser.navigate(u"http://rig.test/", "<p>Three words here.</p>");
    ASSERT_TRUE(win::model::ActivateWindow(browser.windows().frame));
    const win::POINT at = Paragraph(*page);
    ASSERT_TRUE(form->html->Call(ie::startFromPoint, {LONG(at.x), LONG(at.y)}).ToBool());
    // The clock stands still until the halt has arrived, so the loop waits in its first pause
    // (after the first word) for the record; from the halt on it runs by itself.
    win::ScopedVirtualClock clock{1'000'000, win::VirtualTime::Manual};
    form->print = [&](const std::string& line) {
        lines.push_back(line);
        if (line.find("<bookmark") != std::string::npos) loopStarted.Notify();
        if (line == "poo: **HALTSPEECH**") clock->SetAutoAdvance(true);
    };
    const auto before = win::Now();
    form->ShowCurrentUnit();
    EXPECT_EQ(helper->Wait(), 0);
    EXPECT_TRUE(Printed("poo: **HALTSPEECH**"));
    EXPECT_TRUE(Printed("txtnav: Nav start: http://next.test/"));
    EXPECT_EQ(win::Now() - before, win::Millis(1000))
        << "the halt's own pause and no pause after a further word";
}

}  // namespace
}  // namespace vl::ctrltest
