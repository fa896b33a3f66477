/*
 * Implements the shared steps of the engine tests: making an element the engine's current unit,
 * preparing settings, loading a page, and reading markup and selection back as text. readElement
 * fills the engine's unit description first and derives the word ranges from it, so both describe
 * the same text.
 */
#include "htmlctrl/tests/engine_kit.h"

#include "htmlctrl/string_functions.h"
#include "platform/html/document.h"

namespace vl::htmlctrl::testing {

void OpenEngine::readElement(const ElementPtr& element, win::HWND window, long code) {
    qlHtmlInfoClass unit;
    EXPECT_TRUE(unit.buildFromElement(element));
    unit.setHwnd(window);
    unit.setRangeOnly(true);
    unit.setTextCode(code);
    m_speakInfo.clone(unit);
    RangePtr range;
    // The range is taken from the engine's own copy, not from the local `unit`, which is gone when
    // this method returns.
    m_speakInfo.getRange(range);
    EXPECT_TRUE(m_ranger.buildFromRange(range));
    std::u16string speech;  // the host takes the speech text before it speaks
    getCurrentLacedText(speech);
}

void EngineTest::SetUp() {
    ControlTest::SetUp();
    LoadIni(Settings());
}

std::string EngineTest::Settings(bool forms) {
    auto text = ShippedText("html.ini");
    const auto replace = [&](std::string_view from, std::string_view to) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // Only the first occurrence is changed. The guard is needed because replacing at npos
        // would throw; a missing key is reported as a test failure instead.
        if (at != std::string::npos) text.replace(at, from.size(), to);
    };
    if (!forms) replace("forms=yes", "forms=no");
    replace("[mathtags]\r\n", "[mathtags]\r\n<mi\r\n");
    return text;
}

Page EngineTest::Show(std::string_view html) {
    return Page(browser.navigate(u"http://engine.test/", html));
}

std::string EngineTest::Markup(const Page& page) {
    return U8(*page.doc->body()->outerHTML());
}

std::string EngineTest::SelectionText(const Page& page) {
    const auto selection = page.doc->selection();
    const auto created = selection ? selection->createRange() : nullptr;
    const auto range = created ? created->asTextRange() : nullptr;
    const auto text = range ? range->text() : std::nullopt;
    return text ? U8(*text) : "<none>";
}

void EngineTest::ExpectSelectedWord(const qlEngine& engine, const Page& page, long n) {
    std::u16string word;
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(engine.getOrigTextArrayEntry(n, word));
    if (word.empty()) return;  // the word before it covers it
    // Blanks are trimmed on both sides because a selected word can include the blank after it, as
    // in "First ".
    EXPECT_EQ(U8(trimBlanks(U16(SelectionText(page)))), U8(trimBlanks(word))) << "word " << n;
}

}  // namespace vl::htmlctrl::testing
