#include "speech/plugins/qlSapi5Plugin/Sapi5Markup.h"

#include <cstdio>

#include "platform/base/text.h"
#include "speech/common/AnsiNumber.h"

namespace vl::speech {

std::u16string FormatBookmark(LONG session, LONG word) {
    char mark[64];
    std::snprintf(mark, sizeof mark, "<bookmark mark=\"%03d:%d\"/>", static_cast<int>(session),
                  static_cast<int>(word));
    return text::U16(mark);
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
