// A style attribute's display and visibility, read as CSS reads them: its tokens, its list of
// declarations and the display grammar's shapes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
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
        {"font-family:'\\5b8b\\4f53\n'; display:none", true,
         "a hex escape takes the line end after it: the string goes on to its quote"},
        {"display:none; font-family:'\\5b8b\\4f53\r\n'; display:block", false,
         "CR LF after a hex escape is one blank"},
        {"font-family:'\\5b8b\\4f53\n\n'; display:none", false,
         "one blank only: the second line end makes the string bad"},
        {"x: 'a\\\r\nb'; display:none", true, "an escaped CR LF continues a string"},
        {"x: url(a(\\\\); display:none", true,
         "an escaped backslash in a bad url escapes nothing after it: ')' ends the url"},
        {"x: ( ( ) ; display:none ; ) ; color:red", false,
         "a block counts the blocks it holds: its first closer ends only the inner one"},
        {"x: { { } ; display:none ; } ; color:red", false, "so does a {} block"},
        {"x: f( g( ) ; display:none ; ) ; color:red", false, "and a function"},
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

// A block holds blocks of its kind, 100,000 deep, all but itself closed, and a declaration after
// them is still inside it: the reader counts the blocks it steps over, however deep.
TEST(ShownByMarkup, ABlockEndsAtItsOwnCloserWhateverItHolds) {
    constexpr std::size_t kDepth = 100'000;
    const struct {
        std::u16string_view open, close;
    } kBlocks[] = {{u"(", u")"}, {u"[", u"]"}, {u"{", u"}"}, {u"f(", u")"}};
    for (const auto& b : kBlocks) {
        std::u16string style = u"x: ";
        for (std::size_t i = 0; i < kDepth; ++i)
            style += b.open;
        for (std::size_t i = 1; i < kDepth; ++i)
            style += b.close;
        style += u"; display:none; ";
        style += b.close;
        style += u"; color:red";
        EXPECT_FALSE(IsDisplayedNone(&style, false)) << text::ToUtf8(b.open);
    }
}

// The table's way of writing a text: ASCII below '!', DEL and "%;=,!|" as %XX (see the script
// that made it, fixtures/make_css_declarations.py).
std::string TableText(std::string_view utf8) {
    std::string out;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b == 0x7F || std::string_view("%;=,!|").find(c) != std::string_view::npos) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string FromTableText(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += char(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The declarations as the table writes them: name, "!" when important, "=", the values.
std::string AsTableWritesThem(const std::vector<detail::CssDeclaration>& read) {
    std::string out;
    for (const auto& d : read) {
        if (!out.empty()) out += ';';
        out += TableText(text::ToUtf8(d.name)) + (d.important ? "!=" : "=");
        for (std::size_t i = 0; i < d.values.size(); ++i) {
            if (i > 0) out += ',';
            switch (d.values[i].kind) {
                case detail::CssValue::Kind::Ident:
                    out += "I" + TableText(text::ToUtf8(d.values[i].text));
                    break;
                case detail::CssValue::Kind::Block:
                    out += "B";
                    break;
                case detail::CssValue::Kind::Other:
                    out += "O";
                    break;
            }
        }
    }
    return out;
}

// Style attributes made of the pieces that decide where a token ends (escapes before line ends,
// blocks in blocks, comments, bad strings and urls), each read to the declarations an
// independent reader, tinycss2, read in it when the table was made.
TEST(ShownByMarkup, DeclarationsAreReadAsAnIndependentReaderReadsThem) {
    std::ifstream table(VOCALINE_SOURCE_DIR "/platform/html/tests/fixtures/css-declarations.txt");
    ASSERT_TRUE(table) << "no table of declarations";
    int rows = 0;
    for (std::string line; std::getline(table, line); ++rows) {
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << "row " << rows + 1;
        const std::u16string style = text::FromUtf8(FromTableText(line.substr(0, tab)));
        EXPECT_EQ(AsTableWritesThem(detail::ReadCssDeclarations(style)), line.substr(tab + 1))
            << "row " << rows + 1 << ": " << line.substr(0, tab);
    }
    EXPECT_GT(rows, 0);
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
