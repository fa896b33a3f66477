/*
 * Turns plain text into markup in one pass, putting a numbered bookmark where each separator stood
 * and a closing bookmark at the end.
 */
#include "setup/FirstRun/InsertBookMarks.h"

#include <string>

namespace vl::firstrun {
namespace {

std::u16string Escaped(std::u16string_view text) {
    std::u16string out;
    for (const char16_t c : text) {
        if (c == u'<')
            out += u"&lt;";
        else if (c == u'>')
            out += u"&gt;";
        else if (c == u'&')
            out += u"&amp;";
        else
            out += c;
    }
    return out;
}

// The mark goes in unescaped, so it must hold no quotation mark or markup character.
std::u16string Bookmark(std::u16string_view mark) {
    return u"<bookmark mark ='" + std::u16string(mark) + u"'/>";
}

}  // namespace

// With "|" as separator, "a|b" gives a, bookmark 1, b and the end mark. An empty separator must
// skip the loop: it would be found at 0 each time and shorten nothing.
std::u16string InsertBookmarkTags(std::u16string_view text, std::u16string_view separator) {
    std::u16string result;
    long n = 0;
    // Each piece is escaped on its own, so a separator is never part of an escape.
    while (!text.empty() && !separator.empty()) {
        const auto at = text.find(separator);
        if (at == std::u16string_view::npos) break;
        result += Escaped(text.substr(0, at));
        const std::string number = std::to_string(++n);
        result += Bookmark(std::u16string(number.begin(), number.end()));
        text.remove_prefix(at + separator.size());
    }
    // What follows the last separator, or the whole text when there was none.
    result += Escaped(text);
    return result + Bookmark(kEndMark);
}

}  // namespace vl::firstrun
