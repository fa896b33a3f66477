// How a page's bytes are read: by the encoding a browser would read them in (a byte order mark,
// the server's charset, the page's own declaration, else UTF-8 or Windows-1252), converted by the
// C library's converter with every malformed sequence read as U+FFFD.
#include <gtest/gtest.h>

#include "platform/html/charset_converter.h"
#include "platform/html/declared_charset.h"
#include "platform/html/encoding_labels.h"
#include "platform/html/page_encoding.h"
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
