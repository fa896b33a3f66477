// The text stream: what a page reads as, and that every element's part of it is its innerText.
#include <gtest/gtest.h>

#include "platform/html/tests/page.h"

namespace vl::html::testing {
namespace {

// Builds pages from markup or raw bytes and compares what they read as with the exact text
// expected. One table of fixtures feeds two tests: the first reads each page whole, through a
// range and through its body, the second goes through its elements and requires range and
// innerText to agree. The other tests make pages of their own, for elements without a range,
// titles, encodings, hidden headings, deep nesting and great size. Expected texts are UTF-8 with
// CR LF for a break.
struct StreamCase {
    const char* rule;
    const char* html;
    const char* text;
    // Where the range of the whole page ends, in positions and not in characters of `text`.
    // "one\r\ntwo" has 8 characters but ends at 7, since a break is one position. The row with an
    // image, a text box and a select reads as 7 characters but ends at 10, since each of the three
    // takes a position and adds no text.
    long positions;  // -1: not checked
};

// A row added here is run by both tests that follow. The longest count, 80, adds up so: four words
// of ten letters with a blank after each make 44; a character, the image, a character and a blank
// make 48; a word and the BR make 59; a word, the no-break space and a word make 80.
const StreamCase kStreamCases[] = {
    {"white space collapses across inline elements", "<p>Hello   <b>big</b>\n world.</p>",
     "Hello big world.", -1},
    {"blanks at block edges are dropped", "  <p>  lead and trail  </p>  ", "lead and trail", -1},
    {"a block boundary reads as CR LF", "<p>one</p><p>two</p>", "one\r\ntwo", 7},
    {"nested boundaries give one break", "<div><p>a</p></div><div><p>b</p></div>", "a\r\nb", 3},
    {"empty blocks add nothing", "<p>a</p><p></p><p> </p><p>b</p>", "a\r\nb", 3},
    {"list items and table cells are blocks",
     "<ul><li>one</li><li>two</li></ul><table><tr><td>c1</td><td>c2</td></tr></table>",
     "one\r\ntwo\r\nc1\r\nc2", -1},
    {"each BR is a break", "a<br>b<br><br>c", "a\r\nb\r\n\r\nc", 6},
    {"a BR ending a block takes the block's break", "<p>a<br></p><p>b</p>", "a\r\nb", 3},
    {"blanks before a BR and after it are dropped", "a <br> b", "a\r\nb", 3},
    {"PRE keeps its blanks and line breaks", "<pre>x  y\n\n  z</pre>", "x  y\r\n\r\n  z", 9},
    {"images and form controls take one position and read as nothing",
     "a<img src=i.png>b <input type=text> c <select><option>o</option></select>d", "ab  c d", 10},
    {"hidden inputs take no position", "a<input type=hidden value=h>b", "ab", 2},
    {"no-break spaces are kept and read as blanks", "<p>a&nbsp;&nbsp;b&nbsp;</p>", "a  b ", 5},
    {"head, scripts, styles and comments are not read",
     "<head><title>T</title><style>p{}</style></head><body>x<script>var a;</script> y<!-- c "
     "--></body>",
     "x y", 3},
    {"entities are decoded", "<p>a &amp; b &lt;c&gt;</p>", "a & b <c>", -1},
    {"characters beyond the basic plane are one position", "<p>a\xF0\x9F\x98\x80z</p>",
     "a\xF0\x9F\x98\x80z", 3},
    {"a text of many positions keeps each in place, its objects and breaks among them",
     "<p>abcdefghij abcdefghij abcdefghij <b>abcdefghij</b> \xF0\x9F\x98\x80<img "
     "src=i.png>\xF0\x9F\x98\x80 abcdefghij<br>abcdefghij&nbsp;abcdefghij</p>",
     "abcdefghij abcdefghij abcdefghij abcdefghij \xF0\x9F\x98\x80\xF0\x9F\x98\x80 "
     "abcdefghij\r\nabcdefghij abcdefghij",
     80},
    // What the page hides is not read; its markup stays.
    {"display:none in a style attribute, in any case, with blanks, comments and !important",
     "<p>a <span style='display:none'>x</span><span style='color:red; DISPLAY : None "
     "!IMPORTANT'>x</span><span style='display:/* c */none;'>x</span>b</p>"
     "<h2 style=\"display:none\">Hidden heading</h2><p>c</p>",
     "a b\r\nc", 5},
    {"the last valid display wins, an important one over later ones",
     "<p><i style='display:none;display:inline'>1</i><i style='display:none!important;"
     "display:inline'>x</i><i style='display:none; display:nonsense'>x</i><i "
     "style='display:inline; display:none'>x</i><i style='/* display:none */ color:red'>2</i><i "
     "style='content:\"a;display:none\"'>3</i></p>",
     "123", 3},
    {"the hidden attribute and a closed dialog, which a style's display overrides and "
     "display:revert does not",
     "<p hidden>x</p><p>a</p><p hidden style='display:block'>b</p><p hidden "
     "style='display:revert'>x</p><dialog>x</dialog><dialog open>c</dialog><dialog "
     "style='display:block'>d</dialog>",
     "a\r\nb\r\nc\r\nd", 7},
    {"visibility:hidden hides an element's own text; a visible child within it shows",
     "<div style='visibility:hidden'><p>x</p>x<img src=i.png> <b style='visibility: visible'>a"
     "</b> x<i style='visibility:inherit'>x</i></div><p style='visibility:collapse'>x</p><p>b</p>",
     "a\r\nb", 3},
    {"a closed details shows its first summary; an open one all it holds",
     "<details><summary>One</summary>x<p>x</p><summary>x</summary></details><details "
     "open><summary>Two</summary>more</details>",
     "One\r\nTwo\r\nmore", 12},
    {"an SVG's description, title and metadata are not read; its text elements are words apart",
     "<p>see<svg><desc>x</desc><title>x</title><metadata>x</metadata><text>shown</text><text>"
     "label</text></svg>end <svg><text hidden>a</text><text style='display:none'>x</text></svg>"
     "</p>",
     "see shown label end a", 21},
    {"a ruby's base and its reading are words apart; its parentheses are not read",
     "<p><ruby>\xE6\xBC\xA2<rp>(</rp><rt>kan</rt><rp>)</rp></ruby> ji</p>", "\xE6\xBC\xA2 kan ji",
     8},
    {"a formula's semantics shows its first element: its annotations (the source, another "
     "markup) are not read unless their style shows them; outside MathML the name means nothing",
     "<p>a <math><semantics><mi>x</mi><annotation encoding='application/x-tex'>\\frac{p}{q}"
     "</annotation><annotation-xml encoding='MathML-Content'><ci>c</ci></annotation-xml>"
     "<annotation-xml encoding='text/html'><b>h</b></annotation-xml></semantics></math> b "
     "<math><semantics><mi>y</mi><annotation style='display:inline'>z</annotation></semantics>"
     "</math> <semantics><i>c</i><i>d</i></semantics></p>",
     "a x b yz cd", 11},
    {"the page's body and html show whatever they say",
     "<html style='visibility:hidden' hidden><body style='display:none'><p>a</p></body></html>",
     "a", 1},
};

TEST(TextStream, ReadsAsTheFixturesSay) {
    for (const auto& c : kStreamCases) {
        Page page(c.html);
        EXPECT_EQ(U8(page.all()->text()), c.text) << c.rule;
        // The body has to give the same text as the range over the whole page, which was reached
        // another way.
        EXPECT_EQ(U8(page.doc->body()->innerText()), c.text) << c.rule;
        if (c.positions >= 0) {
            EXPECT_EQ(page.all()->span().end, c.positions) << c.rule;
        }
    }
}

TEST(TextStream, AnElementsRangeReadsItsInnerText) {
    for (const auto& c : kStreamCases) {
        Page page(c.html);
        auto all = page.doc->all();
        for (long i = 0; i < *all->length(); ++i) {
            auto element = all->item(i);
            // A new range for each element, so that no result depends on where the element before
            // it left the range.
            auto range = page.all();
            // Elements that are not shown have no range but may still have an innerText, as an
            // option does in the next test, so the two cannot be compared for them.
            if (!range->moveToElementText(*element)) continue;
            EXPECT_EQ(U8(range->text()), U8(element->innerText()))
                << c.rule << ": " << U8(element->tagName());
        }
    }
}

// Having a range and having text are separate: the option is refused as a range, yet its innerText
// reads with its blanks collapsed, and so does the title from within the head.
TEST(TextStream, ElementsThatAreNotShownHaveNoRangeButKeepTheirText) {
    Page page(
        "<head><title> The  title </title><script>var x = 1;</script></head>"
        "<body><p id=p>text</p><select><option id=o> first  option </option></select>"
        "<input type=hidden id=h></body>");
    for (const char* id : {"o", "h"})
        EXPECT_FALSE(page.all()->moveToElementText(*page.byId(id))) << id;
    // The head has no id here, so it is reached as the root's first child; the tag name is checked
    // to be sure the refusal below is about the head.
    auto head = page.doc->documentElement()->children()->item(0);
    EXPECT_EQ(U8(head->tagName()), "HEAD");
    EXPECT_FALSE(page.all()->moveToElementText(*head));
    EXPECT_EQ(U8(page.byId("o")->innerText()), "first option");
    EXPECT_EQ(U8(page.doc->title()), "The title");
    // The counterpart: a paragraph that is shown does get a range, so the refusals above are not
    // the answer to everything.
    auto range = page.all();
    ASSERT_TRUE(range->moveToElementText(*page.byId("p")));
    EXPECT_EQ(U8(range->text()), "text");
}

// An SVG's title is a tooltip, not the page's title.
TEST(TextStream, ThePagesTitleIsItsFirstHtmlTitle) {
    EXPECT_EQ(U8(Page("<svg><title>Tip</title></svg><p>x</p>").doc->title()), "");
    // The SVG's title comes first in the markup, and the later HTML one must still be taken.
    EXPECT_EQ(U8(Page("<svg><title>Tip</title></svg><title>Page</title>").doc->title()), "Page");
}

// The break between the two paragraphs shows up only in the text of the DIV that holds both,
// neither at the end of the first nor at the start of the second.
TEST(TextStream, BlockBreaksBelongToNeitherBlock) {
    Page page("<div id=d><p id=a>one</p><p id=b>two</p></div>");
    EXPECT_EQ(U8(page.byId("a")->innerText()), "one");
    EXPECT_EQ(U8(page.byId("b")->innerText()), "two");
    EXPECT_EQ(U8(page.byId("d")->innerText()), "one\r\ntwo");
}

// A page's text in UTF-16 with its byte order mark, as an editor saves it.
std::string Utf16Page(std::u16string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Goes by units, not characters: a surrogate pair is written as its two units, and a lone
    // surrogate passes through as it is, which the row on malformed UTF-16 needs.
    for (const char16_t unit : text) {
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        // The braces make a string of exactly two chars, so a zero byte is kept: U+00E9 becomes E9
        // 00 in little endian and 00 E9 in big endian.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST(TextStream, APageIsReadByItsByteOrderMarkElseAsUtf8ElseAsWindows1252) {
    // The title and the text hold letters of two bytes in UTF-8 and a character beyond the basic
    // plane; the page declares Windows-1252, which a byte order mark overrules.
    const std::u16string page =
        u"<html><head><meta charset=windows-1252><title>Caf\u00E9</title></head>"
        u"<body><p>Caf\u00E9 \u201Cquoted\u201D \U0001F600</p></body></html>";
    const char* const read = "Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D \xF0\x9F\x98\x80";
    // The row without a declaration cuts 27 characters, the length of the whole meta tag, so the
    // two must change together. Some literals are split after a hex escape because the next
    // letter, a b, would otherwise be read as another hex digit of it.
    const struct {
        const char* reason;
        // A std::string rather than a pointer, since the UTF-16 pages are full of zero bytes, at
        // which a C string would end.
        std::string bytes;
        // In UTF-8, whatever the bytes were. When a page falls back to Windows-1252 each byte is a
        // character of its own: C0 80, an overlong form, reads as U+00C0 and U+20AC. The row after
        // it takes valid neighbours of the refused forms, such as ED 9F BF, which is U+D7FF, the
        // last value before the surrogates.
        const char* text;
        // Empty for the pages that have no title element.
        const char* title;
    } kCases[] = {
        {"UTF-16 little endian by its mark", Utf16Page(page, false), read, "Caf\xC3\xA9"},
        {"UTF-16 big endian by its mark", Utf16Page(page, true), read, "Caf\xC3\xA9"},
        {"UTF-8 by its mark, which is no text", "\xEF\xBB\xBF" + text::ToUtf8(page), read,
         "Caf\xC3\xA9"},
        {"UTF-8 without a mark or a declaration",
         text::ToUtf8(page).replace(text::ToUtf8(page).find("<meta"), 27, ""), read, "Caf\xC3\xA9"},
        {"bytes that are not UTF-8 and no mark: Windows-1252",
         "<title>Caf\xE9</title><p>caf\xE9 \x93quoted\x94</p>",
         "caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D", "Caf\xC3\xA9"},
        {"overlong forms, a surrogate and a value past U+10FFFF only look like UTF-8: "
         "Windows-1252",
         "<p>\xC0\x80 \xE0\x80\x80 \xED\xB0\x80 \xF4\xB0\x80\x80</p>",
         "\xC3\x80\xE2\x82\xAC \xC3\xA0\xE2\x82\xAC\xE2\x82\xAC "
         "\xC3\xAD\xC2\xB0\xE2\x82\xAC \xC3\xB4\xC2\xB0\xE2\x82\xAC\xE2\x82\xAC",
         ""},
        {"the characters next to those ranges are UTF-8",
         "<p>\xC2\xA9\xDF\xBF \xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80 "
         "\xF0\x90\x80\x80\xF4\x8F\xBF\xBD</p>",
         "\xC2\xA9\xDF\xBF \xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80 "
         "\xF0\x90\x80\x80\xF4\x8F\xBF\xBD",
         ""},
        {"a UTF-8 mark keeps a malformed byte from turning the page into Windows-1252",
         "\xEF\xBB\xBF<p>caf\xC3\xA9 \xE9</p>", "caf\xC3\xA9 \xEF\xBF\xBD", ""},
        {"a lone surrogate and a last half unit in UTF-16 read as replacement characters",
         Utf16Page(u"<p>a\xD800"
                   u"b</p>",
                   false) +
             "x",
         "a\xEF\xBF\xBD"
         "b\r\n\xEF\xBF\xBD",
         ""},
        {"the letters \xC3\xBF\xC3\xBE written in UTF-8 are text, not a mark",
         "\xC3\xBF\xC3\xBE<p>x</p>", "\xC3\xBF\xC3\xBE\r\nx", ""},
        {"a mark alone is an empty page", "\xFF\xFE", "", ""},
    };
    for (const auto& c : kCases) {
        // Hides the expected text of the same name, which the rows have already taken.
        Page read(c.bytes);
        EXPECT_EQ(U8(read.all()->text()), c.text) << c.reason;
        EXPECT_EQ(U8(read.doc->title()), c.title) << c.reason;
    }
}

// A page laid out as generated reference pages are: before each section a heading of an element
// the page makes up (<h _id=...>) that it hides with an inline style, then the section's anchor,
// heading and paragraphs. It reads as the same page without the hidden headings, and none of them
// has a range.
TEST(TextStream, APageThatHidesAHeadingBeforeEachSectionReadsAsItsVisibleText) {
    constexpr int kSections = 12;
    std::string page =
        "<html><head><title>Reference</title></head><body><div class=nav>"
        "<a href=index.html>Home</a> <a href=toc.html>Contents</a></div>"
        "<h1>Reference</h1><p>The commands below, one section each.</p>";
    // Copied once the common start is written; from here on the two pages differ only in the
    // hidden headings.
    std::string shown = page;
    for (int i = 0; i < kSections; ++i) {
        const std::string name = "command_" + std::to_string(i);
        // Goes into `page` alone, while the section built next is added to both.
        page += "<h _id=" + name + " style=\"display:none\"> COMMAND " + name + "</h>";
        const std::string section = "<hr><a name=\"" + name + "\"></a><h2>COMMAND " + name +
                                    "</h2><p><b>COMMAND</b> " + name +
                                    " = <i>N</i>;</p><p>Section " + std::to_string(i) +
                                    " says what the command does.</p>";
        page += section;
        shown += section;
    }
    page += "</body></html>";
    shown += "</body></html>";

    const Page read(page);
    const Page without(shown);
    // Compared inside EXPECT_TRUE, so a failure says that the texts differ without printing them
    // both.
    EXPECT_TRUE(U8(read.all()->text()) == U8(without.all()->text()));
    auto hidden = read.doc->all()->tags(u"H");
    // Stops the test if the headings are not found, as the loop below would then have nothing to
    // check. The count also shows that the name H takes in neither the H1 nor the H2 of each
    // section, which would make it 25.
    ASSERT_EQ(*hidden->length(), kSections);
    for (long i = 0; i < kSections; ++i)
        EXPECT_FALSE(read.all()->moveToElementText(*hidden->item(i)))
            << U8(hidden->item(i)->innerText());
}

// A walk over the tree that called itself once for each level could need 100,000 frames here, so
// building the page, reading it and writing its markup all have to do without that.
TEST(TextStream, DeeplyNestedPagesDoNotExhaustTheStack) {
    std::string html;
    for (int i = 0; i < 100000; ++i)
        html += "<span>";
    html += "deep";
    Page page(html);
    EXPECT_EQ(U8(page.all()->text()), "deep");
    // The text lies inside the spans, so the parent of its range is a SPAN and not the BODY.
    EXPECT_EQ(U8(page.all()->parentElement()->tagName()), "SPAN");
    // Each span is written with its end tag, though the source closes none: 13 characters for the
    // two tags, 100,000 times, then 4 for "deep" and 13 for the body's own tags, 1,300,017 in all.
    EXPECT_EQ(page.doc->body()->outerHTML()->size(), 100000 * 13 + 4 + 13);
}

// A page whose texts fill a large text store (one text longer than a later block would be), whose
// arrays are mapped apart, and whose parser hands over a text and an attribute value longer than
// its arena's small blocks: every text reads back whole and in order. A page built after it, in
// the memory it left, reads as its own.
TEST(TextStream, ALargePageReadsBackWhole) {
    // Starts with a letter of two bytes in UTF-8, so that the text is not plain ASCII and its
    // length in bytes differs from its length in UTF-16 units.
    const std::string longText = "\xC3\xA9" + std::string(1'100'000, 'w');
    const std::string longTitle(2000, 't');
    std::string html = "<p id=a title=" + longTitle + ">" + longText + "</p>";
    std::string expected = longText;
    for (int i = 0; i < 3000; ++i) {
        // The number makes each paragraph different, so one that is lost, repeated or out of place
        // changes the whole text.
        const std::string words = "r" + std::to_string(i) + " \xC3\xA9t\xC3\xA9";
        html += "<p>" + words + "</p>";
        expected += "\r\n" + words;
    }
    Page page(html);
    EXPECT_TRUE(U8(page.all()->text()) == expected);
    // In UTF-16 units: the first letter counts as 1 here, though it took two bytes in the source.
    EXPECT_EQ(page.byId("a")->innerText()->size(), 1 + 1'100'000u);
    // The source gives the value without quotes and the markup is written with them, hence the
    // quotes in the search.
    EXPECT_NE(U8(page.byId("a")->outerHTML()).find("title=\"" + longTitle + "\""),
              std::string::npos);
    // Has to come before the next page is built: with both alive at once, the second could not
    // take up the memory of the first.
    page.doc.reset();
    // Another letter than the first page's, so anything left over from that page would show in the
    // text.
    Page next("<p>" + std::string(600'000, 'n') + "</p><p>end</p>");
    EXPECT_TRUE(U8(next.all()->text()) == std::string(600'000, 'n') + "\r\nend");
}

}  // namespace
}  // namespace vl::html::testing
