#include "htmlctrl/string_functions.h"

#include <algorithm>

#include "platform/base/text.h"

namespace vl::htmlctrl {
namespace {

bool Blank(char16_t c) {
    return c <= 32;
}

}  // namespace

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
        value = value * 16 + std::uint64_t(digit);
    }
    return long(value);
}

bool colourFromText(std::u16string_view text, std::uint32_t& colour) {
    if (text.size() != 6) return false;
    const long red = hexToInt(text.substr(0, 2));
    const long green = hexToInt(text.substr(2, 2));
    const long blue = hexToInt(text.substr(4, 2));
    if (red < 0 || green < 0 || blue < 0) return false;
    colour = std::uint32_t(red + green * 256 + blue * 65536);
    return true;
}

}  // namespace vl::htmlctrl
