// The nesting limit: deep pages parse in linear time with their text intact, shallow pages are
// left exactly as they are.
#include <gtest/gtest.h>

#include "platform/html/nesting_limit.h"
#include "platform/html/tests/page.h"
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
        {"paragraphs, list items, cells and options end each other",
         "<div><p>a<p>b<ul><li>c<li>d</ul><table><tr><td>e<td>f<tr><td>g</table>"
         "<select><option>h<option>i</select><dl><dt>j<dd>k<dt>l</dl>",
         std::nullopt},
        {"markup in comments, attributes and raw text is not markup",
         "<div><!-- <div><div><div> --><p title='<div><div><div>'>"
         "<script>'<div><div><div>'</script><textarea><div><div><div></textarea></p></div>",
         std::nullopt},
        {"PLAINTEXT holds the rest of the page as text", "<p><plaintext><div><div><div><div><div>",
         std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detail::LimitNesting(c.html, 3), c.rewritten) << c.rule;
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

}  // namespace
}  // namespace vl::html::testing
