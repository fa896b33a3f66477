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

// The parser drops a repeated name, but when that name has no value it keeps its text and the
// next name begins with it ("ismapalt"): every repeated name is left out of the markup first,
// so the attribute after it comes whole.
TEST(Attributes, ARepeatedNameLeavesTheNextAttributeWhole) {
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* reason;
        const char* tag;  // after it the element's id, "e"
        Attributes kept;  // after its id
    } kCases[] = {
        {"an image map keeps its alt text",
         R"(<img ismap ismap alt="Site map">)",
         {{"ismap", ""}, {"alt", "Site map"}}},
        {"a disabled button keeps its label",
         R"(<input type=submit disabled disabled value="Send now">)",
         {{"type", "submit"}, {"disabled", ""}, {"value", "Send now"}}},
        {"whatever the case of the repeat", "<p A a title=t>", {{"a", ""}, {"title", "t"}}},
        {"the first has a value, the repeat none",
         "<p a=1 a title=t>",
         {{"a", "1"}, {"title", "t"}}},
        {"repeated again and again", "<p a a a a title=t>", {{"a", ""}, {"title", "t"}}},
        {"among more names than a tag usually has",
         "<p n1 n2 n3 n4 n5 n6 n7 n8 n9 n3 title=t n9 lang=en>",
         {{"n1", ""},
          {"n2", ""},
          {"n3", ""},
          {"n4", ""},
          {"n5", ""},
          {"n6", ""},
          {"n7", ""},
          {"n8", ""},
          {"n9", ""},
          {"title", "t"},
          {"lang", "en"}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.reason);
        std::string tag = c.tag;
        tag.insert(tag.find(' '), " id=e");
        const Page page("<p>before</p>" + tag + "<p>after</p>");
        const auto e = page.byId("e");
        ASSERT_TRUE(e);
        Attributes kept;
        for (const auto& a : page.doc->tree()->node(e->node()).attributes)
            if (a.name != u"id") kept.emplace_back(text::ToUtf8(a.name), text::ToUtf8(a.value));
        EXPECT_EQ(kept, c.kept);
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
        {"a repeated name goes within the bound too, and its value with it",
         "<img ismap ismap alt=x a=1 A='2'>", "<img ismap  alt=x a=1 >"},
        {"a tag the page ends inside: the tokenizer reads its attributes before it drops it",
         "<p>x</p><div" + Names(0, kBound) + past, "<p>x</p><div" + Names(0, kBound) + blanks},
        {"a quoted value the page ends inside", "<p>x</p><div" + Names(0, kBound) + past + " t='x>",
         "<p>x</p><div" + Names(0, kBound) + blanks + " "},
        {"an end tag the page ends inside", "<p>x</p" + Names(0, kBound) + past,
         "<p>x</p" + Names(0, kBound) + blanks},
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

// The same tag the page ends inside took 49 s (the square of its attributes) where the closed
// one took 0.13 s: it is bounded as the closed one is.
TEST(Attributes, ATagThePageEndsInsideBuildsAsFastAsTheSameTagClosed) {
    const std::string start = "<p>before</p><div id=e" + Names(0, 131'072);
    const std::string closed = start + ">in</div><p>after</p>";
    BuildSeconds(closed);  // the page memory made ready for all alike
    const double quiet = BuildSeconds(closed);
    for (const std::string& html : {start, start + " title='never closed", start + " '"}) {
        EXPECT_LT(BuildSeconds(html), 4 * quiet + 0.25) << html.substr(html.size() - 20);
        EXPECT_EQ(U8(Page(html).all()->text()), "before") << "the tokenizer drops the tag";
    }
}

}  // namespace
}  // namespace vl::html::testing
