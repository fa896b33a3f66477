// The unit under a screen point (the point builder and the sentence at a point), through frames
// and under the browser zoom; hover painting into the browser window and its erasing; the hover
// outline and unit identity.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "htmlctrl/desktop/qlRangeFromPointClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/qlMathPlayerClass.h"
#include "htmlctrl/tests/kit.h"
#include "platform/desktop/program.h"
#include "platform/gdi/window_paint.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/equation.h"
#include "platform/win/registry.h"
#include "platform/win/window.h"

namespace vl::htmlctrl::testing {
namespace {

namespace desk = desktop::model;

constexpr const char* kPointPage =
    "<p id=para>First sentence here. Mr. Smith reads the middle sentence now. Last one.</p>"
    "<ul><li>A list item to read.</li></ul>"
    "<p><img id=alt src=a.png alt='A red apple' width=40 height=30>"
    " <img id=noalt src=b.png width=40 height=30>"
    " <img id=mapimg src=m.png usemap='#Nav' width=40 height=30>"
    "<map name=nav><area id=area alt='Go home' href=h.html></map></p>"
    "<p><input id=ignored vocaline=ignore value='secret words'>"
    " <input id=field value='typed words'></p>"
    "<p>Sum: <math id=eq>x + 1</math> is all.</p>"
    "<iframe id=outer src=frame.html width=300 height=150></iframe>";
const html::model::Site kPointSite = {
    {u"frame.html",
     "<p>Text inside the frame.</p><iframe src=inner.html width=250 height=60></iframe>"},
    {u"inner.html", "<p>Deep nested frame text.</p>"},
};

void SetZoom(std::uint32_t factor) {
    ASSERT_EQ(win::registry::WriteDword(win::registry::HKEY_CURRENT_USER,
                                        u"Software\\Microsoft\\Internet Explorer\\Zoom",
                                        u"ZoomFactor", factor),
              ERROR_SUCCESS);
}

double Zoom() {
    const double zoom = qlRangeFromPointClass::getZoomFactor();
    return zoom > 0 ? zoom : 1.0;
}

class PointUnits : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        LoadIni(ShippedText("html.ini"));
        ops.setPrefs(&prefs);
        builder.setPrefs(&prefs);
    }
    void TearDown() override {
        SetZoom(0);
        ControlTest::TearDown();
    }
    void Navigate() { top = Page(browser.navigate(u"http://point.test/", kPointPage, kPointSite)); }
    win::HWND window() const { return browser.documentWindow(); }

    // The page `depth` frames down (the first frame of each) and where its client area lies in
    // the document window, in window pixels.
    Page FramePage(int depth, long& offsetX, long& offsetY) const {
        auto page = top.doc;
        offsetX = offsetY = 0;
        for (int i = 0; i < depth; ++i) {
            auto frame = page->all()->tags(u"IFRAME")->item(0);
            auto box = frame->getBoundingClientRect();
            offsetX += std::lround(*box->left() * Zoom());
            offsetY += std::lround(*box->top() * Zoom());
            page = frame->asFrame()->browser()->Document();
        }
        return Page(page);
    }
    // The screen point `dx` pixels right of the start of `text`, half-way down its line.
    win::POINT OnText(std::string_view text, long dx = 2, int depth = 0) const {
        long ox = 0, oy = 0;
        const Page page = FramePage(depth, ox, oy);
        const auto line = html::testing::Rects(*page.find(text)).at(0);
        const auto origin = win::GetWindowRect(window());
        return {int(origin.left + ox + line[0] + dx),
                int(origin.top + oy + (line[1] + line[3]) / 2)};
    }
    // The screen point at the middle of an element of the top page.
    win::POINT OnElement(std::string_view id) const {
        const auto box = top.byId(id)->getBoundingClientRect();
        const auto origin = win::GetWindowRect(window());
        return {int(origin.left + std::lround((*box->left() + *box->right()) / 2.0 * Zoom())),
                int(origin.top + std::lround((*box->top() + *box->bottom()) / 2.0 * Zoom()))};
    }

    desk::Program ie{u"iexplore.exe"};
    html::model::Browser browser{ie, u"Points", {0, 0, 800, 600}};
    Page top{"<p></p>"};
    qlHtmlOpsClass ops;
    qlRangeFromPointClass builder;
};

TEST_F(PointUnits, ScreenPointsGiveTheUnitToRead) {
    html::model::EquationPlugin plugin({u"math"});
    plugin.answer(u"eq", {u"x plus 1", u"x plus 1", false});
    Navigate();
    struct Case {
        const char* name;
        win::POINT at;
        bool fullBuild;
        bool built;
        long code;
        std::string text;  // the unit's text; for a text range, the sentence read at the point
    };
    const std::string unread = "\xEF\xBF\xBF";  // U+FFFF
    const Case cases[] = {
        {"mid-paragraph", OnText("middle"), false, true, TXTCODE_POINT,
         "Mr. Smith reads the middle sentence now. "},
        {"list item", OnText("list item"), false, true, TXTCODE_POINT, "A list item to read."},
        {"3 px left of a line", OnText("First", -3), false, true, TXTCODE_POINT,
         "First sentence here. "},
        {"image with alt", OnElement("alt"), false, true, TXTCODE_ALTTEXT, "A red apple"},
        {"image without alt", OnElement("noalt"), false, false, TXTCODE_POINT, unread},
        {"input marked to be ignored", OnElement("ignored"), false, false, TXTCODE_POINT, unread},
        {"form text", OnElement("field"), false, true, TXTCODE_FORMFIELD, "typed words"},
        {"equation in hover", OnText("x + 1"), false, true, TXTCODE_EQUATION, "Math equation"},
        {"equation in a full build", OnText("x + 1"), true, true, TXTCODE_EQUATION, "x plus 1"},
        {"frame text", OnText("inside", 2, 1), false, true, TXTCODE_POINT,
         "Text inside the frame."},
        {"nested frame", OnText("nested", 2, 2), false, true, TXTCODE_POINT,
         "Deep nested frame text."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qlHtmlInfoClass unit;
        EXPECT_EQ(builder.build(window(), c.at.x, c.at.y, unit, c.fullBuild), c.built);
        EXPECT_EQ(unit.getTextCode(), c.code);
        if (c.code != TXTCODE_POINT || !c.built) {
            EXPECT_EQ(U8(unit.gettextonlytext()), c.text);
            continue;
        }
        RangePtr sentence;
        ASSERT_TRUE(ops.buildRangeFromPoint(window(), c.at.x, c.at.y, sentence));
        EXPECT_EQ(U8(sentence->text()), c.text);
    }
    EXPECT_TRUE(traced.mentions("qlRangeFromPointClass::build - ignoring input element"));
}

TEST_F(PointUnits, FramesAreLookedUpAtTheirOwnPointAndMarkTheUnit) {
    Navigate();
    long ox = 0, oy = 0;
    FramePage(2, ox, oy);
    const auto at = OnText("nested", 2, 2);
    qlHtmlInfoClass unit;
    ASSERT_TRUE(builder.build(window(), at.x, at.y, unit, false));
    EXPECT_TRUE(unit.isFramed());
    long x = 0, y = 0;
    ASSERT_TRUE(unit.getOffset(x, y));
    EXPECT_EQ(x, ox);
    EXPECT_EQ(y, oy);
    std::u16string tag;
    unit.getTagName(tag);
    EXPECT_EQ(U8(tag), "P");
    EXPECT_EQ(U8(unit.gettextonlytext()), "");
}

TEST_F(PointUnits, TheExactZoomFactorIsUsed) {
    SetZoom(112500);
    EXPECT_DOUBLE_EQ(qlRangeFromPointClass::getZoomFactor(), 1.125);
    SetZoom(0);
    EXPECT_EQ(qlRangeFromPointClass::getZoomFactor(), 0.0);
    for (const std::uint32_t factor : {125000u, 112500u}) {
        SCOPED_TRACE(factor);
        SetZoom(factor);
        Navigate();
        // Each word of the paragraph, at the far end of the page, is found where it is drawn.
        for (const char* word : {"Last", "middle", "First"}) {
            const auto at = OnText(word, 1);
            RangePtr sentence;
            ASSERT_TRUE(ops.buildRangeFromPoint(window(), at.x, at.y, sentence)) << word;
            EXPECT_NE(U8(sentence->text()).find(word), std::string::npos) << word;
        }
        const auto frame = OnText("nested", 2, 2);
        RangePtr sentence;
        ASSERT_TRUE(ops.buildRangeFromPoint(window(), frame.x, frame.y, sentence));
        EXPECT_EQ(U8(sentence->text()), "Deep nested frame text.");
    }
}

}  // namespace
}  // namespace vl::htmlctrl::testing
