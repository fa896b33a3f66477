// The nesting limit: deep pages parse in linear time with their text intact, shallow pages are
// left exactly as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/html/nesting_limit.h"
#include "platform/html/parser_arena.h"
#include "platform/html/tests/page.h"
#include "platform/html/tests/tag_soup.h"
#include "platform/html/tree.h"

namespace vl::html::testing {
namespace {

std::string Repeat(std::string_view s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

std::uint32_t DeepestElement(const detail::Tree& tree) {
    std::uint32_t deepest = 0;
    for (auto e : tree.elements())
        deepest = std::max(deepest, tree.node(e).depth);
    return deepest;
}

struct RewriteCase {
    const char* rule;
    std::string html;
    std::optional<std::string> rewritten;  // nothing: left as it is
    std::size_t maxDepth = 3;
};

TEST(Nesting, RewritesOnlyWhatGoesDeeperThanTheLimit) {
    const RewriteCase cases[] = {
        {"an element below the limit ends the one open there; its own end tag is dropped",
         "<div><div><div><div><div>x</div></div></div></div></div>",
         "<div><div><div><div></div><div>x</div></div></div></div>"},
        {"deeper elements become siblings at the limit, each with its own content",
         "<b><i><u><s>1<em>2<q>3</q>4</em>5</s></u></i></b>",
         "<b><i><u><s>1</s><em>2</em><q>3</q>45</u></i></b>"},
        {"the limit counts the elements that are open, not the tags seen",
         "<div><div><div></div></div><div><div></div></div></div>", std::nullopt},
        {"void elements and self-closing SVG elements open nothing",
         "<div><p><span><br><img><input>x<svg><path/><circle/></svg></span></p></div>",
         std::nullopt},
        {"paragraphs, list items, cells and options end each other; a row's section is "
         "implied",
         "<div><p>a<p>b<ul><li>c<li>d</ul><table><tr><td>e<td>f<tr><td>g</table>"
         "<select><option>h<option>i</select><dl><dt>j<dd>k<dt>l</dl>",
         std::nullopt, 5},
        {"the implied section counts: a cell at the limit ends its row first",
         "<div><table><tr><td>e</table></div>", "<div><table><tr></tr><td>e</table></div>"},
        {"formatting elements that the parser re-opens count as open: the latest is ended "
         "before the text that would re-open it",
         "<p><b><i><u>x</p><p>y</p>", "<p><b><i><u>x</p><p></u>y</p>"},
        {"a table row outside a table opens nothing", "<div><tr><div><tr><div>x</div></div></div>",
         std::nullopt},
        {"markup in comments, attributes and raw text is not markup",
         "<div><!-- <div><div><div> --><p title='<div><div><div>'>"
         "<script>'<div><div><div>'</script><textarea><div><div><div></textarea></p></div>",
         std::nullopt},
        {"PLAINTEXT holds the rest of the page as text", "<p><plaintext><div><div><div><div><div>",
         std::nullopt},
        {"framesets in the body's place nest as their tags say; deeper than the limit they are "
         "left out, their end tags too",
         "<frameset><frameset><frameset><frameset><frame></frameset></frameset></frameset>"
         "</frameset>",
         "<frameset><frameset><frameset><frame></frameset></frameset></frameset>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detail::LimitNesting(c.html, c.maxDepth), c.rewritten) << c.rule;
}

// Markup that makes the parser build more than its tags: formatting elements it re-opens after
// every paragraph, blocks it keeps open while it moves the formatting around them, rows it
// ignores. Each page keeps within the limit and makes elements in proportion to its size, and
// keeps every word.
TEST(Nesting, WhatTheParserReopensOrMovesStaysWithinTheLimit) {
    const struct {
        const char* pattern;
        const char* unit;      // "%" is a number of its own each time
        bool pageText = true;  // its words are page text
    } patterns[] = {
        {"an unclosed B re-opened after each paragraph", "<b>w <p>"},
        {"FONT with attributes of its own, re-opened", "<font color=\"#%\">w <p>"},
        {"formatting opened after each paragraph starts", "<p><i id=%>w "},
        {"a link around a block, opened again", "<a href=x><div>w "},
        {"NOBR repeated", "<nobr>w "},
        {"B closed inside the block it holds", "<b><div>w </b>"},
        {"rows and blocks outside a table", "<blockquote><tr><div>w "},
        {"cells of a table inside the last cell", "<table><tr><td>w "},
        {"a select holding blocks, which it ignores", "<select><div>w ", false},
        {"SVG and MathML inside each other", "<svg><foreignObject><math><mi>w "},
        {"a form ended around a block that stays open", "<form><div>w </form>"},
        {"forms in a template, whose end tags the parser ignores around a block",
         "<template><form><div>w </form>", false},
    };
    constexpr std::size_t kUnits = 3000;
    for (const auto& p : patterns) {
        SCOPED_TRACE(p.pattern);
        std::string html;
        for (std::size_t n = 0; n < kUnits; ++n) {
            for (const char* c = p.unit; *c; ++c)
                html += *c == '%' ? std::to_string(n) : std::string(1, *c);
        }
        Page page(html);
        const auto& tree = *page.doc->tree();
        EXPECT_LE(DeepestElement(tree), detail::kMaxNesting + 3);
        EXPECT_LE(tree.elements().size(), html.size() / 2 + 1024);
        if (!p.pageText) continue;
        const std::string text = U8(page.all()->text());
        std::size_t words = 0;
        for (std::size_t at = text.find('w'); at != std::string::npos; at = text.find('w', at + 1))
            ++words;
        EXPECT_EQ(words, kUnits);
    }
}

std::string Repeated(std::string_view unit, std::size_t bytes) {
    std::string html = "<html><body>";
    while (html.size() < bytes)
        html += unit;
    return html;
}

// Nine formatting tags left open before each paragraph: the parser would re-open every one of
// them (up to three of a kind) at each paragraph's text, some twenty elements for each fifty bytes.
// What it builds stays within a few times the same tags closed where they open.
TEST(Nesting, FormattingLeftOpenBeforeEachParagraphBuildsLikeAFlatPage) {
    const std::size_t bytes = 2 << 20;
    const Page open(Repeated("<b><i><u><s><em><tt><big><small><strong><p>w ", bytes));
    const Page flat(
        Repeated("<p><b><i><u><s><em><tt><big><small><strong>w "
                 "</strong></small></big></tt></em></s></u></i></b>",
                 bytes));
    const auto& a = *open.doc->tree();
    const auto& b = *flat.doc->tree();
    EXPECT_LE(a.elements().size(), 3 * b.elements().size());
    EXPECT_LE(a.nodeCount(), 3 * b.nodeCount());
    EXPECT_LE(a.parserPeakBytes(), 3 * b.parserPeakBytes());
    EXPECT_LT(a.parserPeakBytes(), 160u << 20) << "it took 2.6 GB for one megabyte";
}

TEST(Nesting, FramesetsNestedWithoutEndStopAtTheLimit) {
    std::string html = "<html>";
    while (html.size() < (1 << 20))
        html += "<frameset>";
    const Page page(html);
    EXPECT_LE(page.doc->tree()->elements().size(), detail::kMaxNesting + 8);
    EXPECT_LE(DeepestElement(*page.doc->tree()), detail::kMaxNesting + 3);
}

// The parser's memory is bounded whatever the markup: past the arena's limit the parse is left,
// everything it held freed with the arena.
TEST(Nesting, TheParserArenaEndsAParseThatTakesMoreThanItsLimit) {
    const std::string html = Repeated("<b>w", 1 << 20);
    detail::ParserArena arena(4 << 20);
    EXPECT_THROW(arena.Parse(html), detail::ParseTooLarge);
    EXPECT_LE(arena.peakBytes(), 4u << 20);
}

TEST(Nesting, AHundredThousandDeepPageKeepsItsElementsAndText) {
    const std::size_t deep = 100'000;
    const std::string html = Repeat("<div>", deep) + "x" + Repeat("</div>", deep) + "<p>after</p>";
    ASSERT_GT(html.size(), 1'100'000u);
    Page page(html);
    const auto& tree = *page.doc->tree();
    EXPECT_EQ(*page.doc->all()->tags(u"DIV")->length(), long(deep));
    EXPECT_LE(DeepestElement(tree), detail::kMaxNesting + 3);  // with HTML and BODY
    EXPECT_EQ(U8(page.all()->text()), "x\r\nafter");
    // The end tags of the elements ended early are dropped, not applied to shallower ones.
    auto after = page.find("after")->parentElement();
    EXPECT_EQ(U8(after->tagName()), "P");
    EXPECT_EQ(U8(after->parentElement()->tagName()), "BODY");
}

// Elements above the word's, HTML included.
std::size_t DepthOf(const Page& page, const char* word) {
    std::size_t depth = 0;
    for (auto e = page.find(word)->parentElement(); e; e = e->parentElement())
        ++depth;
    return depth;
}

// A page that goes a little past the limit keeps it; one that has had as many elements ended at
// the limit as the limit lets nest goes on at the shallower depth, each word still in its own
// block and in order.
TEST(Nesting, APageThatFillsTheLimitGoesOnShallower) {
    const auto nested = [](int levels) {
        std::string html;
        for (int i = 0; i < levels; ++i)
            html += "<div>w" + std::to_string(i) + " ";
        return html;
    };
    const Page past(nested(detail::kMaxNesting + 100));
    EXPECT_EQ(DepthOf(past, "w300"), detail::kMaxNesting + 3) << "at the limit, with BODY, HTML";
    const std::size_t levels = 3 * detail::kMaxNesting;
    const Page deep(nested(int(levels)));
    EXPECT_EQ(DepthOf(deep, "w300"), detail::kMaxNesting + 3) << "before the limit is filled";
    EXPECT_EQ(DepthOf(deep, ("w" + std::to_string(levels - 1)).c_str()),
              detail::kDeepPageNesting + 3);
    const std::string text = U8(deep.all()->text());
    EXPECT_EQ(text.substr(0, 8), "w0\r\nw1\r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::ptrdiff_t(levels - 1));
}

TEST(Nesting, DeepInlineTextReadsAsItWouldNested) {
    // A word at every level of a deep inline nest: the stream reads them in order.
    std::string html, expected;
    for (int i = 0; i < 2000; ++i) {
        html += "<span>w" + std::to_string(i) + " ";
        expected += "w" + std::to_string(i) + " ";
    }
    html += Repeat("</span>", 2000);
    expected.pop_back();
    Page page(html);
    EXPECT_EQ(U8(page.all()->text()), expected);
    EXPECT_LE(DeepestElement(*page.doc->tree()), detail::kMaxNesting + 3);
}

// How deep the parser's own tree goes for the markup the limit leaves it: how many open
// elements it searches for each tag.
std::size_t ParserDepth(std::string_view html) {
    const auto limited = detail::LimitNesting(html);
    detail::ParserArena arena;
    const GumboOutput* output = arena.Parse(limited ? *limited : html);
    std::size_t deepest = 0;
    std::vector<std::pair<const GumboNode*, std::size_t>> pending{{output->root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
        for (unsigned i = 0; i < node->v.element.children.length; ++i)
            pending.emplace_back(static_cast<const GumboNode*>(node->v.element.children.data[i]),
                                 depth + 1);
    }
    return deepest;
}

// A template's content is read as a body or as a table's parts, as its first start tag other
// than the head's says; table parts in a body are ignored. Where the limit took them for a table
// (or never saw the tag that decided), the parser nested thousands deep and searched them all
// for each tag.
TEST(Nesting, ATemplatesContentNestsNoDeeperThanTheLimit) {
    const struct {
        const char* reason;
        const char* start;
        const char* unit;
    } kCases[] = {
        {"table sections in a template's body are ignored", "<template>", "<ul><tbody><b>w "},
        {"captions too", "<template>", "<div><caption><b>w "},
        {"a head tag first makes the content a body", "<template><head>", "<tr><desc><desc>w "},
        {"an HTML tag too", "<template><html>", "<tr><span><span>w "},
        {"a row first makes it a table's: blocks go where they can", "<template><tr>",
         "<td><div><b>w </td>"},
        {"a select in a template's cell ends at a table tag, as in a table's cell",
         "<template><td><select>", "<small>w <marquee>w <caption>w "},
        {"but not at a column group's", "<template><tr>", "<select/><li>w <colgroup><dd>w "},
    };
    for (const auto& c : kCases) {
        const std::string html = c.start + Repeat(c.unit, 4000);
        EXPECT_LE(ParserDepth(html), detail::kMaxNesting + 4) << c.reason;
    }
}

// Inside SVG and MathML a tag that does not end them is an element of theirs, whatever HTML
// says of its name, until a point of their own language lets HTML in again: void elements and
// HTML's own tag nested there without bound, and each end tag that matched none of them
// searched them all (440 KB took 69 s).
TEST(Nesting, TagsInsideSvgAndMathMLNestAsTheirElementsWithinTheLimit) {
    const struct {
        const char* reason;
        const char* start;
        const char* unit;
    } kCases[] = {
        {"a void element of HTML", "<svg>", "<input>"},
        {"the HTML tag", "<svg>", "<html>"},
        {"a table's column", "<math>", "<col>"},
        {"DESC lets HTML in only in SVG: inside MathML it is MathML's", "<math><svg><desc>",
         "<col>"},
        {"MI lets it in only in MathML", "<svg><math><mi>", "<col>"},
        {"so does ANNOTATION-XML", "<svg><math><annotation-xml encoding=text/html>", "<html>"},
        {"an SVG element named as a table's row is left out: the parser took it for HTML's when "
         "it chose its mode after a table",
         "<svg><template><tr><svg><foreignObject>", "<listing><hgroup><i>w <table>w <dl>"},
    };
    for (const auto& c : kCases) {
        const std::string html = c.start + Repeat(c.unit, 4000);
        EXPECT_LE(ParserDepth(html), detail::kMaxNesting + 4) << c.reason;
    }
}

// The parser tells the tags it does not know (DIALOG among them) by no name: any such end tag
// ends the latest such element. Where the model took one for the end of an older element of its
// name, the parser went on nesting, and each end tag searched all it held.
TEST(Nesting, TagsTheParserDoesNotKnowEndAsItEndsThem) {
    for (const char* unit : {"<x1>w <x2>w </x1>", "<dialog>w </path><path>w "}) {
        const std::string html = "<div>" + Repeat(unit, 4000);
        EXPECT_LE(ParserDepth(html), detail::kMaxNesting + 4) << unit;
    }
}

// Inside a template an end tag ends a form that is the current node (none is the form pointer's),
// so the limit ends forms nested past it and keeps each deeper one as a sibling, rather than
// leaving them all out.
TEST(Nesting, FormsInATemplateEndAtTheLimit) {
    const Page page("<template>" + Repeat("<form>w ", 3000));
    EXPECT_EQ(*page.doc->all()->tags(u"FORM")->length(), 3000);
    EXPECT_LE(ParserDepth("<template>" + Repeat("<form>w ", 3000)), detail::kMaxNesting + 4);
}

// Tag soup of 512 KB with five templates near its start took 10.8 s, in the square of its size
// (the templates' content nested thousands deep); it now builds in about the time of the same
// soup without them.
TEST(Nesting, TagSoupAroundTemplatesBuildsAsFastAsWithout) {
    const std::string soup = TagSoup(512 << 10, 5);
    BuildSeconds(soup);  // the page memory made ready for both alike
    const double without = BuildSeconds(soup);
    const double with = BuildSeconds(kTemplatesNearTheStart + soup);
    EXPECT_LT(with, 4 * without + 0.25) << "without the templates: " << without << " s";
}

// A FORM the form pointer has left (the pointer names another form, one a table cell ended)
// takes no end tag. Once the page has gone on shallower, such a form open deeper can no longer
// be ended at the limit: its end tag is tried once before each tag left out, not eight times
// (a page's markup grew six times over), and the words stay.
TEST(Nesting, AFormThatCannotBeEndedAtTheLimitIsTriedOnce) {
    const std::string html = Repeat("<div>", 40) + "<form><table><td></form><form></td></table>" +
                             Repeat("<span>w ", 3000);
    const auto limited = detail::LimitNesting(html);
    ASSERT_TRUE(limited);
    EXPECT_LE(limited->size(), html.size() * 3 / 2);
    const std::string text = U8(Page(html).all()->text());
    EXPECT_EQ(std::count(text.begin(), text.end(), 'w'), 3000);
}

// SVG and MathML among table parts and selects make the parser fail an assertion, which ends
// the process; inside a table or a select they are left out, their content kept.
TEST(Nesting, ForeignContentInTablesAndSelectsIsLeftOutSoThePageParses) {
    for (const char* html : {"<table><tr><svg><th><foreignObject><template></template></tr>x",
                             "<table><svg><select><foreignObject><select><table>x",
                             "<table><caption><math><select><mi><table></table><tbody>x"}) {
        Page page(html);
        EXPECT_NE(U8(page.all()->text()).find('x'), std::string::npos) << html;
        EXPECT_EQ(
            *page.doc->all()->tags(u"SVG")->length() + *page.doc->all()->tags(u"MATH")->length(), 0)
            << html;
    }
    Page outside("<p><svg><title>t</title></svg>x</p>");
    EXPECT_EQ(*outside.doc->all()->tags(u"SVG")->length(), 1) << "kept outside tables";
}

}  // namespace
}  // namespace vl::html::testing
