#include "app/firefox/SpeechTextCleaning.h"

#include <array>
#include <span>
#include <utility>

namespace vl::app::firefox {

namespace {

using Row = std::pair<std::u16string_view, std::u16string_view>;

// Most rows find nothing in a given text: the text is then left as it is, without a copy.
void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
    std::size_t at = text.find(from);
    if (at == std::u16string::npos) return;
    std::u16string out;
    out.reserve(text.size());
    std::size_t start = 0;
    do {
        out.append(text, start, at - start).append(to);
        start = at + from.size();
    } while ((at = text.find(from, start)) != std::u16string::npos);
    out.append(text, start);
    text = std::move(out);
}

std::u16string ApplyRows(std::u16string text, std::span<const Row> rows) {
    for (const auto& [from, to] : rows)
        ReplaceAll(text, from, to);
    return text;
}

std::u16string_view TrimBlanks(std::u16string_view s) {
    const std::size_t first = s.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(u' ') - first + 1);
}

constexpr std::u16string_view kMark = u"<bookmark mark=\"";

constexpr std::array<Row, 6> kEntities{{
    {u"&amp;", u"&"},
    {u"&lt;", u"<"},
    {u"&gt;", u">"},
    {u"&quot;", u"\""},
    {u"&apos;", u"'"},
    // A lead byte that no character follows is left as its Windows-1252 letter; after "the" it
    // is dropped. (A pound sign's two bytes now decode to the sign itself, so no row is needed to
    // join them.)
    {u"the\u00C2", u"the"},
}};

// Repairs keyed by what the UTF-8 bytes behind each now decode to, so that each has the effect on
// those bytes that it always had. A lone U+00C2 is a lead byte that no character followed; U+008D,
// U+00AB and U+00BB alone are such stray bytes too.
constexpr std::array<Row, 12> kRepairs{{
    {u"\u00E0\u00A0", u"\u00E0 "},  // "à" then a no-break space (C3 A0 C2 A0)
    {u"\u008D", u""},               // a stray 8D
    {u"\u01CE", u"\u00C7"},         // C7 8E
    {u"\u01E2", u"\u00C7"},         // C7 A2
    {u"\u01E3", u"\u00C7"},         // C7 A3
    {u"\u2019", u"'"},              // the right single quotation mark (E2 80 99)
    {u"-\u00C2", u"-"},             // a dash and a stray lead byte
    {u"\u00AB", u","},              // C2 AB
    {u"\u00BB", u","},              // C2 BB
    {u"\u00AB", u""},               // a stray AB (the row above has taken them all)
    {u"\u00BB", u""},               // a stray BB (likewise)
    {u"\u00C2\u2026", u""},         // a stray lead byte and an ellipsis (C2 E2 80 A6)
}};

bool EndsWith(std::u16string_view text, std::u16string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::u16string StripBookmarks(std::u16string_view text) {
    std::u16string out;
    std::size_t start = 0;
    bool first = true;
    for (std::size_t at; (at = text.find(kMark, start)) != std::u16string_view::npos;) {
        std::u16string_view piece = TrimBlanks(text.substr(start, at - start));
        if (const std::size_t close = piece.find(u'>'); close != std::u16string_view::npos)
            piece.remove_prefix(close + 1);
        if (!first) out += u' ';
        out.append(piece);
        first = false;
        start = at + kMark.size();
    }
    // The last piece (what follows the last mark, or the whole text without a mark) is dropped.
    if (!first) out += u' ';
    return out;
}

std::u16string ReplaceXMLCharacterMarkup(std::u16string_view text) {
    return ApplyRows(std::u16string(text), kEntities);
}

std::u16string CleanSpeechText(std::u16string_view text) {
    std::u16string s = ReplaceXMLCharacterMarkup(TrimBlanks(StripBookmarks(text)));
    if (EndsWith(s, u"www") || EndsWith(s, u"http")) ReplaceAll(s, u".", u"-");
    ReplaceAll(s, u"\r\n", u"");
    s = ApplyRows(std::move(s), kRepairs);
    ReplaceAll(s, u"  ", u" ");
    return s;
}

}  // namespace vl::app::firefox
