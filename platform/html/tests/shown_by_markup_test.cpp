// A style attribute's display and visibility, read as CSS reads them: its tokens, its list of
// declarations and the display grammar's shapes.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "platform/base/text.h"
#include "platform/html/css_declarations.h"
#include "platform/html/shown_by_markup.h"

namespace vl::html::testing {
namespace {

using detail::IsDisplayedNone;

TEST(ShownByMarkup, AStyleAttributeHidesWhatCssWouldHide) {
    const struct {
        const char* style;
        bool hidden;
        const char* why;
    } kRows[] = {
        {"display:none", true, "the plain case"},
        {"display:none; display:block block", true, "two outside keywords: the second is invalid"},
        {"display:none; display:table table", true, "two inside keywords"},
        {"display:none; display:contents block", true, "contents stands alone"},
        {"display:none; display:inline-block flow", true, "a legacy keyword stands alone"},
        {"display:none; display:block flex", false, "an outside and an inside keyword"},
        {"display:none; display:flow list-item inline", false, "a list item's three keywords"},
        {"display:none; display:list-item table", true, "a list item is flow or flow-root"},
        {"display:none; display:block inline flow", true, "three keywords, not a list item"},
        {"display: n\\one", true, "an escape in a keyword is decoded"},
        {"d\\isplay: none", true, "an escape in a name is decoded"},
        {"display: \\6e one", true, "a hex escape and the blank that ends it"},
        {"display: \\00006Eone", true, "six hex digits at most, then the name goes on"},
        {"url(a\"b);display:none", true, "a quote inside url() makes a bad url that ends at ')'"},
        {"x: [ ) ; display:none; ]", false, "a ';' inside a block ends nothing"},
        {"x: f(;display:none)", false, "nor one inside a function"},
        {"x: ( [ ) ; display:none ] ) ; display:none", true,
         "blocks close innermost first; the outer block's closer inside the inner is a token"},
        {"display:none; x: { ( [", true, "blocks left open end with the text"},
        {"x: \"a;display:none\"", false, "nor one inside a string"},
        {"x: \"a\ndisplay:none", false, "a string cut at the line's end is bad to the next ';'"},
        {"@media print { x: y } display:none", true,
         "an at-rule ends with its block; the declaration after it counts"},
        {"color: red; DISPLAY : None !IMPORTANT", true, "names and keywords in any case"},
        {"display:none !important; display:block", true, "an important declaration wins"},
        {"display:/* c */none", true, "a comment is no value"},
        {"display:none; display:'block'", true, "a string is no keyword"},
        {"display:none; display:block(x)", true, "nor is a function"},
        {"display:none;; ;display:inherit", false, "empty declarations pass by"},
    };
    for (const auto& r : kRows) {
        const std::u16string style = text::FromUtf8(r.style);
        EXPECT_EQ(IsDisplayedNone(&style, false), r.hidden) << r.style << ": " << r.why;
    }
}

// A block holds a block holds a block, a million deep: stepped over in one loop, to the
// declaration after it, or to the text's end when nothing closes them.
TEST(ShownByMarkup, BlocksOfAnyDepthAreReadToTheirEnd) {
    constexpr std::size_t kDepth = 1'000'000;
    const struct {
        std::u16string_view open, close;  // close: none when the blocks are left open
    } kBlocks[] = {{u"(", u")"}, {u"[", u"]"}, {u"{", u""}, {u"f(", u""}};
    for (const auto& b : kBlocks) {
        // The declaration after the blocks counts when they close, the one before when not.
        std::u16string style = b.close.empty() ? u"display:none; x: " : u"x: ";
        for (std::size_t i = 0; i < kDepth; ++i)
            style += b.open;
        for (std::size_t i = 0; i < kDepth && !b.close.empty(); ++i)
            style += b.close;
        if (!b.close.empty()) style += u"; display:none";
        EXPECT_TRUE(IsDisplayedNone(&style, false)) << text::ToUtf8(b.open);
    }
}

// Any text ends its reading, each declaration named: the pieces of CSS's syntax in any order,
// cut anywhere (strings, escapes, url(, blocks and comments left open), from a fixed seed.
TEST(ShownByMarkup, AnyTextIsReadToItsEnd) {
    const std::u16string_view kPieces[] = {u"display",
                                           u":",
                                           u";",
                                           u"none",
                                           u" ",
                                           u"\\",
                                           u"\\6e",
                                           u"\"",
                                           u"'",
                                           u"url(",
                                           u"(",
                                           u")",
                                           u"[",
                                           u"]",
                                           u"{",
                                           u"}",
                                           u"/*",
                                           u"*/",
                                           u"!",
                                           u"important",
                                           u"@x",
                                           u"-",
                                           u"+.5e",
                                           u"#",
                                           u"<!--",
                                           u"-->",
                                           u"\n",
                                           u"\r\n",
                                           std::u16string_view(u"\0", 1),
                                           u"\xD800",
                                           u"\u00E9"};
    std::mt19937 random(4);
    for (int input = 0; input < 2000; ++input) {
        std::u16string css;
        for (int p = int(random() % 16); p > 0; --p)
            css += kPieces[random() % std::size(kPieces)];
        for (const auto& d : detail::ReadCssDeclarations(css))
            EXPECT_FALSE(d.name.empty()) << text::ToUtf8(css);
    }
}

}  // namespace
}  // namespace vl::html::testing
