/*
 * Turns the label by which a page or server names its encoding into one shared Encoding record. A
 * lookup trims the label, lowers its ASCII letters and compares it with the words of each label
 * list in one constant table, stopping at the first row that has it. Results point into that
 * table, so they stay valid for the whole run, must not be freed, and can be compared by address.
 * The two fallback encodings are rows of the same table, so they have the same address as a
 * looked-up one.
 */
#include "platform/html/encoding_labels.h"

#include <string>

namespace vl::html::detail {
namespace {

// One row of the table. The labels must be in lower case because a lookup lowers only the label it
// is given, and parted by the space character because HasLabel cuts the list at nothing else.
struct NamedEncoding {
    Encoding encoding;
    std::string_view labels;  // lower case, separated by blanks
};

using enum Decoder;

// Every label browsers know, by the encoding it names, each read by the Encoding Standard's
// decoder for it; GBK by gb18030's, as the standard reads it.
constexpr NamedEncoding kEncodings[] = {
    {{"UTF-8", Utf8}, "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {{"IBM866", SingleByte}, "866 cp866 csibm866 ibm866"},
    {{"ISO-8859-2", SingleByte},
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {{"ISO-8859-3", SingleByte},
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {{"ISO-8859-4", SingleByte},
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {{"ISO-8859-5", SingleByte},
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 "
     "iso_8859-5:1988"},
    {{"ISO-8859-6", SingleByte},
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e "
     "iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {{"ISO-8859-7", SingleByte},
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 "
     "iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    {{"ISO-8859-8", SingleByte},
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 "
     "iso_8859-8 iso_8859-8:1988 visual"},
    {{"ISO-8859-8-I", SingleByte}, "csiso88598i iso-8859-8-i logical"},
    {{"ISO-8859-10", SingleByte},
     "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {{"ISO-8859-13", SingleByte}, "iso-8859-13 iso8859-13 iso885913"},
    {{"ISO-8859-14", SingleByte}, "iso-8859-14 iso8859-14 iso885914"},
    {{"ISO-8859-15", SingleByte}, "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {{"ISO-8859-16", SingleByte}, "iso-8859-16"},
    {{"KOI8-R", SingleByte}, "cskoi8r koi koi8 koi8-r koi8_r"},
    {{"KOI8-U", SingleByte}, "koi8-ru koi8-u"},
    {{"macintosh", SingleByte}, "csmacintosh mac macintosh x-mac-roman"},
    {{"windows-874", SingleByte}, "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {{"windows-1250", SingleByte}, "cp1250 windows-1250 x-cp1250"},
    {{"windows-1251", SingleByte}, "cp1251 windows-1251 x-cp1251"},
    {{"windows-1252", Windows1252},
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 "
     "iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {{"windows-1253", SingleByte}, "cp1253 windows-1253 x-cp1253"},
    {{"windows-1254", SingleByte},
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 "
     "latin5 windows-1254 x-cp1254"},
    {{"windows-1255", SingleByte}, "cp1255 windows-1255 x-cp1255"},
    {{"windows-1256", SingleByte}, "cp1256 windows-1256 x-cp1256"},
    {{"windows-1257", SingleByte}, "cp1257 windows-1257 x-cp1257"},
    {{"windows-1258", SingleByte}, "cp1258 windows-1258 x-cp1258"},
    {{"x-mac-cyrillic", SingleByte}, "x-mac-cyrillic x-mac-ukrainian"},
    {{"GBK", Gb18030},
     "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {{"gb18030", Gb18030}, "gb18030"},
    {{"Big5", Big5}, "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {{"EUC-JP", EucJp}, "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {{"ISO-2022-JP", Iso2022Jp}, "csiso2022jp iso-2022-jp"},
    {{"Shift_JIS", ShiftJis},
     "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {{"EUC-KR", EucKr},
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 "
     "ksc_5601 windows-949"},
    {{"replacement", Replacement},
     "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    {{"UTF-16BE", Utf16BigEndian}, "unicodefffe utf-16be"},
    {{"UTF-16LE", Utf16LittleEndian},
     "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {{"x-user-defined", UserDefined}, "x-user-defined"},
};

// The ASCII white space of the Encoding Standard. A vertical tab is not part of it, so a label
// that begins or ends with one keeps it and matches nothing.
bool IsLabelBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Compares whole words, so a mere part of a label does not match. With the list "866 cp866
// csibm866 ibm866" and the label "cp866", the first word "866" differs, its blank is found at 3,
// four characters are dropped, and the next word matches.
bool HasLabel(std::string_view labels, std::string_view label) {
    while (!labels.empty()) {
        const std::size_t blank = labels.find(' ');
        if (labels.substr(0, blank) == label) return true;
        // The last word has no blank after it; substr with npos took all that was left, so it has
        // already been compared.
        if (blank == std::string_view::npos) break;
        labels.remove_prefix(blank + 1);
    }
    return false;
}

}  // namespace

const Encoding* EncodingOfLabel(std::string_view label) {
    // Only the view shrinks, the caller's characters stay as they are. A label of nothing but
    // blanks ends up empty and gets null below.
    while (!label.empty() && IsLabelBlank(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && IsLabelBlank(label.back()))
        label.remove_suffix(1);
    // The longest label is 19 characters; anything longer names nothing.
    if (label.empty() || label.size() > 32) return nullptr;
    std::string lower(label);
    // Lowers A to Z by arithmetic, so the result does not depend on the locale and bytes past
    // ASCII stay unchanged.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    for (const NamedEncoding& named : kEncodings)
        if (HasLabel(named.labels, lower)) return &named.encoding;
    return nullptr;
}

// Relies on UTF-8 being the first row of kEncodings; a row put before it would change this
// fallback.
const Encoding& Utf8Encoding() {
    return kEncodings[0].encoding;
}

const Encoding& Windows1252Encoding() {
    // Found by label, so its row may move, but the label must stay in the table because the result
    // is dereferenced unchecked. The search runs once, at the first call.
    static const Encoding* const windows1252 = EncodingOfLabel("windows-1252");
    return *windows1252;
}

}  // namespace vl::html::detail
