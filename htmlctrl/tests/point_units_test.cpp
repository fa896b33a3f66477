// The unit under a screen point (the point builder and the sentence at a point), through frames
// and under the browser zoom; hover painting into the browser window and its erasing; the hover
// outline and unit identity.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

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
#include "platform/win/window_messages.h"

namespace vl::htmlctrl::testing {
namespace {

namespace desk = desktop::model;

// The one page most tests point at. Each id marks a different kind of thing to read. The map is
// named "nav" while the image asks for "#Nav", so finding it needs a lookup that ignores case.
constexpr const char* kPointPage =
    "<p id=para>First sentence here. Mr. Smith reads the middle sentence now. Last one.</p>"
    "<ul><li>A list item to read.</li></ul>"
    "<p>See <span title='A tip'>this hint</span> here.</p>"
    "<p><img id=alt src=a.png alt='A red apple' width=40 height=30>"
    " <img id=noalt src=b.png width=40 height=30>"
    " <img id=mapimg src=m.png usemap='#Nav' width=40 height=30>"
    "<map name=nav><area id=area alt='Go home' href=h.html></map></p>"
    "<p><input id=ignored vocaline=ignore value='secret words'>"
    " <input id=field value='typed words'></p>"
    "<p><textarea id=notes>area words</textarea>"
    " <select id=list><option>first choice<option>second choice</select></p>"
    "<p>Sum: <math id=eq>x + 1</math> is all.</p>"
    "<iframe id=outer src=frame.html width=300 height=150></iframe>";
// The pages the frames load: the outer frame shows frame.html, which itself holds a frame showing
// inner.html. This gives the depths 1 and 2 used by OnText and FramePage.
const html::model::Site kPointSite = {
    {u"frame.html",
     "<p>Text inside the frame.</p><iframe src=inner.html width=250 height=60></iframe>"},
    {u"inner.html", "<p>Deep nested frame text.</p>"},
};

// The stored factor is 100000 for 100 percent, so 112500 means 1.125. The ASSERT leaves only this
// function when the write fails, and the calling test goes on.
void SetZoom(std::uint32_t factor) {
    ASSERT_EQ(win::registry::WriteDword(win::registry::HKEY_CURRENT_USER,
                                        u"Software\\Microsoft\\Internet Explorer\\Zoom",
                                        u"ZoomFactor", factor),
              ERROR_SUCCESS);
}

// With no zoom set getZoomFactor gives 0, which would put every scaled coordinate at 0; such a
// value is turned into 1.0 for multiplying.
double Zoom() {
    const double zoom = qlRangeFromPointClass::getZoomFactor();
    return zoom > 0 ? zoom : 1.0;
}

// Fixture with a browser window of its own. Tests work out screen points from the layout of the
// loaded page, then ask the builder for the unit there or ops for the sentence, and let ops paint
// or erase it. Points have to be worked out after Navigate, and after SetZoom where a test zooms.
class PointUnits : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        LoadIni(ShippedText("html.ini"));
        ops.setPrefs(&prefs);
        builder.setPrefs(&prefs);
    }
    void TearDown() override {
        // The zoom is kept in the registry and not in the page, so it is put back to 0 here to
        // keep it from reaching the next test.
        SetZoom(0);
        ControlTest::TearDown();
    }
    // Loads the page afresh and replaces top. Elements and ranges taken before belong to the
    // earlier page and must be fetched again.
    void Navigate() { top = Page(browser.navigate(u"http://point.test/", kPointPage, kPointSite)); }
    win::HWND window() const { return browser.documentWindow(); }

    // The page `depth` frames down (the first frame of each) and where its client area lies in
    // the document window, in window pixels.
    Page FramePage(int depth, long& offsetX, long& offsetY) const {
        // Starts at the top page and goes one frame deeper per round, adding up where each frame's
        // box lies. At depth 0 the offsets stay 0 and the top page is returned.
        auto page = top.doc;
        offsetX = offsetY = 0;
        for (int i = 0; i < depth; ++i) {
            auto frame = page->all()->tags(u"IFRAME")->item(0);
            auto box = frame->getBoundingClientRect();
            // Each frame's offset is scaled and rounded on its own before it is added. A left of
            // 10 at 125 percent adds 13, from 12.5.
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
        // The first rectangle is the first line of the text, given as left, top, right and bottom.
        // It is used without the zoom factor, unlike the boxes of frames and elements, which have
        // to be multiplied by it.
        const auto line = html::testing::Rects(*page.find(text)).at(0);
        const auto origin = win::GetWindowRect(window());
        return {int(origin.left + ox + line[0] + dx),
                int(origin.top + oy + (line[1] + line[3]) / 2)};
    }
    // The screen point at the middle of an element of the top page.
    win::POINT OnElement(std::string_view id) const {
        // The middle is worked out in the page's own units and scaled once, so there is a single
        // rounding. No frame offset is added, which is why this serves elements of the top page
        // only.
        const auto box = top.byId(id)->getBoundingClientRect();
        const auto origin = win::GetWindowRect(window());
        return {int(origin.left + std::lround((*box->left() + *box->right()) / 2.0 * Zoom())),
                int(origin.top + std::lround((*box->top() + *box->bottom()) / 2.0 * Zoom()))};
    }

    // The program is declared before the browser that is constructed with it, since members are
    // initialised in the order they are declared.
    desk::Program ie{u"iexplore.exe"};
    html::model::Browser browser{ie, u"Points", {0, 0, 800, 600}};
    // A small stand-by page lets the fixture be constructed; a test loads its real page before it
    // looks anything up in top.
    Page top{"<p></p>"};
    qlHtmlOpsClass ops;
    qlRangeFromPointClass builder;
};

TEST_F(PointUnits, ScreenPointsGiveTheUnitToRead) {
    // The plug-in is set up before the page loads and lives to the end of the test, so it can
    // answer for the equation in both of its rows.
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
    // A build that finds nothing to read leaves the unit with this text and the code
    // TXTCODE_POINT, as the two failing rows show.
    const std::string unread = "\xEF\xBF\xBF";  // U+FFFF
    // The points are computed while the table is filled, so the page has to be loaded by then. The
    // equation appears twice: a hover build gives the fixed words "Math equation", and a full
    // build gives what the plug-in answers.
    const Case cases[] = {
        {"mid-paragraph", OnText("middle"), false, true, TXTCODE_POINT,
         "Mr. Smith reads the middle sentence now. "},
        {"list item", OnText("list item"), false, true, TXTCODE_POINT, "A list item to read."},
        {"3 px left of a line", OnText("First", -3), false, true, TXTCODE_POINT,
         "First sentence here. "},
        {"title", OnText("hint"), false, true, TXTCODE_ALTTEXT, "A tip"},
        {"image with alt", OnElement("alt"), false, true, TXTCODE_ALTTEXT, "A red apple"},
        {"image without alt", OnElement("noalt"), false, false, TXTCODE_POINT, unread},
        {"input marked to be ignored", OnElement("ignored"), false, false, TXTCODE_POINT, unread},
        {"form text", OnElement("field"), false, true, TXTCODE_FORMFIELD, "typed words"},
        {"text area", OnElement("notes"), false, true, TXTCODE_FORMFIELD, "area words"},
        {"list's choice", OnElement("list"), false, true, TXTCODE_FORMFIELD, "first choice"},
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
        // Alternative text, form text and equations are held in the unit itself. A unit of code
        // TXTCODE_POINT marks just the place, so its sentence is fetched from ops at the same
        // point and compared instead.
        if (c.code != TXTCODE_POINT || !c.built) {
            EXPECT_EQ(U8(unit.gettextonlytext()), c.text);
            continue;
        }
        RangePtr sentence;
        ASSERT_TRUE(ops.buildRangeFromPoint(window(), c.at.x, c.at.y, sentence));
        EXPECT_EQ(U8(sentence->text()), c.text);
    }
    // The trace shows that the marked input was turned down for its mark, and not because the
    // point missed it.
    EXPECT_TRUE(traced.mentions("qlRangeFromPointClass::build - ignoring input element"));

    // Text the page gives no range for is read through accessibility, and never painted.
    const auto at = OnText("middle");
    qlHtmlInfoClass unit;
    {
        // The inner block ends the fault before the unit is examined, so the checks below run
        // against a page that works again.
        html::ScopedFault fault(html::Op::RangeMoveToElementText, 1, html::FaultMode::Fail);
        ASSERT_TRUE(builder.build(window(), at.x, at.y, unit, false));
    }
    EXPECT_EQ(unit.getTextCode(), TXTCODE_SPEAKONLY);
    // How much text accessibility hands over is not fixed here; it only has to contain the word
    // under the point.
    EXPECT_NE(U8(unit.gettextonlytext()).find("middle"), std::string::npos);
    EXPECT_FALSE(unit.hasRange());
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
    // The offset is that of the innermost page within the document window, with both frames added
    // together, and must agree with FramePage's own sum.
    ASSERT_TRUE(unit.getOffset(x, y));
    EXPECT_EQ(x, ox);
    EXPECT_EQ(y, oy);
    std::u16string tag;
    unit.getTagName(tag);
    EXPECT_EQ(U8(tag), "P");
    // The paragraph is known by its element, but the unit carries no text yet; the sentence is a
    // separate lookup.
    EXPECT_EQ(U8(unit.gettextonlytext()), "");
}

// Where a frame's page has nothing at the point, the element found above it in that page is the
// one read; the page is not asked at the point again.
TEST_F(PointUnits, AnElementFoundAboveThePointInAFrameIsTheOneRead) {
    Navigate();
    // The point is worked out before the fault is set, so that the layout calls are made on a page
    // that works.
    const auto at = OnText("nested", 2, 2);
    // The top page, then each frame's page at the point: the innermost finds nothing there.
    constexpr long kInnermostLookup = 3;
    // Lookups one and two, in the top page and the outer frame, succeed and lead inwards. The
    // third, in the innermost page, fails, and the fourth is the look slightly higher up that
    // finds the paragraph.
    html::ScopedFault fault(html::Op::DocumentElementFromPoint, kInnermostLookup,
                            html::FaultMode::Fail);
    qlHtmlInfoClass unit;
    ASSERT_TRUE(builder.build(window(), at.x, at.y, unit, false));
    // Without this check the test would also pass if the third lookup were never made and nothing
    // had failed.
    EXPECT_TRUE(html::Faults::Fired());
    EXPECT_EQ(html::Faults::Calls(html::Op::DocumentElementFromPoint), kInnermostLookup + 1)
        << "one look 2 pixels higher";
    std::u16string tag;
    unit.getTagName(tag);
    EXPECT_EQ(U8(tag), "P");
    RangePtr range;
    // The range must cover the paragraph that the higher look found, which shows that this element
    // was kept for building the unit.
    ASSERT_TRUE(unit.getRange(range));
    EXPECT_EQ(U8(range->text()), "Deep nested frame text.");
}

TEST_F(PointUnits, TheExactZoomFactorIsUsed) {
    // 112.5 percent is not a whole percentage, so a factor cut or rounded to whole percents would
    // give 1.12 or 1.13 and fail here.
    SetZoom(112500);
    EXPECT_DOUBLE_EQ(qlRangeFromPointClass::getZoomFactor(), 1.125);
    SetZoom(0);
    EXPECT_EQ(qlRangeFromPointClass::getZoomFactor(), 0.0);
    for (const std::uint32_t factor : {125000u, 112500u}) {
        SCOPED_TRACE(factor);
        // The zoom is set before the page is loaded, so that the layout, the computed points and
        // the lookup all use the same factor.
        SetZoom(factor);
        Navigate();
        // Each word of the paragraph, at the far end of the page, is found where it is drawn.
        for (const char* word : {"Last", "middle", "First"}) {
            const auto at = OnText(word, 1);
            RangePtr sentence;
            ASSERT_TRUE(ops.buildRangeFromPoint(window(), at.x, at.y, sentence)) << word;
            EXPECT_NE(U8(sentence->text()).find(word), std::string::npos) << word;
        }
        // Two frames deep the scaled offsets add up, so a wrong factor would miss by more here
        // than in the top page.
        const auto frame = OnText("nested", 2, 2);
        RangePtr sentence;
        ASSERT_TRUE(ops.buildRangeFromPoint(window(), frame.x, frame.y, sentence));
        EXPECT_EQ(U8(sentence->text()), "Deep nested frame text.");
    }
}

constexpr auto kWhite = RGB(255, 255, 255);
constexpr auto kHover = RGB(255, 0, 0);
// The shade that belongs to the red hover colour: red is kept, and green and blue go to 204.
constexpr auto kShade = RGB(255, 204, 204);

// The window as the browser has painted it. The browser's thread may already be painting what
// was invalidated (UpdateWindow then finds nothing left to paint), so a message sent to the
// window waits until that paint is done.
gdi::Bitmap Snapshot(win::HWND window) {
    EXPECT_TRUE(gdi::UpdateWindow(window));
    win::SendMessage(window, win::WM_NULL, 0, 0);
    // A copy is returned, so painting into the window later does not change the picture a test
    // compares with.
    return gdi::WindowSurface(window)->Clone();
}

// Reads the window's surface as it stands. Unlike Snapshot it does not ask the browser to paint,
// which could wipe the hover paint being checked.
COLORREF PixelOf(win::HWND window, long x, long y) {
    return gdi::WindowSurface(window)->Pixel(int(x), int(y));
}

TEST_F(PointUnits, HoverFramesAndShadesArePaintedIntoTheWindowAndErasedByRepainting) {
    Navigate();
    // The clean page, kept to show later that erasing brings back exactly the same pixels.
    const gdi::Bitmap page = Snapshot(window());
    EXPECT_FALSE(ops.repaintLastWindow()) << "nothing painted yet";

    // An image: framed at its box, shaded inside.
    const auto atImage = OnElement("alt");
    qlHtmlInfoClass image;
    ASSERT_TRUE(builder.build(window(), atImage.x, atImage.y, image, false));
    ASSERT_TRUE(ops.paint(image));
    // The box can be used as window pixels here because this test runs without zoom.
    const auto box = top.byId("alt")->getBoundingClientRect();
    const long left = *box->left(), boxTop = *box->top(), right = *box->right();
    const long middleY = (boxTop + *box->bottom()) / 2;
    EXPECT_EQ(PixelOf(window(), left + 1, boxTop + 1), kHover) << "the frame";
    EXPECT_EQ(PixelOf(window(), right, middleY), kHover) << "the frame's right side";
    EXPECT_EQ(PixelOf(window(), (left + right) / 2, middleY), kShade) << "the shade";

    // A sentence (range only): shaded line by line, outlined one and two pixels inside.
    const auto atText = OnText("middle");
    qlHtmlInfoClass sentence;
    RangePtr range;
    ASSERT_TRUE(ops.buildRangeFromPoint(window(), atText.x, atText.y, range));
    sentence.setRange(range);
    // With range only set, the unit is painted line by line from its range and not as an element's
    // box.
    sentence.setRangeOnly(true);
    sentence.setHwnd(window());
    sentence.setTextCode(TXTCODE_RANGE);
    ASSERT_TRUE(ops.paint(sentence));
    const auto line = html::testing::Rects(*range).at(0);
    // The outline's box begins 4 pixels left of the line and 2 above it. Adding 1 and 2 to that
    // corner hits the two nested outlines.
    EXPECT_EQ(PixelOf(window(), line[0] - 4 + 1, line[1] - 2 + 1), kHover) << "outer outline";
    EXPECT_EQ(PixelOf(window(), line[0] - 4 + 2, line[1] - 2 + 2), kHover) << "inner outline";
    // One pixel left of the text there is no letter. The clean page must be white at this spot, or
    // the shade found next would prove nothing.
    ASSERT_EQ(page.Pixel(int(line[0] - 1), int(line[1] + 1)), kWhite);
    EXPECT_EQ(PixelOf(window(), line[0] - 1, line[1] + 1), kShade) << "the line's shade";

    // The process id in the name keeps test processes running at the same time from writing to the
    // same picture.
    const auto png = std::filesystem::path(::testing::TempDir()) /
                     ("hover_paint_" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(gdi::WindowSurface(window())->SaveAsPng(png)) << png;

    // Erasing invalidates the areas; the browser paints its page there again.
    ASSERT_TRUE(ops.unpaint(image));
    ASSERT_TRUE(ops.unpaint(sentence));
    // Snapshot lets the browser paint the invalidated areas first; then the whole window is
    // compared, so a leftover outside the checked spots would show as well.
    EXPECT_TRUE(Snapshot(window()).SamePixels(page)) << "the paint is gone";

    // Painted again, and all of it cleared at once.
    ASSERT_TRUE(ops.paint(image));
    // This time no unit is passed: ops has to remember by itself which window it painted.
    EXPECT_TRUE(ops.repaintLastWindow());
    EXPECT_TRUE(Snapshot(window()).SamePixels(page));
}

TEST_F(PointUnits, WhatIsNotPaintedAndHowSwitchesAndZoomChangeIt) {
    Navigate();
    const gdi::Bitmap page = Snapshot(window());
    qlHtmlInfoClass unit;
    unit.setHwnd(window());
    for (const long code : {TXTCODE_SPEAKONLY, TXTCODE_POINT, TXTCODE_IGNORE}) {
        unit.setTextCode(code);
        // Not painting these codes counts as success, so a caller does not see it as a failure.
        // The snapshot below shows that nothing was drawn.
        EXPECT_TRUE(ops.paint(unit)) << code;
    }
    EXPECT_TRUE(Snapshot(window()).SamePixels(page)) << "never painted";
    // Units that were passed over must not be remembered as painted, so there is no window to
    // repaint.
    EXPECT_FALSE(ops.repaintLastWindow());

    // An image of code 2 with image shading off: framed, not shaded.
    const auto box = top.byId("alt")->getBoundingClientRect();
    const long left = *box->left(), boxTop = *box->top();
    const long middleX = (left + *box->right()) / 2, middleY = (boxTop + *box->bottom()) / 2;
    qlHtmlInfoClass image;
    image.setHwnd(window());
    image.setElement(top.byId("alt"));
    image.setTextCode(TXTCODE_ALTTEXT);
    ops.setHoverShadeImg(false);
    ASSERT_TRUE(ops.paint(image));
    EXPECT_EQ(PixelOf(window(), left + 1, boxTop + 1), kHover);
    // With shading off the middle of the image must still show the page's own pixel, so it is
    // compared with the clean picture and not with a fixed colour.
    EXPECT_EQ(PixelOf(window(), middleX, middleY), page.Pixel(int(middleX), int(middleY)));
    ASSERT_TRUE(ops.unpaint(image));

    // Hover painting off: nothing drawn, erasing still works.
    ops.setDoHoverPaint(false);
    // Painting still reports success while it is switched off; the comparison with the clean page
    // tells that nothing was drawn.
    ASSERT_TRUE(ops.paint(image));
    EXPECT_TRUE(Snapshot(window()).SamePixels(page));
    ops.setDoHoverPaint(true);

    // At 150% the element's box is scaled before it is framed.
    SetZoom(150000);
    Navigate();
    // The picture is not needed. The call makes the browser finish painting the reloaded page,
    // which could otherwise cover the frame drawn next.
    Snapshot(window());
    const auto zoomed = top.byId("alt")->getBoundingClientRect();
    // The reload made a new page, so the unit gets that page's image in place of the one it held
    // before.
    image.setElement(top.byId("alt"));
    ASSERT_TRUE(ops.paint(image));
    const long zx = std::lround(*zoomed->left() * 1.5), zy = std::lround(*zoomed->top() * 1.5);
    // The width is scaled as a whole and added to the scaled left edge to reach the right side of
    // the frame. A width of 40 becomes 60 at 150 percent.
    const long zWidth = std::lround((*zoomed->right() - *zoomed->left()) * 1.5);
    EXPECT_EQ(PixelOf(window(), zx + 1, zy + 1), kHover);
    EXPECT_EQ(PixelOf(window(), zx + zWidth, zy + 4), kHover);
    ASSERT_TRUE(ops.unpaint(image));

    // A drop-down list is never framed.
    auto select = Page(
        browser.navigate(u"http://select.test/", "<select id=s><option>one<option>two</select>"));
    qlHtmlInfoClass list;
    list.setHwnd(window());
    list.setElement(select.byId("s"));
    list.setTextCode(TXTCODE_FORMFIELD);
    // Unlike the codes that are passed over quietly, a list makes paint return false, and the
    // trace gives the reason.
    EXPECT_FALSE(ops.paint(list));
    EXPECT_TRUE(
        traced.has("qlHtmlOpsClass::paintOperationNoRange - not highlighting list element"));
}

TEST_F(PointUnits, TheOutlineTakesAnyNumberOfRectangles) {
    Navigate();
    const gdi::Bitmap page = Snapshot(window());
    // An empty list is valid input and reports success.
    EXPECT_TRUE(ops.paintHoverOutline(window(), {}));
    EXPECT_TRUE(Snapshot(window()).SamePixels(page)) << "no rectangle draws nothing";

    std::vector<qlRect> lines;
    // Builds 300 touching strips, each one pixel high, with right edges stepping through 60, 65
    // and 70. The last has its top at 309, so the pixel checked at that height can come only from
    // the end of the list.
    for (long i = 0; i < 300; ++i)
        lines.push_back({20, 10 + i, 60 + (i % 3) * 5, 11 + i});
    EXPECT_TRUE(ops.paintHoverOutline(window(), lines));
    EXPECT_EQ(PixelOf(window(), 40, 309), kHover) << "the 300th rectangle is outlined";
    // The strips share the left edge 20, and the outline is looked for one pixel inside it,
    // half-way down the stack.
    EXPECT_EQ(PixelOf(window(), 21, 150), kHover) << "the left side";
}

TEST_F(PointUnits, ShadeColoursFollowTheHoverColour) {
    // In these rows the strongest channel keeps its value and the others become 204: (10, 20, 200)
    // gives (204, 204, 200). Two channels that tie for strongest are both kept. Where all three
    // are equal, as in black and white, green alone becomes 204.
    const struct {
        std::uint32_t hover, shade;
    } cases[] = {{RGB(255, 0, 0), RGB(255, 204, 204)},     {RGB(255, 255, 0), RGB(255, 255, 204)},
                 {RGB(255, 255, 255), RGB(255, 204, 255)}, {RGB(0, 0, 0), RGB(0, 204, 0)},
                 {RGB(0, 128, 0), RGB(204, 128, 204)},     {RGB(10, 20, 200), RGB(204, 204, 200)}};
    for (const auto& c : cases) {
        ops.setHoverColor(u"", c.hover);
        EXPECT_EQ(ops.shadeColor(), c.shade) << std::hex << c.hover;
    }
}

TEST_F(PointUnits, UnitsAreTheSameByWindowRangeStartOrElement) {
    Navigate();
    // Makes a unit known by its range alone, with no element set.
    const auto rangeUnit = [&](std::string_view text) {
        qlHtmlInfoClass unit;
        unit.setHwnd(window());
        unit.setRange(top.find(text));
        unit.setRangeOnly(true);
        unit.setTextCode(TXTCODE_RANGE);
        return unit;
    };
    // Makes a unit known by its element alone, with no range set.
    const auto elementUnit = [&](std::string_view id, long code) {
        qlHtmlInfoClass unit;
        unit.setHwnd(window());
        unit.setElement(top.byId(id));
        unit.setTextCode(code);
        return unit;
    };
    // The two ranges start together and end apart. The start decides, so a sentence that was cut
    // longer or shorter still counts as the same unit.
    EXPECT_TRUE(ops.equalInfo(rangeUnit("Mr. Smith"), rangeUnit("Mr. Smith reads")));
    EXPECT_FALSE(ops.equalInfo(rangeUnit("Mr. Smith"), rangeUnit("Smith")));
    EXPECT_TRUE(ops.equalInfo(elementUnit("alt", 2), elementUnit("alt", 2)));
    EXPECT_FALSE(ops.equalInfo(elementUnit("alt", 2), elementUnit("noalt", 2)));
    // The paragraph holds the sentence, yet a unit known by its range never equals one known by
    // its element.
    EXPECT_FALSE(ops.equalInfo(rangeUnit("Mr. Smith"), elementUnit("para", 1)));
    auto other = elementUnit("alt", 2);
    // The handle is only compared and not used, so any different number will do for another
    // window.
    other.setHwnd(window() + 1);
    EXPECT_FALSE(ops.equalInfo(elementUnit("alt", 2), other)) << "another window";
    // Both units share window, element and code. The text is then changed in one of them, as when
    // the user types between two hovers.
    auto field1 = elementUnit("field", TXTCODE_FORMFIELD), field2 = field1;
    field2.setText(u"changed");
    EXPECT_FALSE(ops.equalInfo(field1, field2)) << "form text changed";
}

TEST_F(PointUnits, ImageMapsAndRangeCoordinates) {
    Navigate();
    // Starting from -1 shows that the call really writes both values, in the success case as well
    // as in the failing one below.
    long x = -1, y = -1;
    ASSERT_TRUE(ops.getImageMapOrigin(top.byId("area"), x, y)) << "'#Nav' names the map 'nav'";
    const auto box = top.byId("mapimg")->getBoundingClientRect();
    EXPECT_EQ(x, *box->left());
    EXPECT_EQ(y, *box->top());
    // A failed lookup must also clear the position found before, so the old origin cannot be taken
    // for this element's.
    EXPECT_FALSE(ops.getImageMapOrigin(top.byId("alt"), x, y)) << "not in a map";
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    qlRect first;
    EXPECT_TRUE(ops.getRangeCoords(top.find("middle"), first));
    // The rectangle handed back is the first one of the range, which matters for text that runs
    // over several lines.
    EXPECT_EQ(first.left, html::testing::Rects(*top.find("middle"))[0][0]);
    auto caret = top.find("middle");
    // Collapsed to its start the range covers no text and has no rectangles, which has to be
    // reported as a failure.
    caret->collapse(true);
    EXPECT_FALSE(ops.getRangeCoords(caret, first)) << "no rectangles";
}

TEST_F(PointUnits, OffTheSentenceOnlyTextUnderThePointIsRead) {
    top = Page(browser.navigate(u"http://off.test/",
                                "<p id=one>Only sentence here.</p>"
                                "<pre id=pre>Line one\nLine two</pre>"));
    // Right of a line's end: the caret goes to its end, whose sentence is not under the point.
    const auto rightOf = [&](std::string_view text) {
        auto at = OnText(text);
        const auto line = html::testing::Rects(*top.find(text)).at(0);
        // OnText starts 2 pixels inside the text, so adding the line's width and 40 puts the point
        // 42 pixels right of the line's end, at the same height.
        at.x += int(line[2] - line[0]) + 40;
        return at;
    };
    RangePtr range;
    const auto one = rightOf("Only sentence here.");
    EXPECT_FALSE(ops.buildRangeFromPoint(window(), one.x, one.y, range))
        << "the page's document is under the point, not text";
    EXPECT_TRUE(traced.mentions("qlHtmlOpsClass::buildRangeFromPoint - non-text role"));

    // Preformatted text: no rectangle test, line ends end sentences.
    traced.clear();
    const auto pre = rightOf("Line one");
    ASSERT_TRUE(ops.buildRangeFromPoint(window(), pre.x, pre.y, range));
    EXPECT_FALSE(traced.mentions("point not in info area"));
    // A search for the last match that may begin only at index 0 tests whether the text starts
    // with "Line one"; what follows it is left open.
    EXPECT_EQ(U8(range->text()).rfind("Line one", 0), 0u);
}

TEST_F(PointUnits, EveryFailingPageCallEndsTheBuildWithoutLeaks) {
    Navigate();
    const std::vector<win::POINT> points = {OnText("middle"), OnText("nested", 2, 2),
                                            OnElement("alt"), OnElement("field")};
    for (const auto& at : points) {
        // First comes a run without faults, which counts how many page calls the build and the
        // sentence lookup make together. That count is the number of places where a failure can be
        // put.
        html::Faults::ResetCounts();
        {
            qlHtmlInfoClass unit;
            RangePtr range;
            ASSERT_TRUE(builder.build(window(), at.x, at.y, unit, true));
            ops.buildRangeFromPoint(window(), at.x, at.y, range);
        }
        const long steps = html::Faults::Calls(html::Op::Any);
        EXPECT_GT(steps, 10);
        // The count is taken after the unit and range of the first run are gone, so objects kept
        // by the page and the test itself are part of the baseline.
        const long baseline = html::LiveObjects();
        for (auto mode : {html::FaultMode::Fail, html::FaultMode::Throw}) {
            // Each round makes the k-th page call fail, by an error result or by an exception,
            // until each call of the clean run has had its turn.
            for (long k = 1; k <= steps; ++k) {
                html::ScopedFault fault(html::Op::Any, k, mode);
                {
                    qlHtmlInfoClass unit;
                    RangePtr range;
                    // The result is ignored because either answer is allowed after a failure. An
                    // exception that got out would fail the test.
                    builder.build(window(), at.x, at.y, unit, true);
                    ops.buildRangeFromPoint(window(), at.x, at.y, range);
                }
                // The inner block has released the unit and the range by now, so any count above
                // the baseline is an object left behind by the failed call's path.
                EXPECT_EQ(html::LiveObjects(), baseline) << "step " << k;
            }
        }
    }
}

TEST_F(PointUnits, ASentenceInAFrameIsPaintedWhereTheFrameShowsIt) {
    Navigate();
    const auto at = OnText("nested", 2, 2);
    qlHtmlInfoClass unit;
    ASSERT_TRUE(builder.build(window(), at.x, at.y, unit, false));
    RangePtr range;
    ASSERT_TRUE(ops.buildRangeFromPoint(window(), at.x, at.y, range));
    // The unit from the builder already carries the window and the frames' offset. Only the range,
    // the mode and the code are changed, so the offset is still there for painting.
    unit.setRange(range);
    unit.setRangeOnly(true);
    unit.setTextCode(TXTCODE_RANGE);
    const gdi::Bitmap page = Snapshot(window());
    ASSERT_TRUE(ops.paint(unit));
    long ox = 0, oy = 0;
    FramePage(2, ox, oy);
    const auto line = html::testing::Rects(*range).at(0);
    // The sentence's rectangles are relative to the inner page, so the offsets of both frames are
    // added to find the outline in the window.
    EXPECT_EQ(PixelOf(window(), ox + line[0] - 4 + 1, oy + line[1] - 2 + 1), kHover);
    ASSERT_TRUE(ops.unpaint(unit));
    // Erasing has to use the same offset as painting, or part of the outline would stay in the
    // window.
    EXPECT_TRUE(Snapshot(window()).SamePixels(page));
}

}  // namespace
}  // namespace vl::htmlctrl::testing
