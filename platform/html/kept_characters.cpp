#include "platform/html/kept_characters.h"

#include "platform/base/text.h"

namespace vl::html::detail {
namespace {

constexpr char32_t kStandIns = 0x10FF00;     // the first stand-in
constexpr char32_t kStandInsEnd = 0x10FFFE;  // past the last character of the block
constexpr char32_t kNoncharacterStandIns = kStandIns + 0xA0;  // U+FDD0 to U+FDEF
constexpr char32_t kPlaneEndStandIns = kStandIns + 0xC0;      // U+xFFFE and U+xFFFF, planes 0 to 16
constexpr char32_t kStandInEscape = kStandIns + 0xF0;  // the page's own character of the block next

// The stand-in of a character the parser would replace; 0 for any other.
char32_t StandInOf(char32_t c) {
    if ((c >= 0x01 && c <= 0x08) || c == 0x0B || (c >= 0x0E && c <= 0x1F) ||
        (c >= 0x7F && c <= 0x9F))
        return kStandIns + c;
    if (c >= 0xFDD0 && c <= 0xFDEF) return kNoncharacterStandIns + (c - 0xFDD0);
    if ((c & 0xFFFE) == 0xFFFE && c <= 0x10FFFF) return kPlaneEndStandIns + (c >> 16) * 2 + (c & 1);
    return 0;
}

bool IsOfStandInBlock(char32_t c) {
    return c >= kStandIns && c < kStandInsEnd;
}

// The character a stand-in stands for; 0 for a character of the block that is none.
char32_t KeptOf(char32_t c) {
    char32_t kept = c - kStandIns;
    if (c >= kPlaneEndStandIns)
        kept = (c - kPlaneEndStandIns) / 2 << 16 | 0xFFFE | ((c - kPlaneEndStandIns) & 1);
    else if (c >= kNoncharacterStandIns)
        kept = 0xFDD0 + (c - kNoncharacterStandIns);
    return StandInOf(kept) == c ? kept : 0;
}

// The code point of the surrogate pair at `at`, or 0.
char32_t PairAt(const char16_t* text, std::size_t at, std::size_t size) {
    if (at + 1 >= size || text[at] < 0xD800 || text[at] > 0xDBFF || text[at + 1] < 0xDC00 ||
        text[at + 1] > 0xDFFF)
        return 0;
    return 0x10000 + ((char32_t(text[at]) - 0xD800) << 10) + (char32_t(text[at + 1]) - 0xDC00);
}

}  // namespace

std::optional<std::string> WithStandIns(std::string_view utf8) {
    std::optional<std::string> out;
    std::size_t copied = 0;  // bytes before it are in `out` already
    for (std::size_t at = 0; at < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[at]);
        // ASCII but the controls the parser would replace goes as it is, at once.
        if (b >= 0x20 && b < 0x7F) {
            ++at;
            continue;
        }
        const text::Utf8Step step = text::ReadUtf8(utf8, at);
        const char32_t standIn = StandInOf(step.codePoint);
        if (standIn == 0 && !IsOfStandInBlock(step.codePoint)) {
            at += step.length;
            continue;
        }
        if (!out) out.emplace().reserve(utf8.size() + utf8.size() / 8);
        out->append(utf8.substr(copied, at - copied));
        if (standIn != 0) {
            text::AppendUtf8(*out, standIn);
        } else {
            text::AppendUtf8(*out, kStandInEscape);
            out->append(utf8.substr(at, step.length));
        }
        at += step.length;
        copied = at;
    }
    if (out) out->append(utf8.substr(copied));
    return out;
}

std::size_t WithoutStandIns(char16_t* text, std::size_t size) {
    std::size_t to = 0;
    for (std::size_t from = 0; from < size;) {
        const char32_t c = text[from] == 0xDBFF ? PairAt(text, from, size) : 0;
        if (c == kStandInEscape && PairAt(text, from + 2, size) != 0) {
            // The page's own character of the block, in the two units after the escape's.
            text[to++] = text[from + 2];
            text[to++] = text[from + 3];
            from += 4;
        } else if (const char32_t kept = IsOfStandInBlock(c) ? KeptOf(c) : 0; kept != 0) {
            if (kept < 0x10000) {
                text[to++] = char16_t(kept);
            } else {
                text[to++] = char16_t(0xD800 + ((kept - 0x10000) >> 10));
                text[to++] = char16_t(0xDC00 + ((kept - 0x10000) & 0x3FF));
            }
            from += 2;
        } else {
            text[to++] = text[from++];
        }
    }
    return to;
}

void WithoutStandIns(std::u16string& text) {
    text.resize(WithoutStandIns(text.data(), text.size()));
}

}  // namespace vl::html::detail
