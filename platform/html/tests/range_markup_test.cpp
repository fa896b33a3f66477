// What a range's htmlText holds at its boundaries, and which element is its parent.
#include <gtest/gtest.h>

#include "platform/html/tests/page.h"

namespace vl::html::testing {
namespace {

// Loads small pages, takes ranges from them and compares the markup and parent element they report
// with literal strings. Most boundary rules are rows of a table, and one test loads a fresh page
// for each row and finds the row's text in it. The later tests cover what the table can't express:
// collapsed ranges, ranges moved to an element, and an element's own outerHTML and innerHTML.
struct MarkupCase {
    const char* rule;
    const char* html;
    const char* rangeText;  // found in the page's text
    const char* markup;
    const char* parent;
};

// Shared by the first six rows, which differ only in where the range starts and ends. "g wor"
// starts after "bi" inside the B, so its markup opens B first; its parent is P, the nearest
// element around both ends.
const char* kSentence = "<p>Hello <b>big</b> world.</p>";

const MarkupCase kMarkupCases[] = {
    {"inside one text run: only the text", kSentence, "llo", "llo", "P"},
    {"an element's whole text alone: no tags", kSentence, "big", "big", "B"},
    {"a range leaving an element closes it", kSentence, "big ", "<B>big</B> ", "P"},
    {"a range entering an element opens it", kSentence, "lo bi", "lo <B>bi</B>", "P"},
    {"a range starting inside an element opens it first", kSentence, "g wor", "<B>g</B> wor", "P"},
    {"a paragraph's whole text has no paragraph tags", kSentence, "Hello big world.",
     "Hello <B>big</B> world.", "P"},
    {"a word plus the block break shows the paragraph end", "<p>One end.</p><p>Next</p>",
     "end.\r\n", "<P>end.</P><P></P>", "BODY"},
    {"the break's markup is everything between the blocks",
     "<ul><li>One</li></ul><div><p>Two</p></div>", "\r\n", "<UL><LI></LI></UL><DIV><P></P></DIV>",
     "BODY"},
    {"a BR is its tag", "a<br>b", "a\r\nb", "a<BR>b", "BODY"},
    {"a form control is its element", "Name: <input type=text name=q> now", "Name:  now",
     "Name: <INPUT type=\"text\" name=\"q\"> now", "BODY"},
    {"preformatted line breaks are CR LF", "<pre>a\nb</pre>", "a\r\nb", "a\r\nb", "PRE"},
    {"text is escaped", "<p>x &amp; &lt;y&gt;&nbsp;z</p>", "x & <y> z", "x &amp; &lt;y&gt;&nbsp;z",
     "P"},
    {"markup between two words is kept", "<p>a<!--c--> <span chunk=\"1\">w1 w2</span> b</p>",
     "a w1", "a<!--c--> <SPAN chunk=\"1\">w1</SPAN>", "P"},
    {"an empty element between words is kept", "<p>a <a name=x></a>b</p>", "a b",
     "a <A name=\"x\"></A>b", "P"},
    // Text is written a stretch of characters at a time: the escapes and the characters that
    // take two units amid a stretch, and a range that ends right after an escape.
    {"a character beyond the basic plane amid escapes", "<p>a&lt;\xF0\x9F\x98\x80&amp;b</p>",
     "a<\xF0\x9F\x98\x80&b", "a&lt;\xF0\x9F\x98\x80&amp;b", "P"},
    {"quotes in text stay as they are", "<p>say \"hi\" &gt; 'yo'</p>", "say \"hi\" > 'yo'",
     "say \"hi\" &gt; 'yo'", "P"},
    {"a range ending right after an escape", "<p>x &amp; y z</p>", "x &", "x &amp;", "P"},
    {"a tab inside preformatted text is written as it is", "<pre>a\tb\nc</pre>", "a\tb\r\nc",
     "a\tb\r\nc", "PRE"},
    {"an attribute escapes its quote, ampersand and no-break space, not its angle brackets",
     "a <input name=q value='x\"&amp;&nbsp;<>'> b", "a  b",
     "a <INPUT name=\"q\" value=\"x&quot;&amp;&nbsp;<>\"> b", "BODY"},
};

TEST(RangeMarkup, BoundariesAreTheFixtures) {
    for (const auto& c : kMarkupCases) {
        Page page(c.html);
        auto r = page.find(c.rangeText);
        // Shows that the range covers the intended text, so a mismatch below concerns markup or
        // parent, not the lookup.
        EXPECT_EQ(U8(r->text()), c.rangeText) << c.rule;
        EXPECT_EQ(U8(r->htmlText()), c.markup) << c.rule;
        EXPECT_EQ(U8(r->parentElement()->tagName()), c.parent) << c.rule;
    }
}

TEST(RangeMarkup, ACollapsedRangeHasNoMarkupAndLiesInTheElementAfterIt) {
    Page page("<p>Hello <b>big</b> world.</p><p>Next</p>");
    struct {
        const char* before;  // the range collapses at the start of this text
        const char* parent;
    } cases[] = {{"big", "B"}, {"ig", "B"}, {" world", "P"}, {"Next", "P"}};
    for (const auto& c : cases) {
        auto r = page.find(c.before);
        // Keeps the start. For "big" that spot is also where "Hello " ends, outside the B, yet B
        // is expected: the text that follows decides.
        r->collapse(true);
        EXPECT_EQ(U8(r->htmlText()), "") << c.before;
        EXPECT_EQ(U8(r->parentElement()->tagName()), c.parent) << c.before;
    }
    auto end = page.all();
    end->collapse(false);
    // Both paragraphs are P, so a tag name could not tell them apart, but their text can. Nothing
    // follows the page's end, so the last paragraph is the parent.
    EXPECT_EQ(U8(end->parentElement()->innerText()), "Next");
}

TEST(RangeMarkup, AnElementsRangeHasThatElementOrADeeperOneAsParent) {
    Page page("<div id=d><p id=p>Some <i>text</i></p><p id=q><b id=b>All bold</b></p></div>");
    for (const auto& [id, parent] : {std::pair{"d", "d"}, {"p", "p"}, {"q", "b"}, {"b", "b"}}) {
        auto r = page.all();
        ASSERT_TRUE(r->moveToElementText(*page.byId(id)));
        EXPECT_TRUE(r->parentElement()->sameAs(*page.byId(parent))) << id;
    }
}

TEST(RangeMarkup, ElementMarkupKeepsThePagesText) {
    Page page(
        "<p id=p title='a \"q\"'>x  <br>&amp;<img src=i.png alt=''><script>if (a<b) "
        "f();</script></p>");
    // The two blanks before the BR stay two and the text's ampersand is escaped, but the < inside
    // SCRIPT stays raw, because script content is not read as escaped text.
    EXPECT_EQ(U8(page.byId("p")->outerHTML()),
              "<P id=\"p\" title=\"a &quot;q&quot;\">x  <BR>&amp;<IMG src=\"i.png\" alt=\"\">"
              "<SCRIPT>if (a<b) f();</SCRIPT></P>");
    EXPECT_EQ(U8(page.byId("p")->innerHTML()),
              "x  <BR>&amp;<IMG src=\"i.png\" alt=\"\"><SCRIPT>if (a<b) f();</SCRIPT>");
}

}  // namespace
}  // namespace vl::html::testing
