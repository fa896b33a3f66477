// The test rig on a model page: its start settings reach the control, and a unit started over a
// paragraph shows its text code and speech text and is highlighted word by word.
#include <gtest/gtest.h>

#include <filesystem>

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
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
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
    EXPECT_NE(box.find("1:  *link* there  *end link* "), std::string::npos) << box;
}

}  // namespace
}  // namespace vl::ctrltest
