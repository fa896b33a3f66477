/*
 * Classifies characters, trims and filters text, and reads hexadecimal colours. The trimming
 * functions return views into the caller's text, which has to outlive them, while the two filters
 * change the caller's string in place. colourFromText relies on hexToInt answering -1 for a bad
 * digit.
 */
#include "htmlctrl/string_functions.h"

#include <algorithm>

#include "platform/base/text.h"

namespace vl::htmlctrl {
namespace {

// Differs from isBlankChar: it takes in every control character up to 32 but not the no-break
// space, which the filters therefore keep.
bool Blank(char16_t c) {
    return c <= 32;
}

}  // namespace

bool isDecimalDigit(char16_t c) {
    // Below the second row only ASCII's digits: nearly every character of a page is there.
    if (c < 0x0660) return c >= u'0' && c <= u'9';
    // The first digit (zero) of each row of ten decimal digits in the basic plane.
    static constexpr char16_t kZeros[] = {
        0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6,
        0x0C66, 0x0CE6, 0x0D66, 0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0,
        0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50, 0x1BB0, 0x1C40, 0x1C50, 0xA620,
        0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10};
    // Each row covers ten codes: 0x0669 passes as the last of the row at 0x0660, and 0x066A is in
    // no row.
    for (char16_t zero : kZeros)
        if (c >= zero && c < zero + 10) return true;
    return false;
}

bool isCasedLetter(char16_t c) {
    return text::Lower(c) != text::Upper(c);
}

bool isBlankChar(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v' ||
           c == u'\u00a0';
}

std::u16string_view trimLeftBlanks(std::u16string_view text) {
    std::size_t begin = 0;
    while (begin < text.size() && isBlankChar(text[begin]))
        ++begin;
    return text.substr(begin);
}

std::u16string_view trimRightBlanks(std::u16string_view text) {
    std::size_t end = text.size();
    while (end > 0 && isBlankChar(text[end - 1]))
        --end;
    return text.substr(0, end);
}

std::u16string_view trimBlanks(std::u16string_view text) {
    return trimRightBlanks(trimLeftBlanks(text));
}

void keepPrintable(std::u16string& text) {
    text.erase(std::remove_if(text.begin(), text.end(), Blank), text.end());
}

void toLowerText(std::u16string& text) {
    text = text::Lower(text);
    keepPrintable(text);
}

long hexToInt(std::u16string_view text) {
    std::uint64_t value = 0;
    for (char16_t c : text::Lower(text)) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            return -1;
        // For "1A" the value goes from 0 to 1 to 26.
        value = value * 16 + std::uint64_t(digit);
    }
    return long(value);
}

bool colourFromText(std::u16string_view text, std::uint32_t& colour) {
    // The fixed length gives each hexToInt call two digits, so a part is 0 to 255, or -1.
    if (text.size() != 6) return false;
    const long red = hexToInt(text.substr(0, 2));
    const long green = hexToInt(text.substr(2, 2));
    const long blue = hexToInt(text.substr(4, 2));
    if (red < 0 || green < 0 || blue < 0) return false;
    // "FF8000" gives 255 + 128 * 256 + 0 = 33023, with red in the lowest byte.
    colour = std::uint32_t(red + green * 256 + blue * 65536);
    return true;
}

}  // namespace vl::htmlctrl
