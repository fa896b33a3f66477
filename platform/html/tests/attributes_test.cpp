// The bound on an element's attributes: the parser is given the first of each name up to the
// bound, and the markup around what is left out reads as it did.
#include <gtest/gtest.h>

#include "platform/html/attribute_limit.h"
#include "platform/html/nesting_limit.h"
#include "platform/html/tests/page.h"
#include "platform/html/tree.h"

namespace vl::html::testing {
namespace {

constexpr std::size_t kBound = detail::kMaxAttributes;

// " a0 a1 ..." from `first` on, `count` of them, each with the value `value` when one is given.
std::string Names(std::size_t first, std::size_t count, std::string_view value = "") {
    std::string out;
    for (std::size_t n = first; n < first + count; ++n) {
        out += " a" + std::to_string(n);
        if (!value.empty()) out += "=" + std::string(value);
    }
    return out;
}

// The names of an element's attributes, in order.
std::vector<std::string> AttributeNames(const detail::Tree& tree, detail::NodeId element) {
    std::vector<std::string> out;
    for (const auto& a : tree.node(element).attributes)
        out.push_back(text::ToUtf8(a.name));
    return out;
}

// "id" and then "a0", "a1" ... `count` of them: what an element "e" keeps.
std::vector<std::string> IdThenNames(std::size_t count) {
    std::vector<std::string> out{"id"};
    for (std::size_t n = 0; n < count; ++n)
        out.push_back("a" + std::to_string(n));
    return out;
}

// Each page holds an element with the id "e" between two paragraphs, whose attributes are then
// as the parser would keep them of the markup, up to the bound; the page reads as it does
// without them.
TEST(Attributes, AnElementKeepsTheFirstOfEachNameUpToTheBound) {
    std::string repeats;
    for (std::size_t n = 0; n < kBound; ++n)
        repeats += n % 2 ? " A1=y" : " a2=x";
    const struct {
        const char* reason;
        const char* tag;
        std::string attributes;  // after its id
        std::vector<std::string> kept;
    } kCases[] = {
        {"past the bound the rest are left out, quoted values with markup in them too", "div",
         Names(0, kBound + 40, "'x>y'") + " last", IdThenNames(kBound - 1)},
        {"exactly the bound is left as it is", "div", Names(0, kBound - 1),
         IdThenNames(kBound - 1)},
        {"repeated names count once, whatever their case, as the parser keeps the first", "p",
         Names(0, 10) + std::string(3 * kBound, ' ') + repeats + " title=t",
         [] {
             auto kept = IdThenNames(10);
             kept.push_back("title");
             return kept;
         }()},
        {"a formatting element, whose attributes the parser compares to re-open it", "b",
         Names(0, 2 * kBound), IdThenNames(kBound - 1)},
        {"an element whose raw text follows", "textarea", Names(0, kBound),
         IdThenNames(kBound - 1)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.reason);
        const auto html = [&](const std::string& attributes) {
            return "<p>before</p><" + std::string(c.tag) + " id=e" + attributes + ">in</" + c.tag +
                   "><p>after</p>";
        };
        const Page page(html(c.attributes));
        const auto e = page.byId("e");
        ASSERT_TRUE(e);
        EXPECT_EQ(AttributeNames(*page.doc->tree(), e->node()), c.kept);
        EXPECT_EQ(U8(page.all()->text()), U8(Page(html("")).all()->text()));
    }
}

// Later HTML and BODY tags add their attributes to the one element of each: the bound counts
// across the tags, and a name the element holds keeps its first value.
TEST(Attributes, TheBodyCountsTheAttributesOfAllItsTags) {
    const Page page("<body" + Names(0, kBound / 2, "first") + "><p>words</p><body" +
                    Names(0, kBound, "second") + "><body" + Names(kBound, kBound) + ">");
    const auto& tree = *page.doc->tree();
    auto kept = IdThenNames(kBound);
    kept.erase(kept.begin());
    EXPECT_EQ(AttributeNames(tree, tree.body()), kept);
    ASSERT_TRUE(tree.attribute(tree.body(), u"a0"));
    EXPECT_EQ(text::ToUtf8(*tree.attribute(tree.body(), u"a0")), "first");
    EXPECT_EQ(U8(page.all()->text()), "words");
}

// What the scan leaves out is cut from the markup around it: the blanks before each attribute
// stay, and an end tag the nesting limit adds before the tag, or an end tag's attributes, are
// cut alike. A tag that is itself left out takes its attributes with it.
TEST(Attributes, TheMarkupIsRewrittenAroundWhatIsLeftOut) {
    const std::string past = Names(kBound, 3);
    const std::string blanks(3, ' ');  // where the three attributes were
    const struct {
        const char* reason;
        std::string html;
        std::optional<std::string> rewritten;
        std::size_t maxDepth = detail::kMaxNesting;
    } kCases[] = {
        {"within the bound nothing is rewritten", "<p" + Names(0, kBound) + ">x</p>", std::nullopt},
        {"past it the attributes go", "<p" + Names(0, kBound) + past + ">x</p>",
         "<p" + Names(0, kBound) + blanks + ">x</p>"},
        {"an end tag's attributes go too", "<p>x</p" + Names(0, kBound) + past + ">",
         "<p>x</p" + Names(0, kBound) + blanks + ">"},
        {"after the end tag the nesting limit inserts before the tag",
         "<div><div><div><div><div" + Names(0, kBound) + past + ">x</div></div></div></div></div>",
         "<div><div><div><div></div><div" + Names(0, kBound) + blanks +
             ">x</div></div></div></div>",
         3},
        {"a frameset left out at the limit takes its attributes with it",
         "<frameset><frameset><frameset" + Names(0, kBound) + past +
             "><frame></frameset></frameset></frameset>",
         "<frameset><frameset><frame></frameset></frameset>", 2},
        {"the rest of the page after PLAINTEXT is its text",
         "<plaintext" + Names(0, kBound) + past + "><p" + past + ">",
         "<plaintext" + Names(0, kBound) + blanks + "><p" + past + ">"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(detail::LimitNesting(c.html, c.maxDepth), c.rewritten) << c.reason;
}

// One element of 131,072 attributes (a page of 1 MB), which took 47 s: now the parser keeps the
// bound, and the page's text is all there.
TEST(Attributes, AnElementOfAHundredThousandAttributesKeepsTheBound) {
    const Page page("<p>before</p><div id=e" + Names(0, 131'072) + ">in</div><p>after</p>");
    EXPECT_EQ(page.doc->tree()->node(page.byId("e")->node()).attributes.size(), kBound);
    EXPECT_EQ(U8(page.all()->text()), "before\r\nin\r\nafter");
}

}  // namespace
}  // namespace vl::html::testing
