// Text conversion between the three encodings of the system: UTF-16 (interfaces and the system's
// own logic), "ANSI" Windows-1252 (INI files, engines, the bus's text cell) and UTF-8 (Linux
// calls).
#pragma once

#include <string>
#include <string_view>

namespace vl::text {

// The platform's default character for what a code page cannot hold.
constexpr char kDefaultChar = '?';

// UTF-8 read as the Encoding Standard reads it: each maximal subpart of a malformed sequence (the
// longest start of a well-formed sequence, or else one byte) is one U+FFFD, and the reading goes
// on at the byte after it. So `E0 80` reads as two U+FFFD (E0 cannot be followed by 80), `ED A0
// 80` as three (a surrogate's form), `F0 9F 98` cut off at the end as one. Every step reads at
// least one byte.
struct Utf8Step {
    char32_t codePoint;  // U+FFFD where the bytes are malformed
    std::size_t length;  // bytes read, at least 1
    bool wellFormed;
};
// The sequence that starts at `at` (< utf8.size()).
Utf8Step ReadUtf8(std::string_view utf8, std::size_t at);
bool IsWellFormedUtf8(std::string_view utf8);
// The text with every maximal subpart of a malformed sequence replaced by U+FFFD.
std::string WellFormedUtf8(std::string_view utf8);

std::u16string FromUtf8(std::string_view utf8);  // read by ReadUtf8
std::string ToUtf8(std::u16string_view utf16);   // lone surrogates become U+FFFD
void AppendUtf8(std::string& out, char32_t codePoint);
void AppendUtf16(std::u16string& out, char32_t codePoint);  // a surrogate pair past U+FFFF

std::u16string FromAnsi(std::string_view ansi);
// Characters without a Windows-1252 form become "?"; *usedDefault tells whether that happened.
std::string ToAnsi(std::u16string_view utf16, bool* usedDefault = nullptr);

std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);

// Windows-1252 casing: ASCII letters, the Latin-1 letters and the few extra pairs of the code page.
char AnsiLower(char c);
char AnsiUpper(char c);
std::string AnsiLower(std::string_view s);
std::string AnsiUpper(std::string_view s);

// UTF-16 casing of the same letters plus Latin Extended-A, Greek and Cyrillic; other characters
// are left as they are.
char16_t Lower(char16_t c);
char16_t Upper(char16_t c);
std::u16string Lower(std::u16string_view s);
std::u16string Upper(std::u16string_view s);

// Ordinal comparison without regard to letter case (by Lower).
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCaseAnsi(std::string_view a, std::string_view b);

// Convenience for literals in tests and code: u16 from plain ASCII/UTF-8 text.
inline std::u16string U16(std::string_view utf8) {
    return FromUtf8(utf8);
}

}  // namespace vl::text
