/*
 * Keeps, in order, the characters whose single test against "0" to "9" equals digits.
 */
#include "setup/ExtInstall/GetCharacters.h"

namespace vl::extinstall {

std::u16string fnGetCharacters(std::u16string_view text, bool digits) {
    std::u16string kept;
    for (const char16_t c : text)
        if ((c >= u'0' && c <= u'9') == digits) kept += c;
    return kept;
}

}  // namespace vl::extinstall
