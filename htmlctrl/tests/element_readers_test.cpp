// Element text readers: an element's own text, alternative texts and titles, inputs and form
// fields (never a password), the element's rectangle, in Latin and non-Latin pages.
#include <gtest/gtest.h>

#include "htmlctrl/qlFormFieldClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/tests/kit.h"

namespace vl::htmlctrl::testing {
namespace {

// Checks the readers that turn an element into text, a title, a form value or a rectangle. Each
// test builds a small page, calls a reader that returns success and fills an output argument, and
// compares both results, sometimes with the trace lines as well. The ops and fields objects share
// the fixture's preferences, loaded from the shipped html.ini. Tests that load a smaller ini
// midway change what both readers see without setting the preferences again, which separates rules
// set by the ini from rules built into the readers.
class ElementReaders : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        LoadIni(ShippedText("html.ini"));
        ops.setPrefs(&prefs);
        fields.setPrefs(&prefs);
    }
    qlHtmlOpsClass ops;
    qlFormFieldClass fields;
};

TEST_F(ElementReaders, WhetherAnElementHasTextOfItsOwn) {
    Page page(
        "<p id=plain>A paragraph of plain text.</p>"
        "<div id=bold><b>word</b></div>"
        "<div id=nested><b><i>word</i></b></div>"
        "<div id=blank><b>two words</b></div>"
        "<div id=greek><b>\xce\xbb\xce\xad\xce\xbe\xce\xb7</b></div>"
        "<div id=greeknested><b><i>\xce\xbb\xce\xad\xce\xbe\xce\xb7</i></b></div>"
        "<div id=mixed>own <b>child</b></div>"
        "<div id=empty> </div>"
        "<p id=han>\xe6\x97\xa5\xe6\x9c\xac</p>");
    // Text directly in the element or in its child counts as its own, but text two levels down
    // does not: "bold" passes and "nested" fails. The "greek" pair repeats those two shapes, so
    // the answer must not depend on the alphabet.
    const struct {
        const char* id;
        bool valid;
    } cases[] = {
        {"plain", true}, {"bold", true},   {"nested", false},
        {"blank", true}, {"greek", true},  {"greeknested", false},
        {"mixed", true}, {"empty", false}, {"han", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ops.isValidElement(page.byId(c.id)), c.valid) << c.id;
    EXPECT_FALSE(ops.isValidElement(nullptr));
    EXPECT_TRUE(traced.has("isValidElement: failed get_children"));

    // Filled beforehand to show that the reader replaces the string rather than appending to it.
    std::u16string out = u"kept";
    EXPECT_TRUE(ops.getChildText(page.byId("mixed")->children(), out));
    EXPECT_EQ(U8(out), "child");
    // With 1 the child's inner HTML is returned, with 0 its outer HTML: for the B holding an I,
    // the first result lacks the B tags and the second has them.
    EXPECT_TRUE(ops.getChildHtml(page.byId("nested")->children(), out, 1));
    EXPECT_EQ(U8(out), "<I>word</I>");
    EXPECT_TRUE(ops.getChildHtml(page.byId("nested")->children(), out, 0));
    EXPECT_EQ(U8(out), "<B><I>word</I></B>");
    // Fetched before the fault is armed, so the failing item call is the one made inside
    // getChildText.
    const auto children = page.byId("mixed")->children();
    html::ScopedFault fault(html::Op::CollectionItem, 1, html::FaultMode::Throw);
    EXPECT_FALSE(ops.getChildText(children, out));
    EXPECT_TRUE(traced.has("Failed getChildText: Failed getting IDispatch for element"));
}

TEST_F(ElementReaders, AlternativeTextsAndTitles) {
    Page page(
        "<a id=link title='Home page' href=x><img id=blankalt alt=' '></a>"
        "<span><img id=noalt alt=''></span><img id=alt alt='A cat'>"
        "<img id=greekalt alt='\xce\xb3\xce\xac\xcf\x84\xce\xb1'>"
        "<map name=m><area id=blankarea alt=' ' href=a><area id=emptyarea alt='' href=b></map>"
        "<p id=p>x</p>"
        "<span title=outer><abbr><span><label><a><b id=deep>deep</b></a></label></span></abbr>"
        "</span>"
        "<span title=far><span><span><span><span><span><b id=far>far</b></span></span></span>"
        "</span></span></span>"
        "<div title=div><span><b id=stop>stop</b></span></div>");
    const auto read = [](auto reader, const ElementPtr& e) {
        std::u16string out;
        return reader(e, out) ? U8(out) : "<none>";
    };
    const auto img = [&](const ElementPtr& e, std::u16string& o) {
        return ops.getImgAltText(e, o);
    };
    const auto area = [&](const ElementPtr& e, std::u16string& o) {
        return ops.getAreaAltText(e, o);
    };
    const auto titled = [&](const ElementPtr& e, std::u16string& o) {
        return ops.getTitledThingText(e, o, 0);
    };
    // A blank alt on an image gives way to the title of the link around it. "noalt" has no titled
    // element around it, so nothing is left to read.
    EXPECT_EQ(read(img, page.byId("blankalt")), "Home page") << "the link's title";
    EXPECT_EQ(read(img, page.byId("noalt")), "<none>");
    EXPECT_EQ(read(img, page.byId("alt")), "A cat");
    EXPECT_EQ(read(img, page.byId("greekalt")), "\xce\xb3\xce\xac\xcf\x84\xce\xb1");
    EXPECT_EQ(read(img, page.byId("p")), "<none>");
    EXPECT_TRUE(traced.has("Getting ImgTag failed"));
    // Unlike an image, an area returns a blank alt as it stands; only the empty one is refused.
    EXPECT_EQ(read(area, page.byId("blankarea")), " ");
    EXPECT_EQ(read(area, page.byId("emptyarea")), "<none>");
    // From "deep" the ancestors are A, LABEL, SPAN, ABBR and the titled SPAN, the fifth. From
    // "far" the titled SPAN is the sixth, one step too many. For "stop" the title is only two
    // steps up, so it is the tag that rules it out.
    EXPECT_EQ(read(titled, page.byId("deep")), "outer") << "five listed ancestors";
    EXPECT_EQ(read(titled, page.byId("far")), "<none>") << "six";
    EXPECT_EQ(read(titled, page.byId("stop")), "<none>") << "DIV is not listed";
    std::u16string title;
    EXPECT_TRUE(ops.getElementTitle(page.byId("link"), title));
    EXPECT_EQ(U8(title), "Home page");
    EXPECT_FALSE(ops.getElementTitle(page.byId("p"), title));
}

TEST_F(ElementReaders, InputsAndFormFieldsNeverReadAPassword) {
    Page page(
        "<input id=text value='typed in'><input id=pw type=password value=secret>"
        "<input id=hidden type=hidden value=token><input id=go type=submit value=Send>"
        "<input id=img type=image alt='Search'><textarea id=area>long text</textarea>"
        "<input id=check type=checkbox value=on><input id=greek value='\xce\xbd\xce\xb1\xce\xb9'>"
        "<select id=s><option>one<option selected>two</select>"
        "<select id=none size=3><option>a</select>"
        "<input id=num type=number value=42><p id=p>text</p>");
    const auto input = [&](const char* id) {
        std::u16string out = u"before";
        return ops.getInputText(page.byId(id), out, 0, 0, 0) ? U8(out) : "<none:" + U8(out) + ">";
    };
    const auto field = [&](const char* id) {
        std::u16string out = u"before";
        return fields.getFormFieldText(page.byId(id), out) ? U8(out) : "<none:" + U8(out) + ">";
    };
    // An empty input column is a successful read with no text, as for the selects and the
    // paragraph, which the input reader does not refuse. The field reader returns the selected
    // option, "two", and refuses the select with nothing selected.
    const struct {
        const char* id;
        const char* input;
        const char* field;
    } cases[] = {
        {"text", "typed in", "typed in"},
        {"pw", "<none:>", "<none:>"},
        {"hidden", "<none:>", "<none:>"},
        {"go", "Send", "Send"},
        {"img", "Search", "<none:>"},
        {"area", "long text", "long text"},
        {"check", "<none:>", "<none:>"},
        {"greek", "\xce\xbd\xce\xb1\xce\xb9", "\xce\xbd\xce\xb1\xce\xb9"},
        {"s", "", "two"},
        {"none", "", "<none:>"},
        {"num", "42", "42"},
        {"p", "", "<none:>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(input(c.id), c.input) << c.id;
        EXPECT_EQ(field(c.id), c.field) << c.id;
    }
    // The password's value must not reach the trace either, whichever reader was called.
    for (const auto& line : traced.texts())
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;

    // A password stays unread even where html.ini does not protect it.
    LoadIni("[speakableinputs]\r\ninput\r\n[speakableinputtypes]\r\npassword\r\ntext\r\n");
    // Here the ini lists password as a speakable type and has no [protected] section, so the
    // refusal has to come from the readers themselves.
    EXPECT_EQ(input("pw"), "<none:>");
    EXPECT_EQ(field("pw"), "<none:>");
    EXPECT_EQ(input("hidden"), "token") << "protected only by html.ini";
    // [protected] applies to buttons too.
    LoadIni("[protected]\r\nsubmit\r\n");
    // The same button read as "Send" under the shipped ini.
    EXPECT_EQ(input("go"), "<none:>");
}

TEST_F(ElementReaders, AnInputTypeReadsTheAccessibleTextWhereTheTagIsListed) {
    LoadIni("[speakableinputtypes]\r\nfile\r\n");
    Page page("<input id=file type=file>");
    std::u16string out = u"before";
    // Success with an empty string: "before" is replaced even though there is no text to give.
    EXPECT_TRUE(ops.getInputText(page.byId("file"), out, 0, 5, 5)) << "tag not in [inputs]";
    EXPECT_EQ(U8(out), "");
    // This ini lists the tag but no types, the reverse of the first one, and the read is now
    // refused.
    LoadIni("[inputs]\r\ninput\r\n");
    EXPECT_FALSE(ops.getInputText(page.byId("file"), out, 0, 5, 5)) << "type not listed";
}

TEST_F(ElementReaders, ElementRectangle) {
    // Declared ahead of the page, so it is in place while the page is built and is destroyed after
    // it.
    html::testing::FixedMetrics fixed;
    Page page("<p id=p>text</p>");
    qlRect rect;
    ASSERT_TRUE(ops.getElementRect(page.byId("p"), rect));
    const auto box = page.byId("p")->getBoundingClientRect();
    // Comparing tuples checks all four edges at once against the element's own bounding rectangle.
    EXPECT_EQ(std::tuple(rect.left, rect.top, rect.right, rect.bottom),
              std::tuple(*box->left(), *box->top(), *box->right(), *box->bottom()));
    // One fault fails the request for the rectangle, the other the reading of a single edge after
    // the rectangle was obtained; either must make the whole call fail. Each fault ends with its
    // loop pass, so the two never overlap.
    for (const auto op : {html::Op::ElementGetBoundingClientRect, html::Op::RectBottom}) {
        html::ScopedFault fault(op, 1, html::FaultMode::Throw);
        EXPECT_FALSE(ops.getElementRect(page.byId("p"), rect)) << html::OpName(op);
    }
    EXPECT_TRUE(traced.has("qlHtmlOpsClass::getElementRect - Failed getting boundingrect"));
}

}  // namespace
}  // namespace vl::htmlctrl::testing
