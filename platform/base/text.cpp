/*
 * Converts text between UTF-8, UTF-16 and Windows-1252 and maps case one UTF-16 unit at a time.
 * UTF-8 is decoded by one reader, which takes a step at a time and reports how far to move on;
 * UTF-16 is walked by code point when it is encoded, so surrogate pairs stay whole. Windows-1252
 * and UTF-8 meet through UTF-16, and its casing borrows the UTF-16 rules. Conversions do not fail
 * on malformed input but put a replacement in its place. The only shared data is a constant table.
 */
#include "platform/base/text.h"

#include <array>
#include <cstdint>

namespace vl::text {
namespace {

// Bytes 0x80-0x9F of Windows-1252. The five bytes the code page leaves undefined map to the C1
// control of the same value, as the platform's converter does, so every byte round-trips.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The way back from a character to its byte. 0x00-0x7F and 0xA0-0xFF equal their code points; the
// rest are searched for, so U+20AC, found at index 0, gives 0x80. -1 means the code page has no
// such character.
int AnsiByteFor(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return int(0x80 + i);
    return -1;
}

}  // namespace

// The size of the code point decides the length, and each byte after the first carries six bits:
// U+20AC becomes E2 82 AC. The value is not checked, so callers must pass a code point that is no
// surrogate and not past U+10FFFF.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += char16_t(cp);
    } else {
        // What remains after the subtraction has 20 bits, ten for each half: U+1F600 leaves
        // 0xF600, which gives D83D and DE00.
        cp -= 0x10000;
        out += char16_t(0xD800 + (cp >> 10));
        out += char16_t(0xDC00 + (cp & 0x3FF));
    }
}

namespace {

bool IsHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Calls f(codePoint) for every code point of UTF-16 text; lone surrogates give U+FFFD.
template <typename F>
void ForEachCodePoint(std::u16string_view s, F f) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as a lone one.
        if (IsHigh(c) && i + 1 < s.size() && IsLow(s[i + 1])) {
            f(0x10000 + ((char32_t(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            // Steps over the low half, which would otherwise be reported again as a lone
            // surrogate.
            ++i;
        } else if (IsHigh(c) || IsLow(c)) {
            f(0xFFFD);
        } else {
            f(c);
        }
    }
}

}  // namespace

// Reads one step of the text. `at` must lie inside it, since the lead byte is read without a test.
// The length is at least 1 even for a malformed byte, so a loop that moves on by it comes to an
// end.
Utf8Step ReadUtf8(std::string_view s, std::size_t at) {
    // char may be signed; without the cast, bytes from 0x80 up could turn negative and miss the
    // ranges below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t needed = 0;
    char32_t cp = 0;
    // The range the byte after the lead must fall in: narrower after E0, ED, F0 and F4, which
    // rules out overlong forms, surrogates and values past U+10FFFF at the first byte that shows
    // them.
    unsigned char lower = 0x80, upper = 0xBF;
    // C0 and C1 could begin only overlong two-byte forms, so the leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2, cp = lead & 0x0F;
        if (lead == 0xE0) lower = 0xA0;
        if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3, cp = lead & 0x07;
        if (lead == 0xF0) lower = 0x90;
        if (lead == 0xF4) upper = 0x8F;
    } else {
        return {0xFFFD, 1, false};
    }
    std::size_t length = 1;
    for (; length <= needed; ++length) {
        // A byte out of range is not part of the malformed sequence: it starts the next one.
        if (at + length >= s.size()) return {0xFFFD, length, false};
        const unsigned char b = byte(at + length);
        // For E2 82 7A the loop stops at 7A with length 2, and the next call reads 7A as a plain
        // z.
        if (b < lower || b > upper) return {0xFFFD, length, false};
        // The narrower range holds only for the byte right after the lead; later ones may be
        // anything from 80 to BF.
        lower = 0x80, upper = 0xBF;
        cp = cp << 6 | (b & 0x3F);
    }
    return {cp, length, true};
}

bool IsWellFormedUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Step step = ReadUtf8(s, i);
        if (!step.wellFormed) return false;
        i += step.length;
    }
    return true;
}

// Copies well-formed sequences byte for byte. A malformed step becomes the three bytes of U+FFFD,
// so the result can outgrow the reserved size: a single FF turns into EF BF BD.
std::string WellFormedUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Step step = ReadUtf8(s, i);
        if (step.wellFormed)
            out.append(s.substr(i, step.length));
        else
            AppendUtf8(out, step.codePoint);
        i += step.length;
    }
    return out;
}

std::u16string FromUtf8(std::string_view s) {
    std::u16string out;
    // Enough for any input: a step of one to three bytes gives one unit, and a step of four gives
    // at most two.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Step step = ReadUtf8(s, i);
        AppendUtf16(out, step.codePoint);
        i += step.length;
    }
    return out;
}

std::string ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    ForEachCodePoint(s, [&](char32_t cp) { AppendUtf8(out, cp); });
    return out;
}

std::u16string FromAnsi(std::string_view s) {
    // One byte gives exactly one unit, so the result gets its full size at once and is filled in
    // place.
    std::u16string out(s.size(), u'\0');
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
    }
    return out;
}

std::string ToAnsi(std::u16string_view s, bool* usedDefault) {
    std::string out;
    out.reserve(s.size());
    bool defaulted = false;
    ForEachCodePoint(s, [&](char32_t cp) {
        // Code points past U+FFFF are refused before the cast, which would otherwise cut U+10041
        // to U+0041 and give an A.
        const int b = cp < 0x10000 ? AnsiByteFor(char16_t(cp)) : -1;
        if (b < 0) defaulted = true;
        out += b < 0 ? kDefaultChar : char(b);
    });
    // Written on each call, false included, so the caller need not clear it first; null leaves it
    // out.
    if (usedDefault) *usedDefault = defaulted;
    return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
    return ToUtf8(FromAnsi(ansi));
}
std::string Utf8ToAnsi(std::string_view utf8) {
    return ToAnsi(FromUtf8(utf8));
}

// A character outside the ranges below comes back unchanged. That holds for surrogate halves too,
// so pairs pass through the string forms intact.
char16_t Lower(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
    if (c == 0x178) return 0xFF;
    // Latin Extended-A: pairs of upper (even) and lower (odd), with the run 0x139-0x148 and
    // 0x179-0x17E shifted by one.
    if (c >= 0x100 && c <= 0x137) return char16_t(c | 1);
    // In these runs the upper-case letter is the odd one: 0x139 becomes 0x13A, and 0x13A stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? char16_t(c + 1) : c;
    if (c >= 0x14A && c <= 0x177) return char16_t(c | 1);
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return char16_t(c + 32);  // Greek
    if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);                // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
    return c;
}

char16_t Upper(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 32);
    // The upper form of 0xFF lies outside Latin-1, so the distance of 32 does not apply.
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x137) return char16_t(c & ~1);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : char16_t(c - 1);
    if (c >= 0x14A && c <= 0x177) return char16_t(c & ~1);
    // 0x3C2 is the final sigma, and 32 below it lies no letter, so it stays. Lower() does not
    // change it either, so it never compares equal to the ordinary sigma, 0x3C3.
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return char16_t(c - 32);
    if (c >= 0x430 && c <= 0x44F) return char16_t(c - 32);
    if (c >= 0x450 && c <= 0x45F) return char16_t(c - 80);
    return c;
}

std::u16string Lower(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out)
        c = Lower(c);
    return out;
}

std::u16string Upper(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out)
        c = Upper(c);
    return out;
}

// The ANSI casing follows from the UTF-16 casing of the character each byte stands for.
char AnsiLower(char c) {
    // Byte 0x8A, for example, is U+0160, which lowers to U+0161, and that is byte 0x9A.
    const auto u = FromAnsi(std::string_view(&c, 1))[0];
    const int b = AnsiByteFor(Lower(u));
    return b < 0 ? c : char(b);
}

char AnsiUpper(char c) {
    const auto u = FromAnsi(std::string_view(&c, 1))[0];
    const int b = AnsiByteFor(Upper(u));
    return b < 0 ? c : char(b);
}

std::string AnsiLower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = AnsiLower(c);
    return out;
}

std::string AnsiUpper(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = AnsiUpper(c);
    return out;
}

// Case mapping here turns one unit into one unit, so texts of different lengths cannot match, and
// both sides can be lowered as they are compared, without copies.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool EqualsNoCaseAnsi(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AnsiLower(a[i]) != AnsiLower(b[i])) return false;
    return true;
}

}  // namespace vl::text
