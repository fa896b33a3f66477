// The reading engine's settings, colour properties and queries.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "htmlctrl/desktop/qlEngine.h"
#include "htmlctrl/tests/engine_kit.h"
#include "platform/win/window.h"

namespace vl::htmlctrl::testing {
namespace {

// Adds nothing to the base. Each test makes its own engine, so it begins with the values the
// engine is built with.
class EngineState : public EngineTest {};

TEST_F(EngineState, ColourStringsTakeEffectOnlyWhenTheyParse) {
    qlEngine engine;
    struct Case {
        const char16_t* text;
        bool taken;
        std::uint32_t value;  // the text colour afterwards
    };
    // A taken string has six hexadecimal digits, red first, while the stored value has red in its
    // lowest byte: "AbCdEf" becomes 0xEFCDAB. "00ff00" reads the same both ways, so that row alone
    // would not show the order. A refused row expects the colour of the last row taken.
    const Case cases[] = {
        {u"00ff00", true, 0x00FF00},   {u"0f0", false, 0x00FF00},   {u"00fg00", false, 0x00FF00},
        {u"1234567", false, 0x00FF00}, {u"AbCdEf", true, 0xEFCDAB}, {u"", false, 0xEFCDAB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.text));
        EXPECT_EQ(engine.setFgColor(c.text), c.taken);
        EXPECT_EQ(engine.fgColor(), c.value);
    }
    EXPECT_TRUE(engine.setBgColor(u"000080"));
    EXPECT_EQ(engine.bgColor(), 0x800000u);
    // Colour names are not understood. The value checked next is the one a new engine has, which
    // is red with the red byte lowest.
    EXPECT_FALSE(engine.setHoverColor(u"red"));
    EXPECT_EQ(engine.hoverColor(), 0x0000FFu);
}

TEST_F(EngineState, SettingsFromHtmlIni) {
    struct Case {
        const char* ini;
        long threshold;
        bool colourOnly, hilite;
    };
    // A missing or unreadable "time" gives 1, and each row states all three settings, so a key in
    // one section is also shown not to disturb the others.
    const Case cases[] = {
        {"", 1, false, true},
        {"[hover]\nother=2\n", 1, false, true},  // no "time": still 1, not 0
        {"[hover]\ntime=3\n", 3, false, true},
        {"[hover]\ntime=soon\n", 1, false, true},
        {"[restore]\nColorOnly=Yes\nhilite=no\n", 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        LoadIni(c.ini);
        // Made after the settings are loaded, and anew for each row, so no value is carried over
        // from the row before.
        qlEngine engine;
        engine.setPrefs(&prefs);
        EXPECT_EQ(engine.settleThreshold(), c.threshold);
        EXPECT_EQ(engine.colourOnly(), c.colourOnly);
        EXPECT_EQ(engine.hilite(), c.hilite);
    }
}

TEST_F(EngineState, NothingHoveredOrReadYet) {
    Show("<p>Some words.</p>");
    OpenEngine engine;
    engine.setPrefs(&prefs);
    EXPECT_FALSE(engine.killHover());
    EXPECT_FALSE(engine.startSession());
    EXPECT_FALSE(engine.isWindowToHalt(window()));
    EXPECT_TRUE(traced.has("qlEngine::isWindowToHalt - m_hwCurrent=NULL"));
    EXPECT_FALSE(engine.timerAction());
    // The call fails, but it must still clear the old text.
    std::u16string text = u"old";
    EXPECT_FALSE(engine.getCurrentText(text));
    EXPECT_EQ(U8(text), "");
    EXPECT_FALSE(engine.getCurrentLacedText(text));
    EXPECT_FALSE(engine.ignore());
    EXPECT_FALSE(engine.areWindowsBusy());
    // The busy answer follows the browser even though no unit has been read.
    browser.setBusy(true);
    EXPECT_TRUE(engine.areWindowsBusy());
}

TEST_F(EngineState, TheWindowBeingReadAndItsBrowserHalt) {
    Show("<p>Some words.</p>");
    OpenEngine engine;
    // Set directly, without reading a unit, so the answers below depend on this handle alone.
    engine.m_hwCurrent = window();
    const win::HWND parent = win::GetParent(window());
    struct Case {
        const char* name;
        win::HWND window;
        bool halt;
    };
    std::optional<html::model::Browser> other;
    // A second browser is made and destroyed to get a handle that was once a real window, a
    // different case from a null one.
    other.emplace(ie, u"Other", win::RECT{0, 0, 400, 300});
    const win::HWND gone = other->documentWindow();
    other.reset();
    // Halting reaches from the document window up through its grandparent, but must stop before
    // the desktop, which does not belong to the browser being read.
    const Case cases[] = {
        {"the document window", window(), true},
        {"its parent", parent, true},
        {"its grandparent", win::GetParent(parent), true},
        {"the desktop", win::GetDesktopWindow(), false},
        {"a window that no longer exists", gone, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine.isWindowToHalt(c.window), c.halt);
    }
}

TEST_F(EngineState, TextsOfTheUnitBeingRead) {
    const Page page = Show(
        "<pre id=pre>Line  one</pre><p id=quiet vocaline=\"ignore\">Not me.</p>"
        "<p><textarea id=notes>Typed notes</textarea></p>");
    OpenEngine engine;
    engine.setPrefs(&prefs);
    std::u16string text;
    engine.readElement(page.byId("pre"), window());
    EXPECT_FALSE(engine.ignore());
    ASSERT_TRUE(engine.getCurrentText(text));
    // Preformatted text keeps both blanks between its words.
    EXPECT_EQ(U8(text), "Line  one");
    ASSERT_TRUE(engine.getCurrentLacedText(text));
    // Both arrays have one entry per unit of the text, so one index serves for what is spoken and
    // for what stands on the page.
    EXPECT_EQ(engine.getSpeechTextArraySize(), engine.getOrigTextArraySize());

    engine.readElement(page.byId("quiet"), window());
    EXPECT_TRUE(engine.ignore());

    // A form field read by stepping (not under the pointer) gives its current value.
    engine.readElement(page.byId("notes"), window(), TXTCODE_FORMFIELD);
    // The stored text is made different from the field's "Typed notes" so that the answer shows
    // its source: the field's live value here, the stored text once the unit is marked as read
    // from a point.
    engine.m_speakInfo.setText(u"old notes");
    ASSERT_TRUE(engine.getCurrentText(text));
    EXPECT_EQ(U8(text), "Typed notes");
    engine.m_speakInfo.setFromPoint(true);
    ASSERT_TRUE(engine.getCurrentText(text));
    EXPECT_EQ(U8(text), "old notes");
}

}  // namespace
}  // namespace vl::htmlctrl::testing
