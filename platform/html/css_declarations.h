// A style attribute read as CSS reads it: its text cut into tokens as the CSS syntax's tokenizer
// cuts them (comments dropped, escapes decoded, strings and url() whole, a bad string or bad url
// its own token; an escape takes up to six hex digits and one blank after them, a line end or
// CR LF among them, in a name, a string or a url alike, so `'\5b8b\4f53` + LF + `'` is one
// string), then read as a list of declarations in which a block ((), [], {}) or a function is
// one value whatever it holds, so that a ';' inside one ends nothing. A declaration that is not a
// name, a ':' and a value (one that starts with anything but a name, or has no colon) is dropped
// up to the next ';' outside blocks, and the reading goes on after it.
//
// Every step of the tokenizer reads at least one character, and the declaration reader at least
// one token, so both end on any text. Neither recurses: blocks inside blocks are stepped over in
// one loop, so a text of a million open brackets costs its length, not the stack.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vl::html::detail {

// One value of a declaration at its top level.
struct CssValue {
    enum class Kind : std::uint8_t {
        Ident,  // a name, escapes decoded: `n\one` is `none`
        Block,  // a function, or a block in (), [] or {}, with all it holds
        Other,  // anything else: a string, a number, a url, a delimiter
    };
    Kind kind;
    std::u16string text;  // an Ident's name as written but for its escapes; empty for the others
};

struct CssDeclaration {
    std::u16string name;           // escapes decoded, ASCII letters in lower case
    std::vector<CssValue> values;  // without blanks, comments and a final `!important`
    std::u16string text;           // the values as written, from the first to the last
    bool important = false;
};

std::vector<CssDeclaration> ReadCssDeclarations(std::u16string_view css);

// Whether `name` is `lower` (ASCII lower case) but for the case of its ASCII letters, as CSS
// compares keywords.
bool IsCssKeyword(std::u16string_view name, std::u16string_view lower);

}  // namespace vl::html::detail
