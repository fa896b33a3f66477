// How a page's bytes are read: by the encoding a browser would read them in (a byte order mark,
// the server's charset, the page's own declaration, else UTF-8 or Windows-1252), and in it as the
// Encoding Standard reads it, with every malformed sequence read as U+FFFD as the standard says.
// The differential runs against the standard's own decoders are in standard_decoding_test.cpp.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "platform/html/declared_charset.h"
#include "platform/html/encoding_labels.h"
#include "platform/html/multi_byte_decoders.h"
#include "platform/html/page_encoding.h"
#include "platform/html/single_byte_indexes.h"
#include "platform/html/tests/decoding_oracle.h"
#include "platform/html/tests/page.h"
#include "platform/html/tests/standard_decoders.h"

namespace vl::html::testing {
namespace {

using detail::EncodingOfLabel;

// "Глава 1. Введение" in Windows-1251, "日本語のページです。" in Shift_JIS, "Привет" in KOI8-R
// and in ISO-8859-5, "한국어" in EUC-KR.
const std::string kCyrillic1251 = "\xC3\xEB\xE0\xE2\xE0 1. \xC2\xE2\xE5\xE4\xE5\xED\xE8\xE5";
// The expected texts are narrow literals compared with the UTF-8 that U8 returns, so the compiler
// has to encode this source's literals as UTF-8, or these comparisons fail.
const std::string kCyrillicRead = "Глава 1. Введение";
const std::string kJapaneseShiftJis =
    "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x79\x81\x5B\x83\x57\x82\xC5\x82\xB7\x81\x42";
const std::string kJapaneseRead = "日本語のページです。";
// The same word in two encodings. Bytes read in the wrong one of the two give other characters, so
// one expected text is enough to show which encoding a row was read in.
const std::string kRussianKoi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";
const std::string kRussianIso = "\xBF\xE0\xD8\xD2\xD5\xE2";
const std::string kRussianRead = "Привет";
const std::string kKoreanEucKr = "\xC7\xD1\xB1\xB9\xBE\xEE";
const std::string kKoreanRead = "한국어";

// One page and the text its body must show. The rule is printed when a row fails, so it has to
// tell the row apart from its neighbours.
struct EncodingCase {
    const char* rule;
    std::string bytes;
    std::string read;  // the page's text
    // The Content-Type the server sent with the page. Left empty, as most rows leave it, it stands
    // for a server that names no charset, and the page's own bytes decide.
    std::string contentType = {};
};

// Each row goes through the whole parser, so it checks the choice of encoding and the decoding
// together. The byte E9 alone is malformed UTF-8 and reads as é in Windows-1252, while C3 A9 is é
// in UTF-8 and Ã© in Windows-1252; the rows that expect café tell the two fallbacks apart this
// way.
TEST(PageEncoding, APageIsReadInTheEncodingABrowserWouldReadItIn) {
    // The comment is 4 + 1024 + 3 = 1,031 bytes long, so a meta placed after it starts beyond the
    // 1,024 bytes that are searched for a declaration.
    const std::string padding = "<!--" + std::string(1024, '-') + "-->";
    // A <meta> whose '>' the first 1,024 bytes leave out.
    const std::string cutTag = "<!--" + std::string(1024 - 7 - 27, '-') + "-->" +
                               "<meta charset=\"koi8-r\" foo=" + "bar><p>caf\xE9";
    // In cutTag the comment takes 4 + 990 + 3 = 997 bytes and the tag up to and including "foo="
    // takes 27, which makes 1,024: the cut falls just before "bar". A change to the tag's text
    // must change the 27 as well. The UTF-16 rows give their length (8 and 22 bytes) because a
    // string built from a plain literal would end at its first zero byte.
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
        {"an unknown label alone: bytes detected as Shift_JIS are Shift_JIS",
         "<meta charset=x-klingon><p>" + kJapaneseShiftJis, kJapaneseRead},
        {"undeclared Shift_JIS after 100 KB of script: detected from its first byte past ASCII",
         "<script>" + std::string(100 * 1024, 'x') + "</script><p>" + kJapaneseShiftJis,
         kJapaneseRead},
        {"undeclared accented Latin is Windows-1252, which the detector calls ISO-8859-3, "
         "ISO-8859-2 and windows-1251: its single-byte guesses are not taken",
         "<p>Z\xFCrich r\xE9sum\xE9 \xE0\xE9\xE8\xF9", "Zürich résumé àéèù"},
        {"a declared encoding is not second-guessed by the detector",
         "<meta charset=windows-1252><p>" + kJapaneseShiftJis, text::AnsiToUtf8(kJapaneseShiftJis)},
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
        {"x-user-defined declared in a meta is Windows-1252",
         "<meta charset=x-user-defined><p>caf\xE9", "café"},
        {"x-user-defined declared in an XML declaration is x-user-defined: a byte past ASCII is "
         "U+F780 and on",
         "<?xml version='1.0' encoding='x-user-defined'?><p>caf\xE9", text::ToUtf8(u"caf\uF7E9")},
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
        // The second argument is empty in all rows; only the bytes and the server's header vary.
        const auto document = Document::Parse(c.bytes, u"", c.contentType);
        // Only the body's text is compared, so the title in the first row and the 100 KB of script
        // in another stay out of the expected text.
        EXPECT_EQ(U8(document->body()->innerText()), c.read) << c.rule;
    }
}

// A page that declares nothing, in each legacy encoding of more than one byte a character (our own
// text, laid out as real pages are), reads as the same page in UTF-8 reads: in the encoding its
// bytes are detected in.
TEST(PageEncoding, AnUndeclaredLegacyPageIsReadInTheEncodingItsBytesAreIn) {
    // Reads a fixture whole. A file that can't be opened gives an empty string, not an error,
    // which is why the caller checks for empty pages.
    const auto read = [](const std::string& file) {
        // Binary mode keeps the bytes as they are on disk; in text mode Windows would turn CR LF
        // into LF and could stop at a 0x1A byte. The directory macro must be a string literal,
        // since it is joined to the path at compile time.
        std::ifstream in(VOCALINE_SOURCE_DIR "/platform/html/tests/fixtures/undeclared/" + file,
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Each name stands for two fixtures, such as big5.html and its twin big5.utf8.html, so a new
    // encoding needs both files.
    for (const char* name : {"shift-jis", "euc-jp", "big5", "gbk", "gb18030", "euc-kr"}) {
        const std::string legacy = read(std::string(name) + ".html");
        const std::string utf8 = read(std::string(name) + ".utf8.html");
        // Two missing files would give two empty pages with equal texts, and the comparison below
        // would pass without having read anything.
        ASSERT_FALSE(legacy.empty() || utf8.empty()) << name;
        // If the twin were a copy of the legacy file, the page would be compared with itself and a
        // wrong detection would go unnoticed.
        ASSERT_NE(legacy, utf8) << name;
        // No Content-Type is passed, so the server can't settle the encoding and the bytes have
        // to.
        const auto page = Document::Parse(legacy);
        const auto twin = Document::Parse(utf8);
        // Both sides come out of the same parser, so blanks and markup are treated alike and a
        // difference can only come from how the bytes were read.
        EXPECT_EQ(U8(page->body()->innerText()), U8(twin->body()->innerText())) << name;
        EXPECT_EQ(U8(page->title()), U8(twin->title())) << name;
    }
}

// What a page holds is kept, controls and noncharacters among it, however it was written: only
// what the Encoding Standard calls an error is U+FFFD. The parser replaces such characters as it
// reads; the page model carries them through it.
TEST(PageEncoding, ControlsAndNoncharactersAreKeptAsThePageHoldsThem) {
    const struct {
        // Some literals break off after an escape because \x takes in all the hex digits that
        // follow: "\x81b" would be one escape too large for a char, while "\x81" "b" is the byte
        // 0x81 and a letter b.
        std::string bytes;
        // The expected text is UTF-16, so a character past U+FFFF, such as U+1FFFE, is two units
        // here. The reference row relies on HTML leaving 129 (0x81) as U+0081, where its neighbour
        // 128 would become the euro sign.
        std::u16string text;
        const char* why;
    } kRows[] = {
        {"<p>a\x81"
         "b\x8D"
         "c caf\xE9",
         u"a\u0081b\u008Dc caf\u00E9",
         "the bytes Windows-1252 leaves undefined are the C1 controls of their value"},
        {"<p>a\xC2\x81"
         "b",
         u"a\u0081b", "a C1 control in UTF-8"},
        {"<meta charset=gb18030><p>a\x81\x30\x81\x30"
         "b\x84\x31\xA4\x39"
         "c",
         u"a\u0080b\uFFFFc", "gb18030's U+0080 and U+FFFF"},
        {"<p>a&#129;b", u"a\u0081b", "a reference to one"},
        {"<p>a\x01"
         "b\x0B"
         "c\x1F"
         "d\x7F",
         u"a\u0001b\u000Bc\u001Fd\u007F", "C0 controls and DEL"},
        {"<p>a\xEF\xB7\x90"
         "b\xF0\x9F\xBF\xBE"
         "c\xF4\x8F\xBF\xBF",
         u"a\uFDD0b\U0001FFFEc\U0010FFFF", "noncharacters, beyond the basic plane too"},
        {"<p>a\xF4\x8F\xBC\x81"
         "b\xF4\x8F\xBF\xB0"
         "c",
         u"a\U0010FF01b\U0010FFF0c", "the page's own characters of the last private-use block"},
        {"<meta charset=utf-8><p>a\xC3(b", u"a\uFFFD(b", "a malformed sequence is still U+FFFD"},
    };
    for (const auto& r : kRows) {
        const auto document = Document::Parse(r.bytes);
        // The UTF-16 texts are compared directly, without U8 in between, so a conversion can't
        // hide or alter a control or a noncharacter.
        EXPECT_EQ(document->body()->innerText(), r.text) << r.why;
    }
    // In a tag's name, an attribute and a comment alike.
    const auto document =
        Document::Parse("<p><x-a\x01z title='t\x01\xC2\x85u'>w</x-a\x01z><!--c\x02--></p>");
    // The page writes the tag's name in small letters and it is looked up in capitals. Exactly one
    // element is found only if U+0001 stayed in its place within the name.
    const auto tagged = document->all()->tags(u"X-A\u0001Z");
    ASSERT_EQ(tagged->length(), 1L);
    const auto title = tagged->item(0)->getAttribute(u"title");
    // The attribute may be absent, so this has to stop the test before the value is dereferenced
    // below.
    ASSERT_TRUE(title);
    // The bytes C2 85 are U+0085 in UTF-8. Had this undeclared page been taken for Windows-1252,
    // they would be two characters, Â and an ellipsis.
    EXPECT_EQ(*title, AttributeValue(u"t\u0001\u0085u"));
    // A comment has no part in innerText, so it is looked for in the body's markup.
    EXPECT_NE(document->body()->innerHTML()->find(u"<!--c\u0002-->"), std::u16string::npos);
}

// A page of ASCII bytes in an encoding that reads them as ASCII is its own UTF-8: it is parsed
// where it lies, not copied.
TEST(PageEncoding, APageOfAsciiIsReadWhereItLies) {
    // The three pages reach an encoding in different ways: a single-byte one declared, a
    // multi-byte one declared, and none declared at all.
    for (const std::string_view page :
         {"<meta charset=windows-1252><p>plain", "<meta charset=shift_jis><p>plain",
          "<p>plain, undeclared"}) {
        // The buffer belongs to the caller and is for pages that need converting. The returned
        // text points into the page here, so it may be used only as long as the page's bytes live.
        std::string converted;
        const auto text = detail::PageTextAsUtf8(page, converted);
        // Both sides are char pointers, which EXPECT_EQ compares as addresses. That is the point
        // of the test: an equal copy elsewhere in memory would fail.
        EXPECT_EQ(text.data(), page.data()) << page;
        EXPECT_TRUE(converted.empty()) << page;
    }
}

// The title is read in the page's encoding too, as the whole page is.
TEST(PageEncoding, TheTitleIsReadInThePagesEncoding) {
    const auto document =
        Document::Parse("<meta charset=windows-1251><title>" + kCyrillic1251 + "</title>");
    // In Windows-1252 the title's first word would read as Ãëàâà, so a title taken without regard
    // to the declaration shows up at once.
    EXPECT_EQ(U8(document->title()), kCyrillicRead);
}

// The telling cases of each multi-byte encoding, and of UTF-16, each read as the standard reads it:
// the characters a page shows that other tables lack or map elsewhere, and how the reading goes
// on after bytes that make no character.
TEST(PageEncoding, MultiByteEncodingsReadAsTheStandardReadsThem) {
    // These rows go straight to the decoder of the named encoding, past declarations and
    // detection. In gb18030, 84 31 A4 39 is U+FFFF and 84 31 A5 30 is the next code, for which
    // there is no character: the whole four bytes become one U+FFFD, and the 80 after them is read
    // on its own.
    const struct {
        const char* label;
        // The UTF-16 rows give their lengths, 10 and 3 bytes, because they hold or may hold zero
        // bytes. In the first, D83D DE00 is a pair and makes U+1F600, while D800 before an A and
        // DC00 at the end stand alone and read as U+FFFD each.
        std::string bytes;
        // How far reading steps back after an error shows in the count of characters. For Big5, 81
        // 20 gives U+FFFD and a blank, as the ASCII trail is read again, but 81 80 gives a single
        // U+FFFD for both bytes.
        std::u16string read;
        const char* why;
    } kCases[] = {
        {"euc-jp", "\xB2\xF1\xBC\xD2\xAD\xEA", u"会社㈱", "NEC row 13: the sign for a company"},
        {"euc-jp", "\xAD\xA1\xAD\xB5\xAD\xE2", u"①Ⅰ№", "NEC row 13: circled, Roman numerals"},
        {"euc-jp", "\xF9\xA1", u"纊", "the IBM extensions of leads 0xF9-0xFC"},
        {"euc-jp", "\xA1\xC1", u"\uFF5E", "the full-width tilde, not the wave dash"},
        {"euc-jp", "\x8E\xB1\x8F\xB0\xA1", u"\uFF71\u4E02", "0x8E katakana, 0x8F JIS X 0212"},
        {"euc-jp", "\x8F\xB0 x", u"\uFFFD x", "0x8F and a lead before an ASCII byte"},
        {"big5", "Start \x8E\x69 middle \x8F\x57 end", u"Start 箸 middle 菁 end",
         "Hong Kong characters, their trail bytes not read again as letters"},
        {"big5", "\x88\x62\x88\x66", u"\u00CA\u0304\u00CA", "a letter and its mark, and alone"},
        {"big5", "\xA1\x40\x81\x20\x81\x80x", u"\u3000\uFFFD \uFFFDx",
         "a bad trail: one U+FFFD, and the trail read again only when it is ASCII"},
        {"big5", "\x80\xFF\xA4", u"\uFFFD\uFFFD\uFFFD", "no lead, and a lead cut off at the end"},
        {"gb18030", "\x82\x35\x90\x37\x84\x31\x82\x36", u"\u9FB4\uFE10",
         "four-byte codes that older tables leave out"},
        {"gbk", "\xFE\x59\xA6\xD9", u"\u9FB4\uFE10", "two-byte codes as GB18030-2022 maps them"},
        {"gb18030", "\x90\x30\x81\x30\xE3\x32\x9A\x35", u"\U00010000\U0010FFFF",
         "the first and last code points past U+FFFF"},
        {"gb18030", "\x84\x31\xA5\x30\x80", u"\uFFFD\u20AC", "a code no range has; 0x80 alone"},
        {"gb18030", "\x81\x30\x20\x81\x30\x81\x41", u"\uFFFD0 \uFFFD0\u4E04",
         "a four-byte code broken off: its second and third bytes read again"},
        {"gb18030", "\x81\x30\x81", u"\uFFFD", "a four-byte code cut off at the end"},
        {"shift_jis", "\x87\x8A\x81\x20\x81\xFF\x80\xA1\xF0\x40",
         u"㈱\uFFFD \uFFFD\u0080\uFF61\uE000",
         "NEC row 13; bad trails; 0x80; katakana; a user-defined code"},
        {"iso-2022-jp", "\x1B$B$3$s\x1B(J\\~\x1B(I1\x1B(B!", u"こん\u00A5\u203E\uFF71!",
         "JIS X 0208, JIS-Roman's yen and overline, half-width katakana"},
        {"iso-2022-jp", "\x1B(B\x1B(Ba\x1Bxb\x1B$B$", u"\uFFFDa\uFFFDxb\uFFFD",
         "an escape right after another, a byte that is no escape, a lead cut off"},
        {"euc-kr", "\xC7\xD1\xB1\xB9\xC7 a", u"한국\uFFFD a", "Hangul; a lead before a blank"},
        {"utf-16le", std::string("\x00\xD8\x41\x00\x3D\xD8\x00\xDE\x00\xDC", 10),
         u"\uFFFDA\U0001F600\uFFFD", "a lone lead surrogate, a pair, a lone trail"},
        {"utf-16be", std::string("\xD8\x00\x41", 3), u"\uFFFD",
         "a lead surrogate and half a unit at the end: one U+FFFD"},
    };
    for (const auto& c : kCases) {
        const auto* encoding = EncodingOfLabel(c.label);
        ASSERT_NE(encoding, nullptr) << c.label;
        // The decoder may return no text at all, so the result is checked before it is
        // dereferenced.
        const auto read = detail::DecodedAsUtf8(c.bytes, *encoding);
        ASSERT_TRUE(read) << c.label;
        EXPECT_EQ(text::FromUtf8(*read), c.read) << c.label << ": " << c.why;
        // The oracle returns an empty string when it has no complaint and a description otherwise.
        // Running it on the same bytes also tests the oracle against rows whose answers are
        // written out by hand.
        EXPECT_EQ(CheckDecoding(*encoding, c.bytes), "") << c.label << ": " << c.why;
    }
}

// A page of nothing but bytes the encoding lacks reads as one U+FFFD each, in one pass, and
// within the bound the decoders promise.
TEST(PageEncoding, APageOfBytesTheEncodingLacksReadsAsOneReplacementEach) {
    // One mebibyte, 1,048,576 bytes. Each becomes the three bytes EF BF BD, so the result is
    // 3,145,728 bytes; at this size a decoder that went back over its input for each error would
    // be noticeably slow.
    const std::size_t bytes = 1 << 20;
    // 0xFF is no lead byte in any of these four encodings, so no two of them can pair up and each
    // must give its own U+FFFD.
    for (const auto decode : {&detail::ShiftJisAsUtf8, &detail::Big5AsUtf8, &detail::EucKrAsUtf8,
                              &detail::Gb18030AsUtf8}) {
        const std::string all = decode(std::string(bytes, '\xFF'));
        ASSERT_EQ(all.size(), 3 * bytes);
        // find_first_not_of takes its argument as a set of bytes, so this says that nothing but
        // EF, BF and BD occurs; the size checked above gives the number of replacements.
        EXPECT_EQ(all.find_first_not_of("\xEF\xBF\xBD"), std::string::npos);
        // The bound must allow at least three bytes of UTF-8 for one byte of the page, or this
        // input would exceed it.
        EXPECT_LE(all.size(), detail::MostUtf8For(bytes));
        EXPECT_EQ(decode(""), "");
    }
}

// Every single-byte encoding reads each of its 128 bytes past ASCII as the standard's own index
// file has it (fixtures/encoding-indexes.json), U+FFFD where the index has nothing.
TEST(PageEncoding, EverySingleByteEncodingReadsEachByteByItsIndex) {
    // The two names differ where encodings share an index: ISO-8859-8-I maps its bytes as
    // ISO-8859-8 does and differs only in how the text's direction is treated.
    const struct {
        const char* name;
        const char* index;  // the index's name in the standard's file
    } kEncodings[] = {
        {"IBM866", "ibm866"},
        {"ISO-8859-2", "iso-8859-2"},
        {"ISO-8859-3", "iso-8859-3"},
        {"ISO-8859-4", "iso-8859-4"},
        {"ISO-8859-5", "iso-8859-5"},
        {"ISO-8859-6", "iso-8859-6"},
        {"ISO-8859-7", "iso-8859-7"},
        {"ISO-8859-8", "iso-8859-8"},
        {"ISO-8859-8-I", "iso-8859-8"},
        {"ISO-8859-10", "iso-8859-10"},
        {"ISO-8859-13", "iso-8859-13"},
        {"ISO-8859-14", "iso-8859-14"},
        {"ISO-8859-15", "iso-8859-15"},
        {"ISO-8859-16", "iso-8859-16"},
        {"KOI8-R", "koi8-r"},
        {"KOI8-U", "koi8-u"},
        {"macintosh", "macintosh"},
        {"windows-874", "windows-874"},
        {"windows-1250", "windows-1250"},
        {"windows-1251", "windows-1251"},
        {"windows-1252", "windows-1252"},
        {"windows-1253", "windows-1253"},
        {"windows-1254", "windows-1254"},
        {"windows-1255", "windows-1255"},
        {"windows-1256", "windows-1256"},
        {"windows-1257", "windows-1257"},
        {"windows-1258", "windows-1258"},
        {"x-mac-cyrillic", "x-mac-cyrillic"},
    };
    std::string high;
    // The counter is an int because an unsigned char could never exceed 0xFF and the loop would
    // not end. The result starts with 0x80, so it can't be taken for a page with a byte order
    // mark.
    for (int b = 0x80; b <= 0xFF; ++b)
        high += char(b);
    for (const auto& e : kEncodings) {
        const auto& index = StandardIndexes::Get().Index(e.index);
        // Checked before the loop below indexes it by b - 0x80, which runs from 0 to 127.
        ASSERT_EQ(index.size(), 128u) << e.index;
        std::string converted;
        // The encoding is named through the server's header, since the 128 bytes are the whole
        // page and leave no room for a declaration. This tests the label lookup and the path a
        // real page takes, not the table alone.
        const auto read = text::FromUtf8(
            detail::PageTextAsUtf8(high, converted, std::string("text/html; charset=") + e.name));
        // One UTF-16 unit for each byte: a byte without a character must still yield U+FFFD,
        // because a dropped one would shift all the later bytes against the index.
        ASSERT_EQ(read.size(), 128u) << e.name;
        // Byte 0xE9, for example, is entry 105 on both sides. The values are compared as ints so
        // that a failure prints numbers; an entry the index leaves empty counts as 0xFFFD.
        for (int b = 0x80; b <= 0xFF; ++b)
            EXPECT_EQ(int(read[b - 0x80]), int(index[b - 0x80].value_or(0xFFFD)))
                << e.name << " byte " << b;
    }
}

// The fuzz target's oracle (decoding_oracle.h) on inputs from a fixed seed, for every encoding:
// bytes of each kind an encoding gives meaning to, ASCII, lead and trail bytes, escapes.
TEST(PageEncoding, EveryEncodingPassesTheDecodingOracleOnFixedSeedInputs) {
    // The standard fixes the numbers mt19937 yields for a seed, and the code below takes
    // remainders of them instead of using a distribution, whose results vary between libraries.
    // One generator serves all the labels, so a label or piece added in the middle changes the
    // inputs of those after it.
    std::mt19937 random(103);
    // Purely random bytes would seldom form a whole escape or a valid pair, so these are given
    // ready-made. Some are broken off on purpose: F0 9F starts a four-byte UTF-8 sequence, ED A0
    // starts a surrogate that UTF-8 forbids, and D8 and DC can be the high bytes of UTF-16
    // surrogates.
    const std::string kPieces[] = {"a",    " ",        "\x1B$B",   "\x1B(B", "\x80", "\x81",
                                   "\x30", "\x88\x66", "\x8F\xB0", "\xA1",   "\xE0", "\xED\xA0",
                                   "\xD8", "\xDC",     "\xF0\x9F", "\xFF",   "\xC3"};
    for (const char* label :
         {"utf-8", "ibm866", "koi8-u", "macintosh", "windows-1255", "windows-1258", "iso-8859-8-i",
          "x-mac-cyrillic", "gbk", "gb18030", "big5", "euc-jp", "iso-2022-jp", "shift_jis",
          "euc-kr", "utf-16le", "utf-16be"}) {
        const auto* encoding = EncodingOfLabel(label);
        ASSERT_NE(encoding, nullptr) << label;
        // With 17 labels this makes 5,100 inputs.
        for (int input = 0; input < 300; ++input) {
            std::string bytes;
            // From 0 to 23 pieces, so the empty input occurs too, and an input is at most 69 bytes
            // long, the longest piece having three.
            const int pieces = int(random() % 24);
            for (int p = 0; p < pieces; ++p) {
                // About half of the pieces are one byte of any value, zero included, and the rest
                // come from the list, so known sequences are cut and joined at odd places.
                if (random() % 2)
                    bytes += char(random() % 256);
                else
                    bytes += kPieces[random() % std::size(kPieces)];
            }
            // The label and the input's number are enough to find a failing case again, since the
            // fixed seed repeats the same sequence.
            EXPECT_EQ(CheckDecoding(*encoding, bytes), "") << label << " input " << input;
        }
    }
}

// Every encoding browsers know is found by its own name and a few of its other labels, and a
// single-byte one has its index (how each other one reads: standard_decoding_test.cpp).
TEST(PageEncoding, EveryLabelNamesItsEncoding) {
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
        // A label is matched in any case, but the name given back must have exactly the letters
        // listed here, such as Big5 beside gb18030. Other code finds indexes by that name.
        EXPECT_EQ(encoding->name, name);
        // Only single-byte encodings are looked up in the index tables; the others have decoders
        // of their own.
        if (encoding->decoder == detail::Decoder::SingleByte) {
            EXPECT_NE(detail::SingleByteIndexOf(encoding->name), nullptr) << name;
        }
    }
    // Blanks are dropped at the ends of a label only: the one inside "windows 1251" makes it
    // unknown, and "utf-8 utf8" isn't read as two labels to choose from.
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
        // An unknown label gives a null pointer, turned into an empty string here so that the
        // table can expect it like any name.
        EXPECT_EQ(encoding ? std::string(encoding->name) : "", c.name) << c.label;
    }
}

// The prescan's telling cases, each as the standard's steps read it: which attribute of a <meta>
// counts, where the scan goes on, and the XML declaration's own rule.
TEST(PageEncoding, ThePrescanFindsWhatTheStandardsStepsFind) {
    const struct {
        const char* bytes;
        const char* encoding;  // "" for none
        const char* why;
    } kRows[] = {
        {"<meta charset=\"bogus\" content=\"text/html; charset=big5\" http-equiv=\"content-type\">",
         "", "a charset attribute that names nothing is seen: the content after it is not taken"},
        {"<meta content=\"text/html; charset=big5\" http-equiv=\"content-type\" charset=\"bogus\">",
         "", "a charset attribute after the content replaces what the content named"},
        {"<meta charset=bogus content='charset=big5' http-equiv=content-type><meta charset=koi8-r>",
         "KOI8-R", "a meta that declares nothing lets the scan go on"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\">", "Big5",
         "a content with the pragma"},
        {"<meta content=\"text/html; charset=big5\">", "", "a content without it declares nothing"},
        {"<meta http-equiv=refresh http-equiv=content-type content='charset=big5'>", "",
         "a repeated attribute counts once, its first time"},
        {"<meta charset=big5 charset=koi8-r>", "Big5", "so the first charset counts"},
        {"<meta content='charset=big5' charset=koi8-r>", "KOI8-R",
         "a charset attribute needs no pragma and comes before a content"},
        {"<meta/charset=big5>", "Big5", "a slash ends the tag's name"},
        {"<metacharset=big5>", "", "a letter does not"},
        {"<meta charset = \" Big5\t\">", "Big5", "blanks around '=' and the label pass"},
        {"<meta charset=x-user-defined>", "windows-1252", "x-user-defined in a meta"},
        {"<meta charset=utf-16be>", "UTF-8", "UTF-16 in bytes read as ASCII"},
        {"<!--<meta charset=big5>--><meta charset=koi8-r>", "KOI8-R", "a comment is passed over"},
        {"<!--><meta charset=big5>", "Big5", "'<!-->' is a whole comment, its dashes shared"},
        {"<div title='<meta charset=big5>'><meta charset=koi8-r>", "KOI8-R",
         "another tag's attributes are passed over"},
        {"<?pi <meta charset=big5>", "", "'<?' is passed over to its first '>'"},
        {"<?xml version=\"1.0\" encoding=\"euc-jp\"?>", "EUC-JP", "an XML declaration"},
        {"<?xml version=\"1.0\" encoding=\" euc-jp\"?>", "",
         "a blank inside its quotes names nothing"},
        {"<?xml version=\"1.0\" encoding=\"euc-jp\t\"?>", "", "nor does a tab"},
        {"<?xml version=\"1.0\" ENCODING = 'koi8-r'?>", "KOI8-R",
         "'encoding' in any case, blanks around '='"},
        {"<?xml version=\"1.0\" encoding=\"x-user-defined\"?>", "x-user-defined",
         "x-user-defined is kept"},
        {"<?xml version=\"1.0\" encoding=\"utf-16\"?>", "UTF-8", "UTF-16 is UTF-8"},
        {"<?XML version=\"1.0\" encoding=\"koi8-r\"?>", "", "'<?xml' only in small letters"},
        {"<?xml version=\"1.0\"?><p encoding=\"koi8-r\">", "",
         "nothing past the declaration's '>'"},
        {"<?xml version=\"1.0\" encoding=\"koi8-r\"?><meta charset=big5>", "Big5",
         "a meta comes first"},
    };
    for (const auto& r : kRows) {
        // The prescan is called directly, without the fallback that the parser adds. A null result
        // therefore means that the page declares nothing usable, which a parsed page would hide
        // behind UTF-8, Windows-1252 or a detected encoding.
        const auto* found = detail::DeclaredEncoding(r.bytes);
        EXPECT_EQ(found ? std::string(found->name) : "", r.encoding) << r.bytes << ": " << r.why;
    }
}

// Only the text of the charset is extracted here; whether it names an encoding is decided
// afterwards. In "charsets; charset=utf-8" the first match is followed by an s and not by an
// equals sign, so the search goes on to the second.
TEST(PageEncoding, AContentTypesCharsetIsFoundAsBrowsersFindIt) {
    const struct {
        const char* contentType;
        // An empty string stands for no charset at all, for one with nothing after the equals
        // sign, and for a quote that is never closed, so callers treat the three alike.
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
