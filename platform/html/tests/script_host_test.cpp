// The page's script host: the highlight helpers installed by execScript and called through the
// script object; the failure switches.
#include <gtest/gtest.h>

#include "platform/html/script_host.h"
#include "platform/html/tests/page.h"

namespace vl::html::testing {
namespace {

// Drives the page's script host in the order a caller needs: execScript on the window installs a
// helper, getIDsOfNames on the script object turns its name into an id, and Invoke runs it with a
// bookmark for the range to colour. Results are read back from the page as colours. Refusals are
// checked too: other script text or language, calls that don't fit, the support switches, and
// failing steps.
constexpr const char* kScriptPage = "<p>one two three</p>";

// Background comes first, then text colour: a coloured range gives "ffff00/000000", and one with
// neither colour gives just "/".
std::string Colours(const TextRange& r) {
    return U8(r.queryCommandValue(u"BackColor")) + "/" + U8(r.queryCommandValue(u"ForeColor"));
}

// Installs both helpers as the control does.
void InstallHelpers(const Document& doc) {
    // On failure ASSERT_TRUE leaves only this helper, which must return void for it, and the
    // calling test goes on.
    auto window = doc.parentWindow();
    ASSERT_TRUE(window->execScript(kHiliteRangeScript, u"javascript"));
    ASSERT_TRUE(window->execScript(kUnhiliteRangeScript, u"javascript"));
}

TEST(ScriptHost, TheInstalledHelpersColourAndUncolourARange) {
    const Page page(kScriptPage);
    auto script = page.doc->script();
    EXPECT_FALSE(script->getIDsOfNames(u"_qlHiliteRange")) << "nothing before execScript";
    InstallHelpers(*page.doc);
    const auto hilite = script->getIDsOfNames(u"_qlHiliteRange");
    const auto unhilite = script->getIDsOfNames(u"_qlUnhiliteRange");
    ASSERT_TRUE(hilite && unhilite);
    EXPECT_NE(*hilite, *unhilite);

    auto word = page.find("two ");
    const auto bookmark = *word->getBookmark();
    // Arguments last first: bgColor, fgColor, bookmark.
    EXPECT_TRUE(script->Invoke(*hilite, {u"ffff00", u"000000", bookmark}));
    EXPECT_EQ(Colours(*word), "ffff00/000000");
    EXPECT_EQ(Colours(*page.find("one ")), "/");
    // The bookmark was made before the colouring, so it must still lead to the same text
    // afterwards.
    EXPECT_TRUE(script->Invoke(*unhilite, {bookmark}));
    EXPECT_EQ(Colours(*word), "/");
}

TEST(ScriptHost, OnlyTheHelpersOwnTextsRun) {
    const Page page(kScriptPage);
    auto window = page.doc->parentWindow();
    std::u16string almost(kHiliteRangeScript);
    // Drops one of the two blanks before a "var", so the text is one character shorter than the
    // helper's.
    almost.replace(almost.find(u"  var"), 2, u" ");
    const struct {
        const char* rule;
        std::u16string code;
        const char16_t* language;
    } cases[] = {
        {"any other script", u"alert('hi')", u"javascript"},
        {"the helper's text with one blank less", almost, u"javascript"},
        {"the helper in another language", std::u16string(kHiliteRangeScript), u"vbscript"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(window->execScript(c.code, c.language)) << c.rule;
    EXPECT_FALSE(page.doc->script()->getIDsOfNames(u"_qlHiliteRange"));
    EXPECT_TRUE(window->execScript(kHiliteRangeScript, u"JavaScript")) << "the language's case";
}

TEST(ScriptHost, CallsThatDoNotFitTheFunctionFail) {
    const Page page(kScriptPage);
    InstallHelpers(*page.doc);
    auto script = page.doc->script();
    const long hilite = *script->getIDsOfNames(u"_qlHiliteRange");
    const auto bookmark = *page.find("two ")->getBookmark();
    EXPECT_FALSE(script->getIDsOfNames(u"_qlhiliterange")) << "names match exactly";
    EXPECT_FALSE(script->Invoke(hilite, {u"000000", bookmark})) << "one argument missing";
    // One argument is what the uncolouring helper takes, so the id, not the argument count, is
    // under test here.
    EXPECT_FALSE(script->Invoke(99, {bookmark}));
    EXPECT_EQ(Colours(*page.all()), "/");
    // As its script does, a helper given no bookmark of the page colours the whole body.
    EXPECT_TRUE(script->Invoke(hilite, {u"ffff00", u"000000", u"not a bookmark"}));
    EXPECT_EQ(Colours(*page.all()), "ffff00/000000");
}

TEST(ScriptHost, SwitchesForNoScriptEngineAndFailingExecScript) {
    {
        const Page page(kScriptPage);
        // With this switch the script object itself is missing; under ExecScriptFails below it is
        // still handed out and earlier helpers can be found.
        page.doc->setScriptSupport(ScriptSupport::NoScriptEngine);
        EXPECT_FALSE(page.doc->parentWindow()->execScript(kHiliteRangeScript, u"javascript"));
        EXPECT_FALSE(page.doc->script());
    }
    const Page page(kScriptPage);
    // Fetched before the switch is set, yet the later execScript must fail: the switch also
    // reaches windows already handed out.
    auto window = page.doc->parentWindow();
    ASSERT_TRUE(window->execScript(kHiliteRangeScript, u"javascript"));
    page.doc->setScriptSupport(ScriptSupport::ExecScriptFails);
    EXPECT_FALSE(window->execScript(kUnhiliteRangeScript, u"javascript"));
    auto script = page.doc->script();
    EXPECT_TRUE(script->getIDsOfNames(u"_qlHiliteRange")) << "installed before the switch";
    EXPECT_FALSE(script->getIDsOfNames(u"_qlUnhiliteRange"));
}

TEST(ScriptHost, EveryStepOfColouringThroughTheScriptCanFail) {
    const Page page(kScriptPage);
    const auto bookmark = *page.find("two ")->getBookmark();
    // Makes five calls, from parentWindow to Invoke, and folds both kinds of failure, an empty or
    // false result and a thrown Error, into false. Runs share one page, so an earlier run may
    // already have installed the helper.
    const auto colour = [&]() -> bool {
        try {
            auto window = page.doc->parentWindow();
            if (!window || !window->execScript(kHiliteRangeScript, u"javascript")) return false;
            auto script = page.doc->script();
            auto id = script ? script->getIDsOfNames(u"_qlHiliteRange") : std::nullopt;
            return id && script->Invoke(*id, {u"ffff00", u"000000", bookmark});
        } catch (const Error&) {
            return false;
        }
    };
    ExpectEveryStepCanFail(colour, 5);
}

}  // namespace
}  // namespace vl::html::testing
