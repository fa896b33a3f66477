#include "speech/plugins/qlSapi5Plugin/Sapi5Markup.h"

#include <charconv>

#include "platform/base/text.h"
#include "speech/common/AnsiNumber.h"

namespace vl::speech {

namespace {

// The decimal digits of `value` after its sign, at least `width` of them with zeros before
// (printf's "%0*d" with the sign counted in the width).
void AppendNumber(std::u16string& out, long value, int width) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const char* first = digits;
    if (*first == '-') {
        out += u'-';
        ++first;
        --width;
    }
    for (auto n = end - first; n < width; ++n)
        out += u'0';
    for (; first != end; ++first)
        out += char16_t(*first);
}

}  // namespace

// Built by hand rather than by printf: one request writes one a word.
std::u16string FormatBookmark(LONG session, LONG word) {
    std::u16string mark = u"<bookmark mark=\"";
    mark.reserve(40);
    AppendNumber(mark, session, 3);
    mark += u':';
    AppendNumber(mark, word, 1);
    mark += u"\"/>";
    return mark;
}

BookmarkValue ParseBookmark(std::u16string_view mark) {
    const std::string ansi = text::ToAnsi(mark);
    const auto colon = ansi.find(':');
    if (colon == std::string::npos) return {AnsiToLong(ansi), 0};
    return {AnsiToLong(std::string_view(ansi).substr(0, colon)),
            AnsiToLong(std::string_view(ansi).substr(colon + 1))};
}

std::u16string EscapeWord(std::u16string_view word) {
    std::u16string out;
    out.reserve(word.size());
    for (char16_t c : word) {
        switch (c) {
            case u'&':
                out += u"&amp;";
                break;
            case u'<':
                out += u"&lt;";
                break;
            case u'>':
                out += u"&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace vl::speech
