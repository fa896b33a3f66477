// Accessible objects of a browser's windows and the equation plug-in's interfaces.
#include <gtest/gtest.h>

#include "platform/desktop/program.h"
#include "platform/html/browser/accessible_source.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/equation.h"
#include "platform/html/tests/page.h"
#include "platform/oleacc/lookup.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"

namespace vl::html::testing {
namespace {

namespace desk = desktop::model;

// The two SELECT elements differ in their size: without one it reads as a drop-down list, whose
// value is the selected "two", and with size=3 as a list box. The first INPUT has no type and so
// is a text field.
constexpr const char* kFormsPage =
    "<title>Forms</title><h1 id=h>Title</h1>"
    "<p id=p>Plain <a id=a href='http://x.test/'>a link</a> text <img id=img alt='a cat' "
    "width=40 height=20></p><p><input id=t value=typed> <input id=go type=submit> "
    "<select id=s><option>one<option selected>two</select> <math id=m>x + 1</math> "
    "<select id=list size=3><option>red<option>green<option>blue</select></p>";

// The three answers the tests compare at a point, held as one value so that a failed EXPECT_EQ
// prints them together.
struct Read {
    long role = 0;
    std::string name, value;
    friend bool operator==(const Read&, const Read&) = default;
};

std::ostream& operator<<(std::ostream& os, const Read& r) {
    return os << "{" << r.role << ", \"" << r.name << "\", \"" << r.value << "\"}";
}

Read ReadAt(win::POINT screen) {
    auto acc = AccessibleAtPoint(screen);
    if (!acc) return {-1, "<none>", ""};
    return {*acc->accRole(), U8(acc->accName()), U8(acc->accValue())};
}

// The screen point at the centre of an element's box, or of the first rectangle of a text.
win::POINT CentreOf(const model::Browser& browser, const Sides& box) {
    // The box holds left, top, right and bottom in the document window's client coordinates: {10,
    // 20, 50, 41} has its centre at {30, 30}, the halves cut to whole pixels, before it is moved
    // to the screen.
    return win::ClientToScreen(browser.documentWindow(),
                               {int(box[0] + box[2]) / 2, int(box[1] + box[3]) / 2});
}

// A browser window already showing the forms page. The program is declared before the browser
// because members are built in that order and the browser's constructor takes it; the page starts
// empty and is replaced once the navigation has given the real one.
struct BrowserPage {
    BrowserPage() : browser(ie, u"Forms", {100, 50, 900, 650}) {
        page = Page(browser.navigate(u"http://forms.test/", kFormsPage));
    }
    win::POINT element(const char* id) const {
        return CentreOf(browser, SidesOf(*page.byId(id)->getBoundingClientRect()));
    }
    // The first rectangle is used because a text may have several, and the centre of them all
    // could fall outside the text.
    win::POINT text(const char* what) const {
        return CentreOf(browser, Rects(*page.find(what))[0]);
    }
    desk::Program ie{u"iexplore.exe"};
    model::Browser browser;
    Page page{""};
};

TEST(Accessible, APageRegionAnswersForWhatIsUnderThePoint) {
    model::EquationPlugin plugin({u"math"});
    BrowserPage b;
    // A point on one word answers with the text of the whole paragraph, so the expected name is
    // read from the page instead of being spelled out.
    const std::string paragraph = U8(b.page.byId("p")->innerText());
    const struct {
        const char* what;
        win::POINT at;
        Read read;
    } cases[] = {
        {"text: its element's text", b.text("Plain"), {kRoleText, paragraph, ""}},
        {"a link", b.text("link"), {kRoleLink, "a link", "http://x.test/"}},
        {"an image", b.element("img"), {kRoleGraphic, "a cat", ""}},
        {"a text field", b.element("t"), {kRoleText, "", "typed"}},
        {"a submit button", b.element("go"), {kRolePushButton, "Submit", ""}},
        {"a drop-down list", b.element("s"), {kRoleComboBox, "", "two"}},
        {"a list box", b.element("list"), {kRoleList, "", ""}},
        {"an equation: its English text", b.element("m"), {kRoleEquation, "", "x + 1"}},
        {"beside the heading: the document",
         win::ClientToScreen(b.browser.documentWindow(), {400, 15}),
         {kRoleDocument, "Forms", "http://forms.test/"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadAt(c.at), c.read) << c.what;

    auto link = AccessibleAtPoint(b.text("link"));
    // The box gives right and bottom edges in client coordinates, while accLocation gives a width
    // and height at a screen position. With the window's origin at {100, 80}, a box {10, 20, 50,
    // 40} becomes {110, 100, 40, 20}.
    const Sides box = SidesOf(*b.page.byId("a")->getBoundingClientRect());
    const auto origin = win::ClientToScreen(b.browser.documentWindow(), {0, 0});
    EXPECT_EQ(link->accLocation(), (AccessibleLocation{origin.x + box[0], origin.y + box[1],
                                                       box[2] - box[0], box[3] - box[1]}));
    EXPECT_FALSE(AccessibleAtPoint(win::ClientToScreen(b.browser.windows().toolbar, {5, 5})))
        << "the toolbar shows nothing accessible here";
}

// Reads through IAccessible, as a client of the platform would, and expects the same answers as
// the direct lookup gives.
TEST(Accessible, ThePlatformsAccessibilityReadsWhatThePageAnswers) {
    BrowserPage b;
    const auto read = [](win::POINT at) {
        com::ComPtr<IAccessible> object;
        com::Variant child, role;
        com::Bstr name, value;
        // The lookup returns an object and a child identifier together, and the reads below pass
        // that child back to say which part of the object they mean.
        EXPECT_EQ(oleacc::AccessibleObjectFromPoint(at, object.put(), &child), S_OK);
        const HRESULT roleRead = object->get_accRole(child, &role);
        object->get_accName(child, name.put());
        object->get_accValue(child, value.put());
        // The variant holds a role only if the call succeeded, so a failed read is given -1
        // instead of whatever the variant contains.
        return std::tuple(roleRead, roleRead == S_OK ? long(role.lVal) : -1, U8(name.str()),
                          U8(value.str()));
    };
    EXPECT_EQ(read(b.text("link")),
              std::tuple(S_OK, kRoleLink, std::string("a link"), std::string("http://x.test/")));
    const win::HWND combo = b.browser.showFormWindow(*b.page.byId("s"));
    const auto comboRect = win::GetWindowRect(combo);
    EXPECT_EQ(read({comboRect.left + 3, comboRect.top + 3}),
              std::tuple(S_OK, kRoleComboBox, std::string(), std::string("two")));
    // A read that fails in the page fails through the platform's interface too.
    ScopedFault fault(Op::AccessibleRole, 1, FaultMode::Throw);
    // Just the result code is compared; the fault is declared after the reads above, so they run
    // without it.
    EXPECT_EQ(std::get<0>(read(b.text("link"))), E_FAIL);
}

// A SELECT can have a window of its own. Points in that window must answer for the list or for the
// row under them, including in the drop-down's separate popup.
TEST(Accessible, FormWindowsAnswerForTheirSelect) {
    const FixedMetrics fixed;
    BrowserPage b;
    const win::HWND combo = b.browser.showFormWindow(*b.page.byId("s"));
    const win::HWND list = b.browser.showFormWindow(*b.page.byId("list"));
    EXPECT_EQ(win::GetClassName(combo), u"Internet Explorer_TridentCmboBx");
    EXPECT_EQ(win::GetClassName(list), u"Internet Explorer_TridentLstBox");
    EXPECT_EQ(win::GetParent(list), b.browser.documentWindow());
    EXPECT_FALSE(b.browser.showFormWindow(*b.page.byId("p"))) << "not a SELECT";

    const auto comboRect = win::GetWindowRect(combo);
    EXPECT_EQ(ReadAt({comboRect.left + 3, comboRect.top + 3}), (Read{kRoleComboBox, "", "two"}));
    const auto listRect = win::GetWindowRect(list);
    // The row height is asked of the window by message, as another program would ask, and then
    // used to aim at a row.
    const long row = win::SendMessage(list, 0x01A1 /* LB_GETITEMHEIGHT */, 0, 0);
    EXPECT_EQ(row, 18);
    // With rows of 18 pixels this point is 20 below the window's top, just inside the second row,
    // "green".
    EXPECT_EQ(ReadAt({listRect.left + 3, listRect.top + int(row) + 2}),
              (Read{kRoleListItem, "green", ""}));
    // A window's bottom edge lies outside it, so bottom - 1 is its last line of pixels; no row
    // reaches it, and the list itself answers.
    EXPECT_EQ(ReadAt({listRect.left + 3, listRect.bottom - 1}), (Read{kRoleList, "", ""}))
        << "below the last row";

    const win::HWND dropDown = b.browser.openDropDown(*b.page.byId("s"));
    const auto dropRect = win::GetWindowRect(dropDown);
    EXPECT_EQ(win::GetClassName(dropDown), u"ComboLBox");
    EXPECT_EQ(dropRect.top, comboRect.bottom);
    // Checks that the popup is the window found at this point, so that the next read is known to
    // come from it and not from the page beneath.
    EXPECT_EQ(win::WindowFromPoint({dropRect.left + 3, dropRect.top + 3}), dropDown);
    // The first row answers with its own text, "one", although "two" is the selected option.
    EXPECT_EQ(ReadAt({dropRect.left + 3, dropRect.top + 3}), (Read{kRoleListItem, "one", ""}));
}

TEST(Accessible, TheEquationPluginRecordsItsCallsAndAnswersWhatTestsScript) {
    const Page page("<p>Sum: <math id=m>x + 1</math> and <math id=n>y</math> <b id=b>z</b></p>");
    EXPECT_FALSE(page.byId("m")->asAccessible()) << "no plug-in installed";
    // The tag is given in capitals and still matches the page's math elements; the page was built
    // before the plug-in was installed.
    model::EquationPlugin plugin({u"MATH"}, 2.1);
    EXPECT_FALSE(page.byId("b")->asAccessible()) << "not an equation";

    auto acc = page.byId("m")->asAccessible();
    ASSERT_TRUE(acc);
    EXPECT_EQ(acc->accRole(), kRoleEquation);
    EXPECT_EQ(U8(acc->accValue()), "x + 1");
    auto eq = acc->asEquation();
    ASSERT_TRUE(eq);
    EXPECT_TRUE(eq->begin(0));
    EXPECT_TRUE(eq->setOption(3, 64));
    // The default spoken text puts a numbered bookmark before each part of the equation, so p2,
    // highlighted below, stands for the plus sign.
    EXPECT_EQ(U8(eq->spokenText()),
              "<bookmark mark='p1'/>x <bookmark mark='p2'/>+ <bookmark mark='p3'/>1");
    EXPECT_TRUE(eq->setColour(3, 255, 255, 0));
    EXPECT_TRUE(eq->highlightPart(u"p2"));
    EXPECT_EQ(eq->asVersion()->version(), 2.1);
    // The whole log is compared, in order, so this has to come before the calls on "n". Reading
    // the role and asking for the equation interface leave no entry.
    EXPECT_EQ(plugin.calls(),
              (std::vector<std::string>{"m: accValue()", "m: begin(0)", "m: setOption(3, 64)",
                                        "m: spokenText()", "m: setColour(3, 255, 255, 0)",
                                        "m: highlightPart(p2)", "m: version()"}));

    // This answer scripts a value but no spoken text, and the calls on the equation fail; the one
    // further down does the reverse, and replaces it, so the value "why" is then gone.
    plugin.answer(u"n", {u"why", std::nullopt, true});
    auto other = page.byId("n")->asAccessible()->asEquation();
    EXPECT_EQ(U8(page.byId("n")->asAccessible()->accValue()), "why");
    EXPECT_FALSE(other->spokenText()) << "scripted to fail";
    EXPECT_FALSE(other->highlightPart(u"p0")) << "scripted to fail";
    plugin.answer(u"n", {std::nullopt, u"<bookmark mark='a'/>y", false});
    EXPECT_FALSE(page.byId("n")->asAccessible()->accValue());
}

TEST(Accessible, APluginWithoutVersionOrGoneAnswersNothing) {
    const Page page("<math id=m>x</math>");
    // Declared outside the block so that the interface outlives the plug-in, which is destroyed at
    // the block's end.
    std::shared_ptr<Equation> eq;
    {
        model::EquationPlugin plugin({u"math"}, std::nullopt);
        eq = page.byId("m")->asAccessible()->asEquation();
        EXPECT_FALSE(eq->asVersion());
        // Succeeds while the plug-in lives, which shows that the same call failing below is due to
        // its end and not to the missing version.
        EXPECT_TRUE(eq->highlightPart(u"p1"));
    }
    EXPECT_FALSE(eq->highlightPart(u"p1")) << "the plug-in is gone";
    EXPECT_FALSE(eq->spokenText());
    EXPECT_FALSE(page.byId("m")->asAccessible());
}

TEST(Accessible, EveryStepOfReadingTheTextAtAPointCanFail) {
    BrowserPage b;
    // The point is worked out before the read, which keeps the page's layout calls out of the
    // steps that are made to fail.
    const win::POINT at = b.text("Plain");
    // Folds the ways a step can fail, a null object, an empty optional or a thrown Error, into one
    // empty result.
    const auto read = [&]() -> std::optional<std::string> {
        try {
            auto acc = AccessibleAtPoint(at);
            auto role = acc ? acc->accRole() : std::nullopt;
            if (role != kRoleText) return std::nullopt;
            auto value = acc->accValue();
            if (!value) return std::nullopt;
            // The paragraph has an empty value, as the first test shows, so its text comes from
            // the name.
            auto name = value->empty() ? acc->accName() : value;
            return name ? std::optional(U8(name)) : std::nullopt;
        } catch (const Error&) {
            return std::nullopt;
        }
    };
    // The four steps are the lookup at the point, the role, the value and the name; a change to
    // the calls in the read needs a change to this count.
    ExpectEveryStepCanFail(read, 4);
}

}  // namespace
}  // namespace vl::html::testing
