// Text helpers used across the control: the printable filter and the lower-casing filter with
// which texts are tested for readable content and compared, and the hexadecimal and colour
// readers of the colour properties.
//
// The filters drop blanks, line breaks and control characters (codes 32 and below) and keep
// every other character, so text in any script is readable content.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/text.h"

namespace vl::htmlctrl {

// Blanks as the control trims texts: space, tab, line breaks, form feed, no-break space.
bool isBlankChar(char16_t c);
std::u16string_view trimBlanks(std::u16string_view text);
std::u16string_view trimLeftBlanks(std::u16string_view text);
std::u16string_view trimRightBlanks(std::u16string_view text);

// A decimal digit of any script: the ten digits of every digit row of the basic plane (ASCII,
// Arabic-Indic, Devanagari, Thai, fullwidth ...).
bool isDecimalDigit(char16_t c);
// A letter that has case (Latin, Greek, Cyrillic and the other letters the text layer cases).
bool isCasedLetter(char16_t c);

// text::Lower of one character, the ASCII ones worked out inline: for the loops that lower a
// page's text a character at a time.
inline char16_t lowerChar(char16_t c) {
    if (c >= 0x80) return text::Lower(c);
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// Keeps only characters above code 32.
void keepPrintable(std::u16string& text);
// Lower-cases the text, then keeps only characters above code 32.
void toLowerText(std::u16string& text);
// The text read as a hexadecimal number (any case), last character least significant; -1 when a
// character is not a hexadecimal digit; 0 for an empty text.
long hexToInt(std::u16string_view text);
// Exactly six hexadecimal digits, red, green, blue, to the colour value red + green * 256 +
// blue * 65536; false (colour untouched) for anything else.
bool colourFromText(std::u16string_view text, std::uint32_t& colour);

}  // namespace vl::htmlctrl
