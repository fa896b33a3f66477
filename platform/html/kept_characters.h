// The characters a browser keeps in a page's text and attributes that the parser, gumbo, replaces
// with U+FFFD as it reads its input: the C0 and C1 controls (but tab, LF, FF, CR and NUL, which
// HTML's tokenizer handles itself) and the noncharacters (U+FDD0 to U+FDEF and the last two of
// every plane). HTML calls them parse errors and keeps them; so does the page model, which
// replaces only what the Encoding Standard calls an error.
//
// Before parsing, each such character is written as a stand-in of the last private-use block
// (U+10FF00 and on), which the parser reads as any other letter in every state, so that the tree
// it builds is the one the page's own characters make; what is taken from the tree (texts,
// comments, attribute names and values, the names of tags it does not know) gets the characters
// back. A page's own character of that block is written after an escape stand-in, and the parser
// never parts two characters in a row of text, so every page reads as it was written.
//
//   <p>a\x01b</p>  is parsed as  <p>a\U0010FF01b</p>  and its text read back as "a\x01b".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vl::html::detail {

// The page, well-formed UTF-8, with stand-ins; nothing when it holds no character to keep nor
// one of the block (most pages, which are then parsed as they are).
std::optional<std::string> WithStandIns(std::string_view utf8);

// The text with each stand-in read back as the character it stands for, in place: its new size
// (never larger).
std::size_t WithoutStandIns(char16_t* text, std::size_t size);
void WithoutStandIns(std::u16string& text);

}  // namespace vl::html::detail
