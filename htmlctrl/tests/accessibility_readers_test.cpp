// Accessibility readers: combo boxes, list boxes, drop-down lists and Flash read at a screen
// point, accessible text and roles, and the list box row under a point.
#include <gtest/gtest.h>

#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/tests/kit.h"
#include "platform/desktop/program.h"
#include "platform/html/browser/model_browser.h"
#include "platform/oleacc/model.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"

namespace vl::htmlctrl::testing {
namespace {

namespace desk = desktop::model;
namespace acc = oleacc::model;

// Three lists for the readers: s is a combo box with "two" selected, list shows three rows and so
// is a list box, and the one option of empty is selected but has no text. The link's text differs
// from its address, so a test can tell which of them was read.
constexpr const char* kFormPage =
    "<p id=p>Plain text <a id=a href='http://x.test/'>a link</a></p>"
    "<p><select id=s><option>one<option selected>two</select> "
    "<select id=list size=3><option>red<option>green<option>blue</select> "
    "<select id=empty><option selected></option></select></p>";

// Opens a page with form controls in a model browser and keeps a second program at hand, whose
// windows can be given any accessible object. The tests reach both through ops, by screen point.
class AccessibilityReaders : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // The shipped beginnings (addresses) and one more.
        auto settings = ShippedText("html.ini");
        // The shipped file has to hold this heading with CR LF after it, because the place for the
        // new entry is worked out from where the heading is found.
        const std::string_view section = "[ignoreacc]\r\n";
        settings.insert(settings.find(section) + section.size(), "click to\r\n");
        LoadIni(settings);
        // The settings are loaded before ops is given the store, and the page is opened last.
        ops.setPrefs(&prefs);
        page = Page(browser.navigate(u"http://form.test/", kFormPage));
    }
    void TearDown() override {
        // Drops what the test registered, so that the next one starts without it.
        acc::ResetAccessibles();
        ControlTest::TearDown();
    }
    // A window of another program whose object at its rectangle answers `spec`.
    win::POINT Registered(acc::AccessibleSpec spec, const char16_t* className = u"Other") {
        // The rectangle lies clear of the browser, which ends at 900 by 650, so the point returned
        // below, ten pixels inside this window, cannot meet the page.
        const win::HWND window = other.CreateWindow(
            {.className = className, .style = win::WS_VISIBLE, .rect = {1000, 700, 1200, 800}});
        // The object takes the rectangle read back from its window; one set in the caller's spec
        // is overwritten.
        spec.rect = win::GetWindowRect(window);
        acc::RegisterAccessible(window, std::move(spec));
        return {1010, 710};
    }
    // The programs stand before browser, which is built with ie: members are made in this order
    // and destroyed in reverse, so the browser goes before its program.
    desk::Program ie{u"iexplore.exe"}, other{u"other.exe"};
    html::model::Browser browser{ie, u"Form", {0, 0, 900, 650}};
    Page page{""};
    qlHtmlOpsClass ops;
};

// What one reader call gave. It is compared as a whole, so a failed check shows the result, the
// code and the text together.
struct Read {
    bool ok;
    long code;
    std::string text;
    friend bool operator==(const Read&, const Read&) = default;
};
// gtest uses this operator to print both sides when two reads differ.
std::ostream& operator<<(std::ostream& os, const Read& r) {
    return os << "{" << r.ok << ", " << r.code << ", \"" << r.text << "\"}";
}

// Shows the windows of the form controls, then lets each reader look at a point inside the window
// made for it and compares the text code and the text.
TEST_F(AccessibilityReaders, FormWindowsAreReadWithTheirTextCodes) {
    const auto comboRect = win::GetWindowRect(browser.showFormWindow(*page.byId("s")));
    const win::HWND list = browser.showFormWindow(*page.byId("list"));
    const auto listRect = win::GetWindowRect(list);
    const auto dropRect = win::GetWindowRect(browser.openDropDown(*page.byId("s")));
    const auto emptyRect = win::GetWindowRect(browser.showFormWindow(*page.byId("empty")));

    using Reader = bool (qlHtmlOpsClass::*)(win::HWND, long, long, qlHtmlInfoClass&) const;
    // The points lie a few pixels inside each window. In the list box, 20 down falls in the second
    // row. In the drop-down list, 3 down falls in the first, so the answer is "one" although "two"
    // is the selected option.
    const struct {
        const char* what;
        Reader reader;
        win::POINT at;
        Read read;
    } cases[] = {
        {"combo box: its value",
         &qlHtmlOpsClass::getComboText,
         {comboRect.left + 3, comboRect.top + 3},
         {true, TXTCODE_LISTTEXT, "two"}},
        {"combo box with an empty value",
         &qlHtmlOpsClass::getComboText,
         {emptyRect.left + 3, emptyRect.top + 3},
         {true, TXTCODE_LISTTEXT, ""}},
        {"list box row",
         &qlHtmlOpsClass::getListboxText,
         {listRect.left + 3, listRect.top + 20},
         {true, TXTCODE_LISTTEXT, "green"}},
        {"drop-down row",
         &qlHtmlOpsClass::getComboDDText,
         {dropRect.left + 3, dropRect.top + 3},
         {true, TXTCODE_DROPDOWNTEXT, "one"}},
    };
    for (const auto& c : cases) {
        // A new unit for each case, so that text left by one reader cannot pass for the next
        // one's.
        qlHtmlInfoClass unit;
        const bool ok = (ops.*c.reader)(0, c.at.x, c.at.y, unit);
        EXPECT_EQ((Read{ok, unit.getTextCode(), U8(unit.gettextonlytext())}), c.read) << c.what;
    }
    // An empty value counts as read, as the second case shows, so a failure needs a point where
    // there is no object at all.
    qlHtmlInfoClass unit;
    EXPECT_FALSE(ops.getComboText(0, -50, -50, unit)) << "off the screen";
    EXPECT_TRUE(traced.has("Exit: getComboText: Failed getting IAccessible"));
}

// Reads a Flash window by its accessible name, then registers an object whose role cannot be read
// and checks that each reader gives up and leaves a trace.
TEST_F(AccessibilityReaders, FlashAndFailingRoles) {
    acc::AccessibleSpec flash;
    flash.role = LONG(oleacc::ROLE_SYSTEM_CLIENT);
    flash.name = u"Play movie";
    const win::POINT flashAt = Registered(flash, u"MacromediaFlashPlayerActiveX");
    qlHtmlInfoClass unit;
    ASSERT_TRUE(ops.getFlashText(0, flashAt.x, flashAt.y, unit));
    EXPECT_EQ(unit.getTextCode(), TXTCODE_FORMFIELD);
    EXPECT_EQ(U8(unit.gettextonlytext()), "Play movie");
    // The bounds are those of the whole object, the rectangle that Registered gave its window, and
    // not of the point asked about.
    qlRect bounds;
    ASSERT_TRUE(unit.getBounds(bounds));
    EXPECT_EQ(std::tuple(bounds.left, bounds.top, bounds.right, bounds.bottom),
              std::tuple(1000L, 700L, 1200L, 800L));

    acc::AccessibleSpec broken;
    broken.name = u"unread";
    // The role alone fails. The name is there, so a reader that passed over the failure would have
    // text to return.
    broken.failures[acc::AccProperty::Role] = HRESULT(0x80070005u);
    // This window has the rectangle of the Flash window, which is still open, so the checks below
    // need the newer window to be the one hit.
    const win::POINT brokenAt = Registered(broken);
    // From here on this name hides the fixture's program of the same name.
    qlHtmlInfoClass other;
    EXPECT_FALSE(ops.getComboDDText(0, brokenAt.x, brokenAt.y, other));
    EXPECT_TRUE(traced.has("Exit: Failed: 80070005"));
    EXPECT_FALSE(ops.getListboxText(0, brokenAt.x, brokenAt.y, other));
    EXPECT_FALSE(ops.getFlashText(0, brokenAt.x, brokenAt.y, other));
    EXPECT_TRUE(traced.has("Failure code: 0x80070005"));
    EXPECT_TRUE(traced.has("getFlashText: Failed getting IAccessible"));
    // 0 stands for a role that could not be had; the next test gets it for a role given as text.
    EXPECT_EQ(ops.accRoleFromPoint(0, brokenAt.x, brokenAt.y), 0);
    EXPECT_TRUE(traced.has("Exit: qlHtmlOpsClass::accRoleFromPoint - failed getting role"));
}

// Takes accTextFromPoint through its choice between value and name. The value wins unless it is
// empty or begins with an [ignoreacc] entry; then the name stands in, if there is one. With
// checkRole 1 an object of role 30, a link, is refused before its text matters.
TEST_F(AccessibilityReaders, AccessibleTextAtAPoint) {
    // The role is a variant, so a case can give it as a number or as text.
    const auto spec = [](std::variant<LONG, std::u16string> role, std::u16string name,
                         std::u16string value) {
        acc::AccessibleSpec s;
        s.role = std::move(role);
        s.name = std::move(name);
        s.value = std::move(value);
        return s;
    };
    const struct {
        const char* what;
        acc::AccessibleSpec spec;
        long checkRole;
        Read read;  // code: unused
    } cases[] = {
        {"text: its value", spec(LONG(42), u"name", u"value"), 1, {true, 0, "value"}},
        {"a link with the role check", spec(LONG(30), u"link", u"http://x/"), 1, {false, 0, ""}},
        {"a link without it: its text, not its address",
         spec(LONG(30), u"link", u"http://x/"),
         0,
         {true, 0, "link"}},
        {"a value that is no address", spec(LONG(30), u"link", u"x.html"), 0, {true, 0, "x.html"}},
        {"a role as text passes", spec(u"text", u"", u"worded"), 1, {true, 0, "worded"}},
        {"an ignored value in another case: the name",
         spec(LONG(42), u"Go", u"CLICK TO go"),
         1,
         {true, 0, "Go"}},
        {"an ignored value without a name: the value, as nothing stands for it",
         spec(LONG(42), u"", u"Click to go"),
         1,
         {true, 0, "Click to go"}},
        {"no value: the name", spec(LONG(42), u"named", u""), 1, {true, 0, "named"}},
        {"neither", spec(LONG(42), u"", u""), 1, {true, 0, ""}},
    };
    for (const auto& c : cases) {
        // The windows of earlier cases stay open at the same point, so their objects are dropped
        // before the next one is registered.
        acc::ResetAccessibles();
        const win::POINT at = Registered(c.spec);
        // Filled beforehand, so that an untouched result would show: in the last case the call
        // succeeds and has to empty it.
        std::u16string out = u"before";
        const bool ok = ops.accTextFromPoint(0, at.x, at.y, out, c.checkRole);
        // After a refusal the content of out is left out of the comparison.
        EXPECT_EQ((Read{ok, 0, ok ? U8(out) : ""}), c.read) << c.what;
    }
    EXPECT_TRUE(traced.has("Exit: accTextFromPoint: role mismatch"));

    // Roles, and a role that is no number.
    const auto at = Registered(spec(LONG(30), u"", u""));
    EXPECT_EQ(ops.accRoleFromPoint(0, at.x, at.y), 30);
    EXPECT_TRUE(traced.has("Role identified: 30"));
    acc::ResetAccessibles();
    const auto worded = Registered(spec(u"link", u"", u""));
    EXPECT_EQ(ops.accRoleFromPoint(0, worded.x, worded.y), 0);
    EXPECT_TRUE(traced.has("Exit: qlHtmlOpsClass::accRoleFromPoint - Incorrect variant type"));
    // The page itself answers through the browser's document window.
    const auto link = *page.byId("a")->getBoundingClientRect();
    // The link's rectangle is in client coordinates of the document window, while the reader takes
    // screen ones. Two pixels in from the corner keeps the point inside the link.
    const auto onLink = win::ClientToScreen(browser.documentWindow(),
                                            {int(*link.left()) + 2, int(*link.top()) + 2});
    std::u16string text;
    // The page's own link behaves like the registered ones: refused with the role check, and read
    // by its text without it.
    EXPECT_FALSE(ops.accTextFromPoint(0, onLink.x, onLink.y, text, 1));
    ASSERT_TRUE(ops.accTextFromPoint(0, onLink.x, onLink.y, text, 0));
    EXPECT_EQ(U8(text), "a link");
}

// Checks row rectangles against the item height that the list box itself answers. With a height of
// 16 and a top of 100, the second row runs from 116 to 131, as the bottom is one less than the
// next row's top.
TEST_F(AccessibilityReaders, ListBoxRows) {
    const win::HWND list = browser.showFormWindow(*page.byId("list"));
    const auto rect = win::GetWindowRect(list);
    const long row = win::SendMessage(list, 0x01A1 /* LB_GETITEMHEIGHT */, 0, 0);
    ASSERT_GT(row, 0);
    const struct {
        const char* what;
        long y;
        long top;
    } cases[] = {
        {"first row", rect.top, rect.top},
        {"second row", rect.top + row + 1, rect.top + row},
        {"above the first row: the first", rect.top - 2, rect.top},
    };
    for (const auto& c : cases) {
        qlRect out;
        ASSERT_TRUE(ops.getListboxItemRect(list, out, 0, c.y)) << c.what;
        EXPECT_EQ(std::tuple(out.left, out.top, out.right, out.bottom),
                  std::tuple(long(rect.left), c.top, long(rect.right), c.top + row - 1))
            << c.what;
    }
    // A list box answering an item height of 0 or less, and no window at all.
    const win::HWND odd = other.CreateWindow({.className = u"Internet Explorer_TridentLstBox",
                                              .style = win::WS_VISIBLE,
                                              .rect = {0, 0, 100, 100}});
    // The window has the class of a list box and the height is answered by hand, so the refusal
    // comes from the height alone.
    for (const long height : {0L, -1L, -5L}) {
        other.Answer(odd, 0x01A1, [height](auto...) { return win::LRESULT(height); });
        qlRect out;
        EXPECT_FALSE(ops.getListboxItemRect(odd, out, 0, 50)) << height;
    }
    qlRect out;
    // This number serves as a handle that belongs to no window.
    EXPECT_FALSE(ops.getListboxItemRect(0x7FFFFFF0, out, 0, 50));
    EXPECT_FALSE(ops.getWindowBounds(0x7FFFFFF0, out));
    ASSERT_TRUE(ops.getWindowBounds(list, out));
    EXPECT_EQ(out.right - out.left, rect.width());
}

}  // namespace
}  // namespace vl::htmlctrl::testing
