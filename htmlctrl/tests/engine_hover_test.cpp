// Hover tracking as a host drives it: the pointer's path on the model desktop, one `hover` step
// per tick of the host's timer (the virtual clock stands still: steps count, not time), and
// after each step what the host does when a unit has settled (reset the focus-changed flag,
// start reading from the point, highlight it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "htmlctrl/desktop/qlEngine.h"
#include "htmlctrl/tests/engine_kit.h"
#include "platform/html/element.h"
#include "platform/oleacc/model.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace vl::htmlctrl::testing {
namespace {

namespace acc = oleacc::model;

constexpr const char* kHoverPage =
    "<p>First sentence here. Second one follows.</p>"
    "<p vocaline=ignore>Ignored words here.</p>"
    "<p>A field <input value=typed> inside.</p>"
    "<p><select id=combo><option>one<option selected>two</select>"
    " <select id=blank><option selected></option></select>"
    " <select id=list size=3><option>red<option>green<option>blue</select>"
    " <select id=list2 size=3><option>red<option>green<option>blue</select></p>";

class EngineHover : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Settle on the third step in a unit.
        auto settings = Settings();
        const std::string_view from = "[hover]\r\ntime=1";
        settings.replace(settings.find(from), from.size(), "[hover]\r\ntime=3");
        LoadIni(settings);
        page = Show(kHoverPage);
        ASSERT_TRUE(win::model::ActivateWindow(browser.windows().frame));
        engine.setPrefs(&prefs);
    }
    void TearDown() override {
        acc::ResetAccessibles();
        EngineTest::TearDown();
    }
    win::POINT OnText(std::string_view text, long dx = 2) const {
        const auto line = html::testing::Rects(*page.find(text)).at(0);
        const auto origin = win::GetWindowRect(window());
        return {int(origin.left + line[0] + dx), int(origin.top + (line[1] + line[3]) / 2)};
    }
    static win::POINT Inside(win::HWND window, long dy = 3) {
        const auto r = win::GetWindowRect(window);
        return {int(r.left + 3), int(r.top + dy)};
    }

    // One tick: the step's result and whether a unit settled; a settle is taken up as a host
    // does (the flag reset, a session, reading started from the point and highlighted) when
    // `read`.
    struct Step {
        const char* name;
        win::POINT at;
        bool result;
        bool settles;
        bool read = false;
    };
    void Run(const std::vector<Step>& steps) {
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            EXPECT_EQ(engine.hover(step.at.x, step.at.y), step.result);
            EXPECT_EQ(engine.hasFocusChanged(), step.settles);
            if (!engine.hasFocusChanged()) continue;
            engine.resetFocusChanged();
            if (!step.read) continue;
            ASSERT_TRUE(engine.startSession());
            ASSERT_TRUE(engine.initFromPoint(step.at.x, step.at.y));
            std::u16string speech;
            engine.getCurrentLacedText(speech);
            ASSERT_TRUE(engine.highlightcurrentrange());
        }
    }
    std::string Current() {
        std::u16string text;
        engine.getCurrentText(text);
        return U8(text);
    }

    Page page{""};
    OpenEngine engine;
};

TEST_F(EngineHover, TextSettlesOnceAndLeavingItStopsSpeech) {
    const win::POINT first = OnText("First");
    const auto near = [&](long dx) { return OnText("First", 2 + dx); };
    Run({
        {"an ignored element, nothing highlighted yet", OnText("Ignored"), true, false},
        {"entering a sentence", first, true, false},
        {"moving inside it", near(1), true, false},
        {"second step", near(2), true, false},
        {"third step settles", near(3), true, true, true},
        {"still pointer after a settle", near(3), false, false},
        {"a sentence with a form field is not taken", OnText("field"), false, false},
    });
    EXPECT_EQ(Current(), "First sentence here. ");
    EXPECT_FALSE(engine.stopSpeechNow());
    EXPECT_TRUE(engine.canUnhighlight());

    // An ignored element gets no feedback while another unit is highlighted, and entering
    // another sentence ends the reading.
    Run({{"ignored while reading", OnText("Ignored"), false, false}});
    EXPECT_TRUE(engine.canUnhighlight());
    Run({{"another sentence", OnText("Second"), true, false}});
    EXPECT_TRUE(engine.stopSpeechNow());
    EXPECT_FALSE(engine.canUnhighlight());
    EXPECT_FALSE(engine.canSpeechHighlight());
}

TEST_F(EngineHover, FormWindowsSettleOncePerText) {
    Run({{"the page first", OnText("First"), true, false}});
    const win::HWND combo = browser.showFormWindow(*page.byId("combo"));
    const win::HWND blank = browser.showFormWindow(*page.byId("blank"));
    const win::HWND list = browser.showFormWindow(*page.byId("list"));
    const win::HWND list2 = browser.showFormWindow(*page.byId("list2"));
    Run({
        {"a combo box", Inside(combo), true, true},
        {"the same combo text again", Inside(combo, 4), true, false},
        {"a blank combo box", Inside(blank), true, false},
        {"a list box row", Inside(list, 20), true, true},
        {"the same row in another list box", Inside(list2, 20), true, true},
    });
    EXPECT_EQ(engine.getTextType(), TXTCODE_LISTTEXT);
    EXPECT_EQ(Current(), "green");

    // An open drop-down: each row straight down the list is read.
    Run({{"the combo box again", Inside(combo), true, true}});
    const win::HWND drop = browser.openDropDown(*page.byId("combo"));
    const auto rows = win::GetWindowRect(drop);
    const long rowHeight = (rows.bottom - rows.top) / 2;
    Run({
        {"first row", Inside(drop), true, true},
        {"the row below", Inside(drop, 3 + rowHeight), true, true},
    });
    EXPECT_EQ(engine.getTextType(), TXTCODE_DROPDOWNTEXT);
    EXPECT_EQ(Current(), "two");
    // While a drop-down row is the unit, a move straight down onto the page settles too.
    const int x = int(rows.left + 3), y = int(rows.bottom + 10);
    Run({
        {"straight down onto the page", {x, y}, true, true},
        {"further down", {x, y + 10}, true, true},
    });
}

TEST_F(EngineHover, FlashSettlesOnce) {
    desktop::model::Program other{u"other.exe"};
    const win::HWND flash = other.CreateWindow({.className = u"MacromediaFlashPlayerActiveX",
                                                .style = win::WS_VISIBLE,
                                                .rect = {1000, 700, 1200, 800}});
    acc::AccessibleSpec spec;
    spec.role = LONG(oleacc::ROLE_SYSTEM_CLIENT);
    spec.name = u"Play movie";
    spec.rect = win::GetWindowRect(flash);
    acc::RegisterAccessible(flash, std::move(spec));
    Run({
        {"a Flash object", {1010, 710}, true, true},
        {"the same object", {1020, 720}, true, false},
    });
    EXPECT_EQ(Current(), "Play movie");
}

TEST_F(EngineHover, ContinuousReadingSettlesInTheUnitRead) {
    engine.setContRead(true);
    const win::POINT first = OnText("First");
    const auto near = [&](long dx) { return OnText("First", 2 + dx); };
    Run({
        {"entering a sentence", first, true, false},
        {"moving inside it", near(1), true, false},
        {"second step", near(2), true, false},
        {"third step settles", near(3), true, true, true},
        {"a still pointer where it settled", near(3), false, false},
        {"moving inside the unit being read", near(5), false, false},
    });
    EXPECT_FALSE(engine.stopSpeechNow());
    EXPECT_TRUE(engine.canUnhighlight());

    // Reading on: the next sentence is read while the pointer rests on the first.
    EXPECT_TRUE(engine.fastForward());
    EXPECT_EQ(Current(), "Second one follows.");
    std::u16string speech;
    engine.getCurrentLacedText(speech);
    ASSERT_TRUE(engine.highlightcurrentrange());
    Run({{"the pointer leaves for another paragraph", OnText("Ignored"), false, false}});
    Run({{"and enters a sentence", OnText("field"), false, false}});
    EXPECT_FALSE(engine.stopSpeechNow()) << "a sentence holding a field is not taken";
    // The unit being read gets no hover feedback over its highlight, and reading goes on.
    Run({{"the sentence being read", OnText("Second"), false, false}});
    EXPECT_FALSE(engine.stopSpeechNow());
    EXPECT_TRUE(engine.canUnhighlight());
    Run({{"another sentence ends the reading", OnText("First", 30), true, false}});
    EXPECT_TRUE(engine.stopSpeechNow());
    EXPECT_FALSE(engine.canUnhighlight());
}

TEST_F(EngineHover, BusyOrBackgroundBrowsersAreNotHovered) {
    const win::POINT first = OnText("First");
    browser.setBusy(true);
    Run({{"busy", first, false, false}});
    browser.setBusy(false);

    desktop::model::Program other{u"other.exe"};
    const win::HWND front = other.CreateWindow(
        {.className = u"Other", .style = win::WS_VISIBLE, .rect = {1000, 0, 1200, 200}});
    ASSERT_TRUE(win::model::ActivateWindow(front));
    Run({{"background", first, false, false}});
    EXPECT_TRUE(traced.has("qlEngine::isForegroundWindow - background window, FALSE"));
    engine.setAllowBackgroundHover(true);
    Run({{"background allowed", first, true, false}});
}

}  // namespace
}  // namespace vl::htmlctrl::testing
