/*
 * Turns a tree of keys and values into the text of a hive file, and such text back into a tree.
 * FormatHive walks the tree depth first through FormatKey, while the Append helpers add to one
 * output string. ParseHive cuts the text into lines, giving header lines to ParseHeader and value
 * lines to a LineReader and ParseData. The two directions mirror each other, so an escape, type
 * word or byte order changed on one side needs the same change on the other, or stored hives stop
 * loading or load with different bytes. Parsing is all or nothing: one malformed line makes
 * ParseHive return null.
 */
#include "platform/win/registry_format.h"

#include <charconv>
#include <optional>

#include "platform/base/text.h"

namespace vl::win::registry {
namespace {

// ParseHive compares the first line with this exactly, so a changed text makes it reject the files
// already written.
constexpr std::string_view kSignature = "VOCALINE REGISTRY HIVE 1";
constexpr char kHexDigits[] = "0123456789abcdef";

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Hands each character of `s` to `put` as a code point, telling whether it must be written as a
// number (then it is one code unit): controls, DEL (neither survives an editor) and surrogates
// without their partner (UTF-8 cannot carry them).
template <class Text, class Put>
void ForEachUnit(const Text& s, Put put) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        // The bound on i + 1 comes before the read, so a high surrogate at the very end falls
        // through and is written as a number.
        if (IsHighSurrogate(c) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The ++i consumes
            // the partner, which would otherwise be handed over again as a lone surrogate.
            put(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[++i]) - 0xDC00), false);
            continue;
        }
        put(char32_t(c), c < 0x20 || c == 0x7F || IsHighSurrogate(c) || IsLowSurrogate(c));
    }
}

// The whole hive is written again on every change, so its text is appended into one string as it
// is made, without a string of its own for each piece.
void AppendUtf8(std::string& out, char32_t c) {
    // The ranges follow the UTF-8 lengths of one to four bytes: U+00E9 becomes C3 A9. A surrogate
    // would be encoded here without complaint, so callers must write those as numbers first, as
    // ForEachUnit tells them to.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Four digits are enough because ForEachUnit asks for a number only for a single code unit; 0x1F
// gives "001f". The readers take exactly four digits, so leading zeros must stay.
void AppendHex4(std::string& out, char32_t c) {
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHexDigits[(c >> shift) & 0xF];
}

template <class Text>
void AppendQuoted(std::string& out, const Text& s) {
    out += '"';
    ForEachUnit(s, [&](char32_t c, bool asNumber) {
        if (asNumber) {
            out += "\\u";
            AppendHex4(out, c);
            return;
        }
        // Without the backslash a quote would end the text early in QuotedText, and a lone
        // backslash would be read as the start of an escape.
        if (c == U'\\' || c == U'"') out += '\\';
        AppendUtf8(out, c);
    });
    out += '"';
}

void AppendKeyNameInHeader(std::string& out, std::u16string_view name) {
    ForEachUnit(name, [&](char32_t c, bool asNumber) {
        // "%" introduces a number in headers, so a literal one must become "%0025". A "]" needs no
        // escape, since ParseHive looks for the closing bracket only at the end of the line.
        if (asNumber || c == U'%') {
            out += '%';
            AppendHex4(out, c);
        } else {
            AppendUtf8(out, c);
        }
    });
}

// The code units of a value's little-endian UTF-16 bytes, read where they lie.
class UnitsView {
public:
    // Borrows the bytes without owning them, so the view must not outlive the vector it was made
    // from. Neither the index nor Part checks its range.
    UnitsView(const std::uint8_t* bytes, std::size_t units) : bytes_(bytes), size_(units) {}
    std::size_t size() const { return size_; }
    char16_t operator[](std::size_t i) const {
        // Putting the unit together byte by byte needs no alignment and does not depend on the
        // machine's byte order: 41 00 gives 0x0041.
        return char16_t(bytes_[2 * i] | (bytes_[2 * i + 1] << 8));
    }
    UnitsView Part(std::size_t first, std::size_t units) const {
        return {bytes_ + 2 * first, units};
    }

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
};

// The text of a string value: whole UTF-16 units ending in the terminating NUL.
std::optional<UnitsView> TextForm(const std::vector<std::uint8_t>& bytes) {
    // An empty value or an odd byte count has no text form; AppendDataText then writes it as
    // hex(N), so no byte is lost.
    if (bytes.size() < 2 || bytes.size() % 2 != 0) return std::nullopt;
    const UnitsView units(bytes.data(), bytes.size() / 2);
    if (units[units.size() - 1] != u'\0') return std::nullopt;
    return units.Part(0, units.size() - 1);
}

// The strings of a multi-string: each with its NUL, then the closing NUL.
std::optional<std::vector<UnitsView>> ListForm(const std::vector<std::uint8_t>& bytes) {
    const auto units = TextForm(bytes);
    // TextForm has already taken off the closing NUL, so what remains must be empty or end with
    // the last string's own NUL. The units a 0 b 0 0 leave a 0 b 0 and give "a" and "b"; a single
    // NUL gives an empty list, and two NULs give one empty string.
    if (!units || (units->size() > 0 && (*units)[units->size() - 1] != u'\0')) return std::nullopt;
    std::vector<UnitsView> strings;
    std::size_t start = 0;
    for (std::size_t i = 0; i < units->size(); ++i) {
        if ((*units)[i] != u'\0') continue;
        strings.push_back(units->Part(start, i - start));
        start = i + 1;
    }
    return strings;
}

void AppendHexBytes(std::string& out, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ',';
        out += kHexDigits[bytes[i] >> 4];
        out += kHexDigits[bytes[i] & 0xF];
    }
}

void AppendHex8(std::string& out, const std::vector<std::uint8_t>& bytes, bool bigEndian) {
    for (int i = 0; i < 4; ++i) {
        // For a REG_DWORD the last byte is printed first, so the bytes 78 56 34 12 read as
        // 12345678. The caller has checked that there are exactly four bytes.
        const auto b = bytes[bigEndian ? i : 3 - i];
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 0xF];
    }
}

// The data of a value line in its most readable form that gives back exactly these bytes.
void AppendDataText(std::string& out, const Value& v) {
    // A type whose bytes do not fit its readable form leaves this chain without returning and
    // reaches the hex(N) line at the end: a REG_SZ of 41 00 42 becomes hex(1):41,00,42.
    if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) {
        if (const auto t = TextForm(v.bytes)) {
            out += v.type == REG_SZ ? "sz:" : "expand_sz:";
            AppendQuoted(out, *t);
            return;
        }
    } else if (v.type == REG_MULTI_SZ) {
        if (const auto list = ListForm(v.bytes)) {
            out += "multi_sz:";
            for (std::size_t i = 0; i < list->size(); ++i) {
                if (i) out += ',';
                AppendQuoted(out, (*list)[i]);
            }
            return;
        }
    } else if (v.type == REG_DWORD && v.bytes.size() == 4) {
        out += "dword:";
        AppendHex8(out, v.bytes, false);
        return;
    } else if (v.type == REG_DWORD_BIG_ENDIAN && v.bytes.size() == 4) {
        out += "dword_be:";
        AppendHex8(out, v.bytes, true);
        return;
    } else if (v.type == REG_BINARY) {
        out += "hex:";
        AppendHexBytes(out, v.bytes);
        return;
    }
    out += "hex(" + std::to_string(v.type) + "):";
    AppendHexBytes(out, v.bytes);
}

// `path` is the key's name in its header; each subkey's is appended to it and taken off again.
void FormatKey(const KeyNode& key, std::string& path, std::string& out) {
    // The root gets a header only when it has values. Any other key gets one even without values,
    // as an empty key would otherwise vanish when the file is read back.
    if (!path.empty() || !key.values.empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const NamedValue& v : key.values) {
            AppendQuoted(out, v.name);
            out += '=';
            AppendDataText(out, v.value);
            out += '\n';
        }
        out += '\n';
    }
    for (const auto& [folded, sub] : key.subkeys) {
        const std::size_t length = path.size();
        if (!path.empty()) path += '\\';
        AppendKeyNameInHeader(path, sub->name);
        FormatKey(*sub, path, out);
        // Cutting back to the remembered length also removes the separator, so the next sibling
        // starts from the parent's path again.
        path.resize(length);
    }
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Reads one line of the file; every Take/Read answers false (or nullopt) on malformed text.
class LineReader {
public:
    explicit LineReader(std::u16string_view line) : s_(line) {}

    bool AtEnd() const { return pos_ == s_.size(); }
    bool Take(char16_t c) {
        // On a mismatch the position stays put, which lets QuotedText try one escape after
        // another.
        if (pos_ >= s_.size() || s_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    // Everything up to `c` (not taken); nullopt when `c` does not follow.
    std::optional<std::u16string_view> Until(char16_t c) {
        const auto end = s_.find(c, pos_);
        if (end == std::u16string_view::npos) return std::nullopt;
        const auto token = s_.substr(pos_, end - pos_);
        pos_ = end;
        return token;
    }
    // `digits` hex digits as one number.
    std::optional<std::uint32_t> Hex(int digits) {
        // At most eight digits fit into the result; a ninth would push the first one out. Too few
        // digits or a foreign character gives nullopt.
        std::uint32_t n = 0;
        for (int i = 0; i < digits; ++i) {
            const int d = pos_ < s_.size() ? HexDigit(s_[pos_]) : -1;
            if (d < 0) return std::nullopt;
            n = (n << 4) | std::uint32_t(d);
            ++pos_;
        }
        return n;
    }
    std::optional<std::u16string> QuotedText() {
        if (!Take(u'"')) return std::nullopt;
        std::u16string out;
        while (pos_ < s_.size()) {
            const char16_t c = s_[pos_++];
            if (c == u'"') return out;
            if (c != u'\\') {
                out += c;
            } else if (Take(u'u')) {
                const auto unit = Hex(4);
                if (!unit) return std::nullopt;
                out += char16_t(*unit);
            } else if (pos_ < s_.size() && (s_[pos_] == u'\\' || s_[pos_] == u'"')) {
                out += s_[pos_++];
            } else {
                return std::nullopt;
            }
        }
        // The line ended before the closing quote.
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> HexByteList() {
        std::vector<std::uint8_t> bytes;
        while (!AtEnd()) {
            // A comma is demanded before each byte but the first, so "01,ff" gives two bytes,
            // while "01," fails for want of digits after the comma. No digits at all is a valid
            // empty list.
            if (!bytes.empty() && !Take(u',')) return std::nullopt;
            const auto b = Hex(2);
            if (!b) return std::nullopt;
            bytes.push_back(std::uint8_t(*b));
        }
        return bytes;
    }

private:
    std::u16string_view s_;
    std::size_t pos_ = 0;
};

std::optional<std::uint32_t> TypeNumber(std::u16string_view token) {
    // "hex(N)" with N in decimal
    if (token.size() < 6 || token.substr(0, 4) != u"hex(" || token.back() != u')')
        return std::nullopt;
    const std::string digits = text::ToUtf8(token.substr(4, token.size() - 5));
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // An overflowing number sets ec, and comparing end with the end of the digits rejects trailing
    // characters such as in "hex(1x)".
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return n;
}

std::optional<Value> ParseData(std::u16string_view type, LineReader& in) {
    Value v;
    if (type == u"sz" || type == u"expand_sz") {
        v.type = type == u"sz" ? REG_SZ : REG_EXPAND_SZ;
        const auto t = in.QuotedText();
        if (!t || !in.AtEnd()) return std::nullopt;
        AppendUnitBytes(v.bytes, *t + u'\0');
    } else if (type == u"multi_sz") {
        v.type = REG_MULTI_SZ;
        // Nothing after the colon is an empty list, which leaves just the closing NUL. A trailing
        // comma fails, because QuotedText then finds no opening quote.
        for (bool first = true; !in.AtEnd(); first = false) {
            if (!first && !in.Take(u',')) return std::nullopt;
            const auto t = in.QuotedText();
            if (!t) return std::nullopt;
            AppendUnitBytes(v.bytes, *t + u'\0');
        }
        AppendUnitBytes(v.bytes, std::u16string_view(u"", 1));  // the list's closing NUL
    } else if (type == u"dword" || type == u"dword_be") {
        v.type = type == u"dword" ? REG_DWORD : REG_DWORD_BIG_ENDIAN;
        const auto n = in.Hex(8);
        if (!n || !in.AtEnd()) return std::nullopt;
        for (int i = 0; i < 4; ++i) {
            // The inverse of AppendHex8: 12345678 is stored as 78 56 34 12 for a REG_DWORD and as
            // 12 34 56 78 for the big-endian type.
            const int shift = v.type == REG_DWORD ? 8 * i : 24 - 8 * i;
            v.bytes.push_back(std::uint8_t(*n >> shift));
        }
    } else {
        const auto number =
            type == u"hex" ? std::optional<std::uint32_t>(REG_BINARY) : TypeNumber(type);
        // HexByteList reads up to the end of the line or fails, so no separate check for leftover
        // text is needed here.
        auto bytes = number ? in.HexByteList() : std::nullopt;
        if (!bytes) return std::nullopt;
        v.type = *number;
        v.bytes = std::move(*bytes);
    }
    return v;
}

std::optional<std::u16string> KeyNameFromHeader(std::u16string_view s) {
    std::u16string name;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != u'%') {
            name += s[i];
            continue;
        }
        // substr clips at the end of the name, so a cut-off "%00" runs out of digits and is
        // rejected. The i += 4 below skips the digits, and the loop's own step skips the "%".
        LineReader digits(s.substr(i + 1, 4));
        const auto unit = digits.Hex(4);
        if (!unit) return std::nullopt;
        name += char16_t(*unit);
        i += 4;
    }
    if (name.empty()) return std::nullopt;
    return name;
}

std::optional<KeyPath> ParseHeader(std::u16string_view inside) {
    KeyPath path;
    if (inside.empty()) return path;
    // The <= lets a trailing separator yield one more, empty name, which KeyNameFromHeader
    // rejects. For "A\B" start goes 0, 2, 4 and the loop ends after two names.
    for (std::size_t start = 0; start <= inside.size();) {
        auto end = inside.find(u'\\', start);
        if (end == std::u16string_view::npos) end = inside.size();
        auto name = KeyNameFromHeader(inside.substr(start, end - start));
        if (!name) return std::nullopt;
        path.push_back(std::move(*name));
        start = end + 1;
    }
    return path;
}

std::u16string_view Trim(std::u16string_view s) {
    // Dropping the carriage return lets files saved with CRLF line ends load. Blanks inside quotes
    // or brackets are not at the line's ends and stay.
    const auto isBlank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; };
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

}  // namespace

std::string FormatHive(const KeyNode& root, std::size_t expectedSize) {
    std::string out;
    // The expected size is a capacity hint with an eighth to spare, 9000 bytes for 8000; a wrong
    // one costs speed or memory but does not change the text.
    out.reserve(expectedSize + expectedSize / 8);
    out += kSignature;
    out += "\n\n";
    std::string path;
    FormatKey(root, path, out);
    return out;
}

std::unique_ptr<KeyNode> ParseHive(std::string_view bytes) {
    const std::u16string all = text::FromUtf8(bytes);
    // Converting back and comparing catches bytes that do not survive the round trip, so a damaged
    // file is refused rather than loaded with altered text.
    if (text::ToUtf8(all) != bytes) return nullptr;  // not UTF-8
    auto root = std::make_unique<KeyNode>();
    // Stays null until the first header, so a value line ahead of any header is rejected.
    KeyNode* current = nullptr;
    bool signed_ = false;
    std::size_t start = 0;
    while (start < all.size()) {
        auto end = all.find(u'\n', start);
        if (end == std::u16string::npos) end = all.size();
        const auto line = Trim(std::u16string_view(all).substr(start, end - start));
        start = end + 1;
        if (!signed_) {
            // The signature must be the very first line; even a blank line or a comment before it
            // makes the file invalid.
            if (line != text::FromUtf8(kSignature)) return nullptr;
            signed_ = true;
        } else if (line.empty() || line.front() == u';') {
            continue;
        } else if (line.front() == u'[') {
            if (line.back() != u']') return nullptr;
            const auto path = ParseHeader(line.substr(1, line.size() - 2));
            if (!path) return nullptr;
            // Make creates the levels that are missing, so a header may name a key whose parent
            // has no header of its own.
            current = &root->Make(*path);
        } else {
            LineReader in(line);
            auto name = in.QuotedText();
            if (!current || !name || !in.Take(u'=')) return nullptr;
            const auto type = in.Until(u':');
            if (!type || !in.Take(u':')) return nullptr;
            auto value = ParseData(*type, in);
            if (!value) return nullptr;
            if (current->FindValue(*name)) return nullptr;  // one value can only be once
            // Appending keeps the file's order, which FormatKey writes out again and enumeration
            // by index relies on.
            current->values.push_back({std::move(*name), std::move(*value)});
        }
    }
    // An empty file never reached the signature check, so it gives null and not an empty hive.
    return signed_ ? std::move(root) : nullptr;
}

}  // namespace vl::win::registry
