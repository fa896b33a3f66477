// How a page's bytes are read: by the encoding a browser would read them in (a byte order mark,
// the server's charset, the page's own declaration, else UTF-8 or Windows-1252), a single-byte
// encoding by the standard's index and the others by the C library's converter, with every
// malformed sequence read as U+FFFD.
#include <gtest/gtest.h>

#include <random>

#include "platform/html/charset_converter.h"
#include "platform/html/declared_charset.h"
#include "platform/html/encoding_labels.h"
#include "platform/html/page_encoding.h"
#include "platform/html/single_byte_indexes.h"
#include "platform/html/tests/decoding_oracle.h"
#include "platform/html/tests/page.h"

namespace vl::html::testing {
namespace {

using detail::EncodingOfLabel;

// "Глава 1. Введение" in Windows-1251, "日本語のページです。" in Shift_JIS, "Привет" in KOI8-R
// and in ISO-8859-5, "한국어" in EUC-KR.
const std::string kCyrillic1251 = "\xC3\xEB\xE0\xE2\xE0 1. \xC2\xE2\xE5\xE4\xE5\xED\xE8\xE5";
const std::string kCyrillicRead = "Глава 1. Введение";
const std::string kJapaneseShiftJis =
    "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x79\x81\x5B\x83\x57\x82\xC5\x82\xB7\x81\x42";
const std::string kJapaneseRead = "日本語のページです。";
const std::string kRussianKoi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";
const std::string kRussianIso = "\xBF\xE0\xD8\xD2\xD5\xE2";
const std::string kRussianRead = "Привет";
const std::string kKoreanEucKr = "\xC7\xD1\xB1\xB9\xBE\xEE";
const std::string kKoreanRead = "한국어";

struct EncodingCase {
    const char* rule;
    std::string bytes;
    std::string read;  // the page's text
    std::string contentType = {};
};

TEST(PageEncoding, APageIsReadInTheEncodingABrowserWouldReadItIn) {
    const std::string padding = "<!--" + std::string(1024, '-') + "-->";
    // A <meta> whose '>' the first 1,024 bytes leave out.
    const std::string cutTag = "<!--" + std::string(1024 - 7 - 27, '-') + "-->" +
                               "<meta charset=\"koi8-r\" foo=" + "bar><p>caf\xE9";
    const EncodingCase kCases[] = {
        {"http-equiv Content-Type with a charset",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=windows-1251\"><title>T</title></head><body><h1>" +
             kCyrillic1251 + "</h1></body></html>",
         kCyrillicRead},
        {"meta charset", "<meta charset=\"Shift_JIS\"><p>" + kJapaneseShiftJis + "</p>",
         kJapaneseRead},
        {"a label in any case and with blanks around it, unquoted attributes, upper-case tags",
         "<META CHARSET=\" Windows-1251\t\"><P>" + kCyrillic1251, kCyrillicRead},
        {"an XML declaration", "<?xml version='1.0' encoding='ISO-8859-5'?><p>" + kRussianIso,
         kRussianRead},
        {"a meta's declaration comes before the XML declaration's",
         "<?xml version='1.0' encoding='ISO-8859-5'?><meta charset=koi8-r><p>" + kRussianKoi8,
         kRussianRead},
        {"EUC-KR by one of its labels", "<meta charset=ks_c_5601-1987><p>" + kKoreanEucKr,
         kKoreanRead},
        {"ISO-2022-JP, whose escapes are ASCII bytes",
         "<meta charset=iso-2022-jp><p>\x1B$B$3$s$K$A$O\x1B(B!", "こんにちは!"},
        {"a charset in a comment or in another tag's attribute declares nothing",
         "<!-- <meta charset=koi8-r> --><div title='<meta charset=koi8-r>'>"
         "<meta charset=windows-1251><p>" +
             kCyrillic1251,
         kCyrillicRead},
        {"a content's charset without http-equiv declares nothing",
         "<meta content='text/html; charset=koi8-r'><p>caf\xE9", "café"},
        {"an unknown label is passed over for the next declaration",
         "<meta charset=x-klingon><meta charset=koi8-r><p>" + kRussianKoi8, kRussianRead},
        {"an unknown label alone: UTF-8 bytes are UTF-8", "<meta charset=x-klingon><p>caf\xC3\xA9",
         "café"},
        {"an unknown label alone: other bytes are Windows-1252",
         "<meta charset=x-klingon><p>caf\xE9 \x93quoted\x94", "café “quoted”"},
        {"a declaration after the first 1,024 bytes is not seen",
         padding + "<meta charset=koi8-r><p>caf\xE9", "café"},
        {"a <meta> the first 1,024 bytes cut before its end declares nothing", cutTag, "café"},
        {"Windows-1255: a byte is one character, a point never joins its letter (alef patah bet "
         "qamats alef)",
         "<meta charset=windows-1255><p>\xE0\xC7\xE1\xC8\xE0",
         text::ToUtf8(u"\u05D0\u05B7\u05D1\u05B8\u05D0")},
        {"Windows-1255: a byte it lacks reads as U+FFFD where it stands",
         "<meta charset=windows-1255><p>\xE0\xFF\xE1", text::ToUtf8(u"\u05D0\uFFFD\u05D1")},
        {"Windows-1258: a mark stays apart and the last letter is read",
         "<meta charset=windows-1258><p>Vi\xEA\xF2t", text::ToUtf8(u"Vi\u00EA\u0323t")},
        {"KOI8-U: the Belarusian short u", "<meta charset=koi8-u><p>\xAE\xBE",
         text::ToUtf8(u"\u045E\u040E")},
        {"UTF-8 bytes a page declares Windows-1252 read as Windows-1252, as browsers read them",
         "<meta charset=windows-1252><p>caf\xC3\xA9", "cafÃ©"},
        {"UTF-16 declared in bytes read as ASCII is UTF-8", "<meta charset=utf-16><p>caf\xC3\xA9",
         "café"},
        {"x-user-defined declared is Windows-1252", "<meta charset=x-user-defined><p>caf\xE9",
         "café"},
        {"an encoding browsers refuse to read reads as one replacement character",
         "<meta charset=iso-2022-kr><p>text", "\xEF\xBF\xBD"},
        {"the server's charset comes before the page's",
         "<meta charset=windows-1251><p>" + kRussianKoi8, kRussianRead,
         "text/html; charset=\"KOI8-R\""},
        {"a server's label browsers do not know is passed over",
         "<meta charset=windows-1251><p>" + kCyrillic1251, kCyrillicRead,
         "text/html;charset=klingon"},
        {"a server's Content-Type without a charset leaves the page's",
         "<meta charset=windows-1251><p>" + kCyrillic1251, kCyrillicRead, "text/html"},
        {"UTF-16 named by the server is UTF-16", std::string("<\0p\0>\0\xE9\0", 8), "é",
         "text/html; charset=utf-16le"},
        {"a byte order mark comes before the server and the page",
         "\xEF\xBB\xBF<meta charset=windows-1251><p>caf\xC3\xA9", "café",
         "text/html; charset=koi8-r"},
        {"an XML declaration in UTF-16 without a mark",
         std::string("<\0?\0x\0m\0l\0?\0>\0<\0p\0>\0\xE9\0", 22), "é"},
    };
    for (const auto& c : kCases) {
        const auto document = Document::Parse(c.bytes, u"", c.contentType);
        EXPECT_EQ(U8(document->body()->innerText()), c.read) << c.rule;
    }
}

// A page of ASCII bytes in an encoding that reads them as ASCII is its own UTF-8: it is parsed
// where it lies, not copied.
TEST(PageEncoding, APageOfAsciiIsReadWhereItLies) {
    for (const std::string_view page :
         {"<meta charset=windows-1252><p>plain", "<meta charset=shift_jis><p>plain",
          "<p>plain, undeclared"}) {
        std::string converted;
        const auto text = detail::PageTextAsUtf8(page, converted);
        EXPECT_EQ(text.data(), page.data()) << page;
        EXPECT_TRUE(converted.empty()) << page;
    }
}

// The title is read in the page's encoding too, as the whole page is.
TEST(PageEncoding, TheTitleIsReadInThePagesEncoding) {
    const auto document =
        Document::Parse("<meta charset=windows-1251><title>" + kCyrillic1251 + "</title>");
    EXPECT_EQ(U8(document->title()), kCyrillicRead);
}

// A malformed sequence reads as one U+FFFD and the reading goes on after it; a sequence cut off
// at the end reads as one too. A page of nothing but bytes the encoding lacks reads as one U+FFFD
// each, the output grown past its first guess without end or overrun.
TEST(PageEncoding, TheConverterReadsMalformedSequencesAsReplacementCharacters) {
    EXPECT_EQ(detail::ConvertToUtf8("\x81 a\x82", "CP932"), "\xEF\xBF\xBD a\xEF\xBF\xBD");
    EXPECT_EQ(detail::ConvertToUtf8(kJapaneseShiftJis + "\xFF" + kJapaneseShiftJis, "CP932"),
              kJapaneseRead + "\xEF\xBF\xBD" + kJapaneseRead);
    const std::size_t bytes = 1 << 20;
    const auto all = detail::ConvertToUtf8(std::string(bytes, '\xFF'), "CP932");
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 3 * bytes);
    EXPECT_EQ(all->find_first_not_of("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_EQ(detail::ConvertToUtf8("abc", "NO-SUCH-ENCODING"), std::nullopt);
    EXPECT_EQ(detail::ConvertToUtf8("", "CP1251"), "");
}

// Every single-byte encoding reads each of its 128 bytes past ASCII as its index says: the
// converter's reading of the byte alone, but for where the standard departs from it, each listed.
TEST(PageEncoding, EverySingleByteEncodingReadsEachByteByItsIndex) {
    const struct {
        const char* name;
        const char* converter;  // iconv's table, the reference
    } kEncodings[] = {
        {"IBM866", "IBM866"},
        {"ISO-8859-2", "ISO-8859-2"},
        {"ISO-8859-3", "ISO-8859-3"},
        {"ISO-8859-4", "ISO-8859-4"},
        {"ISO-8859-5", "ISO-8859-5"},
        {"ISO-8859-6", "ISO-8859-6"},
        {"ISO-8859-7", "ISO-8859-7"},
        {"ISO-8859-8", "ISO-8859-8"},
        {"ISO-8859-8-I", "ISO-8859-8"},
        {"ISO-8859-10", "ISO-8859-10"},
        {"ISO-8859-13", "ISO-8859-13"},
        {"ISO-8859-14", "ISO-8859-14"},
        {"ISO-8859-15", "ISO-8859-15"},
        {"ISO-8859-16", "ISO-8859-16"},
        {"KOI8-R", "KOI8-R"},
        {"KOI8-U", "KOI8-RU"},
        {"macintosh", "MACINTOSH"},
        {"windows-874", "CP874"},
        {"windows-1250", "CP1250"},
        {"windows-1251", "CP1251"},
        {"windows-1253", "CP1253"},
        {"windows-1254", "CP1254"},
        {"windows-1255", "CP1255"},
        {"windows-1256", "CP1256"},
        {"windows-1257", "CP1257"},
        {"windows-1258", "CP1258"},
        {"x-mac-cyrillic", "MAC-CYRILLIC"},
    };
    const struct {
        const char* name;
        unsigned char byte;
        char16_t standard;
        const char* why;
    } kDepartures[] = {
        {"KOI8-U", 0x93, 0x2320, "box drawing and signs where KOI8-RU has quotes"},
        {"KOI8-U", 0x96, 0x221A, ""},
        {"KOI8-U", 0x97, 0x2248, ""},
        {"KOI8-U", 0x98, 0x2264, ""},
        {"KOI8-U", 0x99, 0x2265, ""},
        {"KOI8-U", 0x9B, 0x2321, ""},
        {"KOI8-U", 0x9C, 0x00B0, ""},
        {"KOI8-U", 0x9D, 0x00B2, ""},
        {"KOI8-U", 0x9F, 0x00F7, ""},
        {"macintosh", 0xC6, 0x2206, "increment, not Greek delta"},
        {"macintosh", 0xF0, 0xF8FF, "the private-use apple"},
        {"x-mac-cyrillic", 0xFF, 0x20AC, "the euro sign, not the currency sign"},
        {"windows-1255", 0xCA, 0x05BA, "holam haser for vav"},
    };
    for (const auto& e : kEncodings) {
        std::string high;
        for (int b = 0x80; b <= 0xFF; ++b)
            high += char(b);
        std::string converted;
        const auto read = text::FromUtf8(
            detail::PageTextAsUtf8(high, converted, std::string("text/html; charset=") + e.name));
        ASSERT_EQ(read.size(), 128u) << e.name;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const auto alone = detail::ConvertToUtf8(std::string(1, char(b)), e.converter);
            ASSERT_TRUE(alone) << e.converter;
            char16_t want = text::FromUtf8(*alone)[0];
            // Where a Windows code page has no character, the standard reads the C1 control.
            if (want == 0xFFFD && std::string_view(e.name).starts_with("windows-") && b < 0xA0)
                want = char16_t(b);
            for (const auto& d : kDepartures)
                if (e.name == std::string_view(d.name) && d.byte == b) want = d.standard;
            EXPECT_EQ(int(read[b - 0x80]), int(want)) << e.name << " byte " << b;
        }
    }
}

// The converter's readings where the standard reads a lone 0x80 otherwise, its bytes flushed to
// the end whatever room the output has, and its text the same as an unbounded conversion's.
TEST(PageEncoding, TheConverterReadsToTheEndAsTheStandardDoes) {
    const struct {
        const char* why;
        const char* converter;
        std::string bytes;
        std::u16string read;
        std::size_t firstRoom = 0;
    } kCases[] = {
        {"GBK and gb18030: 0x80 alone is the euro sign", "GB18030", "1\x80 2", u"1\u20AC 2"},
        {"GBK: 0x80 as a pair's second byte is not alone", "GB18030", "\x81\x80", u"\u4E90"},
        {"Shift_JIS: 0x80 alone is U+0080", "CP932", "1\x80 2", u"1\u0080 2"},
        {"Shift_JIS: 0x80 as a pair's second byte is not alone", "CP932", "\x81\x80", u"\u00F7"},
        {"a letter held for a mark that may follow is written at the end, however full the "
         "output",
         "CP1258", "Vi\xEA\xF2t", u"Vi\u1EC7t", 5},
        {"Big5: a letter held at the end is written", "BIG5-HKSCS", "a\x88\x66", u"a\u00CA", 1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(text::FromUtf8(detail::ConvertToUtf8(c.bytes, c.converter, c.firstRoom).value()),
                  c.read)
            << c.why;
}

// The fuzz target's oracle (decoding_oracle.h) on inputs from a fixed seed, for every encoding:
// bytes of each kind an encoding gives meaning to, ASCII, lead and trail bytes, escapes.
TEST(PageEncoding, EveryEncodingPassesTheDecodingOracleOnFixedSeedInputs) {
    std::mt19937 random(103);
    const std::string kPieces[] = {"a",        " ",        "\x1B$B", "\x1B(B", "\x80",
                                   "\x81",     "\x88\x66", "\xA1",   "\xE0",   "\xED\xA0",
                                   "\xF0\x9F", "\xFF",     "\xC3"};
    for (const char* label : {"utf-8", "ibm866", "koi8-u", "macintosh", "windows-1255",
                              "windows-1258", "iso-8859-8-i", "x-mac-cyrillic", "gbk", "gb18030",
                              "big5", "euc-jp", "iso-2022-jp", "shift_jis", "euc-kr"}) {
        const auto* encoding = EncodingOfLabel(label);
        ASSERT_NE(encoding, nullptr) << label;
        for (int input = 0; input < 300; ++input) {
            std::string bytes;
            const int pieces = int(random() % 24);
            for (int p = 0; p < pieces; ++p) {
                if (random() % 2)
                    bytes += char(random() % 256);
                else
                    bytes += kPieces[random() % std::size(kPieces)];
            }
            EXPECT_EQ(CheckDecoding(*encoding, bytes), "") << label << " input " << input;
        }
    }
}

// Every encoding browsers know is found by its own name and a few of its other labels, and the
// machine's converter reads each of those it reads.
TEST(PageEncoding, EveryLabelNamesItsEncodingAndTheConverterHasIt) {
    const char* const kNames[] = {
        "UTF-8",        "IBM866",       "ISO-8859-2",   "ISO-8859-3",     "ISO-8859-4",
        "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",     "ISO-8859-8-I",
        "ISO-8859-10",  "ISO-8859-13",  "ISO-8859-14",  "ISO-8859-15",    "ISO-8859-16",
        "KOI8-R",       "KOI8-U",       "macintosh",    "windows-874",    "windows-1250",
        "windows-1251", "windows-1252", "windows-1253", "windows-1254",   "windows-1255",
        "windows-1256", "windows-1257", "windows-1258", "x-mac-cyrillic", "GBK",
        "gb18030",      "Big5",         "EUC-JP",       "ISO-2022-JP",    "Shift_JIS",
        "EUC-KR",       "replacement",  "UTF-16BE",     "UTF-16LE",       "x-user-defined"};
    for (const char* name : kNames) {
        const auto* encoding = EncodingOfLabel(name);
        ASSERT_NE(encoding, nullptr) << name;
        EXPECT_EQ(encoding->name, name);
        if (encoding->decoder == detail::Decoder::Converter) {
            EXPECT_EQ(detail::ConvertToUtf8("plain text", encoding->converter), "plain text")
                << name;
        }
        if (encoding->decoder == detail::Decoder::SingleByte) {
            EXPECT_NE(detail::SingleByteIndexOf(encoding->name), nullptr) << name;
        }
    }
    const struct {
        const char* label;
        const char* name;  // "" for none
    } kLabels[] = {
        {"  Windows-1251\t", "windows-1251"},
        {"latin1", "windows-1252"},
        {"US-ASCII", "windows-1252"},
        {"sjis", "Shift_JIS"},
        {"x-sjis", "Shift_JIS"},
        {"ks_c_5601-1987", "EUC-KR"},
        {"utf8", "UTF-8"},
        {"unicode", "UTF-16LE"},
        {"gb2312", "GBK"},
        {"koi8-ru", "KOI8-U"},
        {"x-klingon", ""},
        {"", ""},
        {"windows 1251", ""},
        {"utf-8 utf8", ""},
    };
    for (const auto& c : kLabels) {
        const auto* encoding = EncodingOfLabel(c.label);
        EXPECT_EQ(encoding ? std::string(encoding->name) : "", c.name) << c.label;
    }
}

TEST(PageEncoding, AContentTypesCharsetIsFoundAsBrowsersFindIt) {
    const struct {
        const char* contentType;
        const char* charset;
    } kCases[] = {
        {"text/html; charset=windows-1251", "windows-1251"},
        {"text/html;CHARSET = \"koi8-r\" ; x=y", "koi8-r"},
        {"text/html; charset='big5'", "big5"},
        {"text/html; charsets; charset=utf-8", "utf-8"},
        {"text/html; charset=\"unclosed", ""},
        {"text/html", ""},
        {"charset=", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(detail::CharsetOfContentType(c.contentType), c.charset) << c.contentType;
}

}  // namespace
}  // namespace vl::html::testing
