// The Like operator with binary comparison (exact UTF-16 code units):
//   ?        any one character
//   *        any run of characters, none included
//   #        any one digit 0-9
//   [list]   any one character of the list; "a-z" is a range, "!" first negates the list,
//            "-" first or last stands for itself; "[]" stands for no character at all
// Every other character, "]" included, stands for itself; "[*]", "[?]", "[#]" and "[[]" match
// those characters. A "[" without its "]" or a descending range raises error 93 (invalid
// pattern string), whatever the text.
#pragma once

#include <string_view>

namespace vl::vb {

bool Like(std::u16string_view text, std::u16string_view pattern);

}  // namespace vl::vb
