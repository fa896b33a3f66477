// Colour highlighting and its undoing: the page's markup, the element's inline colours, the
// FONT colours and the browser's selection activity button are all given back, on every path.
#include <gtest/gtest.h>

#include <string>

#include "htmlctrl/desktop/qlStoreClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/tests/kit.h"
#include "platform/desktop/program.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/element.h"
#include "platform/html/element_kinds.h"
#include "platform/html/script_host.h"
#include "platform/win/registry.h"

namespace vl::htmlctrl::testing {
namespace {

// Runs the store, colour, restore cycle on a modelled browser page and on a page inside its frame,
// checking that restoring undoes everything colouring changed. A unit is built from an element,
// qlStoreClass stores it, qlHtmlOpsClass colours it, and restore must then bring back identical
// markup, no background colour and a cleared registry value. Storing has to come first, because
// restore works from what was stored. The fixture's browser, preferences and registry key are
// shared by the steps of a test, so each step leaves them ready for the next.
constexpr const char* kColourPage =
    "<p id=para style='color: blue'>Plain words <font color=red>red <font color=green>green"
    "</font></font> and more words here.</p>"
    "<p id=blocked>Words <b>bold</b> here.</p><iframe src=framed.html></iframe>";
const html::model::Site kColourSite = {{u"framed.html", "<p id=inner>Framed words to colour.</p>"}};

// The tests create, read and delete this key under HKEY_CURRENT_USER.
constexpr std::u16string_view kServicesKey = u"Software\\Microsoft\\Internet Explorer\\Services";

// An empty result means the value could not be read, which lets a caller tell an absent value from
// a stored 0.
std::optional<std::uint32_t> ButtonValue() {
    return win::registry::ReadDword(win::registry::HKEY_CURRENT_USER, kServicesKey,
                                    u"SelectionActivityButtonDisable");
}

class ColourHighlighting : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        LoadIni("[preventrangehighlight]\n<b>\n");
        // The browser's key, as its installation leaves it.
        ASSERT_TRUE(win::registry::Key::Create(win::registry::HKEY_CURRENT_USER, kServicesKey));
        ops.setPrefs(&prefs);
        colours.setPrefs(&prefs);
        // Navigation has to come before the frame lookup, since the IFRAME and its own document
        // exist only once the page is loaded.
        top = Page(browser.navigate(u"http://colour.test/", kColourPage, kColourSite));
        frame = Page(top.doc->all()->tags(u"IFRAME")->item(0)->asFrame()->browser()->Document());
    }
    static std::string Markup(const Page& page) { return U8(*page.doc->body()->outerHTML()); }
    // The background colour every character of the element has, "" when none.
    static std::string BackColor(const Page& page, std::string_view id) {
        auto range = page.all();
        range->moveToElementText(*page.byId(id));
        return U8(range->queryCommandValue(u"BackColor"));
    }
    qlHtmlInfoClass UnitOf(const Page& page, std::string_view id) {
        qlHtmlInfoClass unit;
        // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function
        // returning void.
        EXPECT_TRUE(unit.buildFromElement(page.byId(id)));
        // A framed unit gets the window of the top browser's document too, not one of the frame's
        // own.
        unit.setHwnd(browser.documentWindow());
        return unit;
    }

    // Declared before the browser, which is constructed from it; members are initialised in
    // declaration order.
    desktop::model::Program ie{u"iexplore.exe"};
    html::model::Browser browser{ie, u"Colours", {0, 0, 800, 600}};
    // Both pages start as throwaway markup and are replaced in SetUp after navigation.
    Page top{"<p></p>"};
    Page frame{"<p></p>"};
    qlHtmlOpsClass ops;
    qlStoreClass colours;
};

TEST_F(ColourHighlighting, ColourThenRestoreGivesThePageBackOnEveryPath) {
    struct Case {
        const char* name;
        bool framed;
        const char* id;
        html::ScriptSupport scripts;
        bool coloured;  // hiliteRange colours the range
    };
    // The "blocked" paragraph holds a <b>, which SetUp lists under [preventrangehighlight], so
    // colouring is refused there, yet store and restore must still leave the page as it was.
    const Case cases[] = {
        {"through the page's script", false, "para", html::ScriptSupport::Normal, true},
        {"page without a script engine", false, "para", html::ScriptSupport::NoScriptEngine, true},
        {"page whose scripts fail", false, "para", html::ScriptSupport::ExecScriptFails, true},
        {"range holding a prevented tag", false, "blocked", html::ScriptSupport::Normal, false},
        {"unit inside a frame", true, "inner", html::ScriptSupport::Normal, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Page& page = c.framed ? frame : top;
        // Taken before store, so a change made by storing itself would show as well. For unframed
        // cases both strings describe the same page.
        const std::string topBefore = Markup(top), pageBefore = Markup(page);
        page.doc->setScriptSupport(c.scripts);
        auto unit = UnitOf(page, c.id);
        ASSERT_TRUE(colours.store(unit));
        EXPECT_EQ(ops.hiliteRange(unit), c.coloured);
        if (c.coloured) {
            EXPECT_EQ(BackColor(page, c.id), "ffff00");
            EXPECT_EQ(ButtonValue(), 1u);
        }
        // Colouring never reaches another page.
        if (c.framed) {
            EXPECT_EQ(Markup(top), topBefore);
        }
        colours.restore(false);
        EXPECT_FALSE(colours.isStored());
        EXPECT_EQ(Markup(page), pageBefore);
        EXPECT_EQ(Markup(top), topBefore);
        EXPECT_EQ(BackColor(page, c.id), "");
        // After a restore the value may be either absent or 0; both count as given back.
        EXPECT_EQ(ButtonValue().value_or(0), 0u);
        // The pages outlive the loop pass, so the script setting is put back for the next case.
        page.doc->setScriptSupport(html::ScriptSupport::Normal);
    }
}

TEST_F(ColourHighlighting, WithoutTheBrowsersKeyColouringWritesNoRegistryValue) {
    ASSERT_EQ(win::registry::DeleteKey(win::registry::HKEY_CURRENT_USER, kServicesKey),
              ERROR_SUCCESS);
    auto unit = UnitOf(top, "para");
    ASSERT_TRUE(colours.store(unit));
    EXPECT_TRUE(ops.hiliteRange(unit));
    EXPECT_EQ(BackColor(top, "para"), "ffff00");
    colours.restore(false);
    EXPECT_EQ(BackColor(top, "para"), "");
    // SetUp made the key and this test deleted it, so finding it here would mean that storing,
    // colouring or restoring had created it.
    EXPECT_FALSE(win::registry::Key::Open(win::registry::HKEY_CURRENT_USER, kServicesKey))
        << "the key is the browser's to make";
}

TEST_F(ColourHighlighting, NestedFontColoursAreStoredAndRestored) {
    auto unit = UnitOf(top, "para");
    ASSERT_TRUE(colours.store(unit));
    EXPECT_EQ(colours.storedFontCount(), 2u);
    // In document order item 0 is the outer red FONT and item 1 the green one nested in it.
    auto fonts = top.doc->all()->tags(u"FONT");
    // The colours are overwritten directly, without hiliteRange, so only the stored values can
    // bring them back. One is replaced and one emptied, to cover both kinds of change.
    fonts->item(0)->asFont()->setColor(u"#000000");
    fonts->item(1)->asFont()->setColor(u"");
    colours.restore(false);
    EXPECT_EQ(U8(*fonts->item(0)->asFont()->color()), "red");
    EXPECT_EQ(U8(*fonts->item(1)->asFont()->color()), "green");
}

}  // namespace
}  // namespace vl::htmlctrl::testing
