// The shipped html.ini as a host meets it: the control set up with the program folder's file as
// it is shipped, a page in the model browser, and a unit started at a screen point, read back
// by its text code, its text and its spoken words.
#include <gtest/gtest.h>

#include <optional>

#include "htmlctrl/control/tests/host_kit.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace vl::htmlctrl::testing {
namespace {

namespace ie = HtmlctrlIE;

constexpr const char* kShippedRulesPage =
    "<html><head><title>Shipped rules</title></head><body>"
    "<p id=abbr>It rained. Then Mr. Smith walked home. The end.</p>"
    "<p id=short>Short.</p>"
    "<p id=us>Call (555) 123-4567 now.</p>"
    "<p id=uk>Ring 01234 567890 today.</p>"
    "<p id=intl>Dial +44 1234 567890 today.</p>"
    "<p id=intl2>Or +1 555 123 4567 from abroad.</p>"
    "<p><select id=combo><option>one<option selected>two</select> "
    "<select id=list size=3><option>red<option>green<option>blue</select></p>"
    "<p><select id=mirror><option>http://mirror.example/pub<option>file:local</select></p>"
    "<pre id=pre>    indented line of code\n    another line</pre>"
    "</body></html>";

// What a host reads of a unit.
struct UnitRead {
    long code = -1;
    std::string text;                // getText, for the codes of a text field
    std::vector<std::string> words;  // the spoken entries, for a text range or an equation
    friend bool operator==(const UnitRead&, const UnitRead&) = default;
};

std::ostream& operator<<(std::ostream& os, const UnitRead& read) {
    os << read.code << " \"" << read.text << "\"";
    for (const auto& word : read.words)
        os << " [" << word << "]";
    return os;
}

class ShippedRules : public ControlHostTest {
protected:
    void SetUp() override {
        ControlHostTest::SetUp();
        iniPath = WriteIni(ShippedText("html.ini"));
        page = Show(kShippedRulesPage);
        ASSERT_TRUE(win::model::ActivateWindow(browser.windows().frame));
    }
    // What a host reads of the unit started at the point: nothing when the start fails.
    static std::optional<UnitRead> StartAt(const Host& host, win::POINT at) {
        if (!host.yes(ie::startFromPoint, At(at))) return std::nullopt;
        UnitRead read;
        read.code = host.call(ie::getTextType).iVal;
        if (read.code == TXTCODE_RANGE || read.code == TXTCODE_EQUATION) {
            host.call(ie::getSpeechText);
            const long count = host.call(ie::getSpeechTextArraySize).lVal;
            for (long i = 0; i < count; ++i)
                read.words.push_back(host.text(ie::getSpeechTextArrayEntry, {LONG(i)}));
        } else {
            read.text = host.text(ie::getText);
        }
        return read;
    }
    win::POINT InWindow(win::HWND window, long dx, long dy) const {
        const auto r = win::GetWindowRect(window);
        return {int(r.left + dx), int(r.top + dy)};
    }
    // A point of the page, in pixels from the document window's top-left corner.
    win::POINT OnPage(long x, long y) const { return InWindow(window(), x, y); }

    Page page{""};
};

TEST_F(ShippedRules, EachKindOfUnitIsReadWithItsTextCodeAndWords) {
    const Host host = StartControl();
    const auto list = browser.showFormWindow(*page.byId("list"));
    const auto abbr = page.byId("abbr")->getBoundingClientRect();
    const auto shortLine = page.byId("short")->getBoundingClientRect();
    const auto pre = page.byId("pre")->getBoundingClientRect();
    const auto mirror = page.byId("mirror")->getBoundingClientRect();
    const long pageBottom = win::GetClientRect(window()).bottom;
    using Words = std::vector<std::string>;
    const struct {
        const char* what;
        win::POINT at;
        std::optional<UnitRead> read;
    } cases[] = {
        {"an abbreviation ends no sentence", OnText(page, "Then"),
         UnitRead{TXTCODE_RANGE, "", Words{"Then ", "Mr. ", "Smith ", "walked ", "home. "}}},
        {"a national number in brackets and with a hyphen", OnText(page, "(555)"),
         UnitRead{TXTCODE_RANGE, "", Words{"Call ", "(5 5 5 )", "1 2 3 - 4 5 6 7 ", "", "now."}}},
        {"a national number of two groups", OnText(page, "01234"),
         UnitRead{TXTCODE_RANGE, "", Words{"Ring ", "0 1 2 3 4 ", "5 6 7 8 9 0 ", "today."}}},
        {"an international number", OnText(page, "+44"),
         UnitRead{TXTCODE_RANGE, "",
                  Words{"Dial ", "+ 4 4 ", "1 2 3 4 ", "5 6 7 8 9 0 ", "today."}}},
        {"an international number of four groups", OnText(page, "+1"),
         UnitRead{TXTCODE_RANGE, "",
                  Words{"Or ", "+ 1 ", "5 5 5 ", "1 2 3 ", "4 5 6 7 ", "from ", "abroad."}}},
        {"a list box row", InWindow(list, 3, 20), UnitRead{TXTCODE_LISTTEXT, "green", {}}},
        {"blank space between paragraphs: the page's title, never its address",
         OnPage(20, (*abbr->bottom() + *shortLine->top()) / 2),
         UnitRead{TXTCODE_SPEAKONLY, "Shipped rules", {}}},
        {"blank space beside a short line", OnPage(*shortLine->right() - 5, *shortLine->top() + 6),
         UnitRead{TXTCODE_SPEAKONLY, "Shipped rules", {}}},
        {"blank space below the content, inside the window: the title too",
         OnPage(20, pageBottom - 10), UnitRead{TXTCODE_SPEAKONLY, "Shipped rules", {}}},
        {"a drop-down showing an option that begins like an address",
         OnPage(*mirror->left() + 4, *mirror->top() + 4),
         UnitRead{TXTCODE_FORMFIELD, "http://mirror.example/pub", {}}},
        {"a preformatted line's indentation: that line", OnPage(*pre->left() + 3, *pre->top() + 6),
         UnitRead{TXTCODE_RANGE, "", Words{"indented ", "line ", "of ", "code "}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartAt(host, c.at), c.read) << c.what;

    // An open drop-down list lies over the page.
    const auto dropDown = browser.openDropDown(*page.byId("combo"));
    EXPECT_EQ(StartAt(host, InWindow(dropDown, 3, 3)), (UnitRead{TXTCODE_DROPDOWNTEXT, "one", {}}));
}

// Where the page has no title nothing stands for its address, which the blank space then reads.
TEST_F(ShippedRules, BlankSpaceOfAPageWithoutATitleReadsItsAddress) {
    const Host host = StartControl();
    page = Show("<p id=a>One paragraph.</p><p id=b>Another.</p>");
    const auto a = page.byId("a")->getBoundingClientRect();
    const auto b = page.byId("b")->getBoundingClientRect();
    EXPECT_EQ(StartAt(host, OnPage(20, (*a->bottom() + *b->top()) / 2)),
              (UnitRead{TXTCODE_SPEAKONLY, U8(page.doc->url()), {}}));
}

}  // namespace
}  // namespace vl::htmlctrl::testing
