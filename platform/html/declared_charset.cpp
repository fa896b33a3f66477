#include "platform/html/declared_charset.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vl::html::detail {
namespace {

bool IsDeclarationBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char LowerByte(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether `s` holds `lower` at `at`, compared without case.
bool HasAtNoCase(std::string_view s, std::size_t at, std::string_view lower) {
    if (at > s.size() || s.size() - at < lower.size()) return false;
    for (std::size_t i = 0; i < lower.size(); ++i)
        if (LowerByte(s[at + i]) != lower[i]) return false;
    return true;
}

std::size_t FindNoCaseFrom(std::string_view s, std::string_view lower, std::size_t from) {
    for (std::size_t at = from; at + lower.size() <= s.size(); ++at)
        if (HasAtNoCase(s, at, lower)) return at;
    return std::string_view::npos;
}

// UTF-16 named in bytes read as ASCII cannot be what they are in: it means UTF-8.
const Encoding* Utf16AsUtf8(const Encoding* encoding) {
    if (encoding && (encoding->decoder == Decoder::Utf16LittleEndian ||
                     encoding->decoder == Decoder::Utf16BigEndian))
        return &Utf8Encoding();
    return encoding;
}

// What a <meta> names: UTF-16 as UTF-8, and x-user-defined as windows-1252.
const Encoding* AsMetaDeclared(const Encoding* encoding) {
    if (encoding && encoding->decoder == Decoder::UserDefined) return &Windows1252Encoding();
    return Utf16AsUtf8(encoding);
}

// Reads the tags of a page's first bytes as browsers do before parsing, looking for a <meta>
// that names the page's charset. Every step moves on at least one byte, and nothing is read
// twice but what one attribute's value spans.
class MetaScan {
public:
    explicit MetaScan(std::string_view bytes) : s_(bytes) {}

    const Encoding* Run() {
        while (at_ < s_.size()) {
            if (HasAtNoCase(s_, at_, "<!--")) {
                // "<!-->" ends where it begins, as in the parser.
                const std::size_t end = s_.find("-->", at_ + 2);
                if (end == std::string_view::npos) return nullptr;
                at_ = end + 3;
            } else if (HasAtNoCase(s_, at_, "<meta") && at_ + 5 < s_.size() &&
                       (IsDeclarationBlank(s_[at_ + 5]) || s_[at_ + 5] == '/')) {
                at_ += 5;
                if (const Encoding* declared = Meta()) return declared;
            } else if (s_[at_] == '<' && at_ + 1 < s_.size() &&
                       (IsAsciiLetter(s_[at_ + 1]) || (s_[at_ + 1] == '/' && at_ + 2 < s_.size() &&
                                                       IsAsciiLetter(s_[at_ + 2])))) {
                // Another tag: its attributes are passed over, whatever they hold.
                at_ = std::min(s_.find_first_of(" \t\n\f\r>", at_), s_.size());
                while (NextAttribute()) {
                }
                ++at_;
            } else if (HasAtNoCase(s_, at_, "<!") || HasAtNoCase(s_, at_, "</") ||
                       HasAtNoCase(s_, at_, "<?")) {
                const std::size_t end = s_.find('>', at_ + 1);
                if (end == std::string_view::npos) return nullptr;
                at_ = end + 1;
            } else {
                ++at_;
            }
        }
        return nullptr;
    }

private:
    struct Attribute {
        std::string name, value;  // lower case
    };

    // A <meta>'s attributes, from just after its name: the encoding it declares, if it does.
    const Encoding* Meta() {
        std::vector<std::string> seen;
        bool gotPragma = false;
        std::optional<bool> needPragma;
        // Unset until a charset attribute or a content that names an encoding is seen; a
        // charset attribute that names none sets it to null, and a content after it is not taken.
        std::optional<const Encoding*> charset;
        while (auto attribute = NextAttribute()) {
            // A repeated name counts once, its first time.
            if (std::ranges::find(seen, attribute->name) != seen.end()) continue;
            seen.push_back(attribute->name);
            if (attribute->name == "http-equiv") {
                gotPragma = gotPragma || attribute->value == "content-type";
            } else if (attribute->name == "content") {
                const Encoding* named = EncodingOfLabel(CharsetOfContentType(attribute->value));
                if (named && !charset) {
                    charset = named;
                    needPragma = true;
                }
            } else if (attribute->name == "charset") {
                charset = EncodingOfLabel(attribute->value);
                needPragma = false;
            }
        }
        // A tag the first bytes cut off before its '>' declares nothing: its last attribute may
        // be cut too, and the standard's prescan gives up there.
        if (at_ >= s_.size()) return nullptr;
        if (!needPragma || (*needPragma && !gotPragma)) return nullptr;
        return AsMetaDeclared(charset.value_or(nullptr));
    }

    // The next attribute of the tag the scan is in; nothing at its '>' (where the scan stays) or
    // at the end of the bytes.
    std::optional<Attribute> NextAttribute() {
        while (at_ < s_.size() && (IsDeclarationBlank(s_[at_]) || s_[at_] == '/'))
            ++at_;
        if (at_ >= s_.size() || s_[at_] == '>') return std::nullopt;
        Attribute a;
        for (;; ++at_) {
            if (at_ >= s_.size()) return std::nullopt;
            const char c = s_[at_];
            if (c == '=' && !a.name.empty()) break;
            if (IsDeclarationBlank(c)) {
                while (at_ < s_.size() && IsDeclarationBlank(s_[at_]))
                    ++at_;
                if (at_ >= s_.size()) return std::nullopt;
                if (s_[at_] != '=') return a;
                break;
            }
            if (c == '/' || c == '>') return a;
            a.name += LowerByte(c);
        }
        ++at_;  // the '='
        while (at_ < s_.size() && IsDeclarationBlank(s_[at_]))
            ++at_;
        if (at_ >= s_.size()) return std::nullopt;
        if (const char quote = s_[at_]; quote == '"' || quote == '\'') {
            for (++at_; at_ < s_.size(); ++at_) {
                if (s_[at_] == quote) {
                    ++at_;
                    return a;
                }
                a.value += LowerByte(s_[at_]);
            }
            return std::nullopt;
        }
        for (; at_ < s_.size(); ++at_) {
            const char c = s_[at_];
            if (IsDeclarationBlank(c) || c == '>') return a;
            a.value += LowerByte(c);
        }
        return std::nullopt;
    }

    const std::string_view s_;
    std::size_t at_ = 0;
};

// The encoding of an XML declaration the page opens with (<?xml version="1.0"
// encoding="Shift_JIS"?>): a label between quotes with no blank or control inside them, UTF-16
// taken for UTF-8 as in a <meta>, but x-user-defined kept.
const Encoding* XmlDeclared(std::string_view s) {
    if (!s.starts_with("<?xml")) return nullptr;
    const std::size_t end = s.find('>');
    if (end == std::string_view::npos) return nullptr;
    s = s.substr(0, end);
    std::size_t at = FindNoCaseFrom(s, "encoding", 5);
    if (at == std::string_view::npos) return nullptr;
    at += 8;
    const auto skipControls = [&] {
        while (at < s.size() && static_cast<unsigned char>(s[at]) <= 0x20)
            ++at;
    };
    skipControls();
    if (at >= s.size() || s[at] != '=') return nullptr;
    ++at;
    skipControls();
    if (at >= s.size() || (s[at] != '"' && s[at] != '\'')) return nullptr;
    const std::size_t close = s.find(s[at], at + 1);
    if (close == std::string_view::npos) return nullptr;
    const std::string_view label = s.substr(at + 1, close - at - 1);
    if (std::ranges::any_of(label, [](char c) { return static_cast<unsigned char>(c) <= 0x20; }))
        return nullptr;
    return Utf16AsUtf8(EncodingOfLabel(label));
}

}  // namespace

const Encoding* DeclaredEncoding(std::string_view bytes) {
    bytes = bytes.substr(0, kDeclarationBytes);
    // An XML declaration in UTF-16 without a byte order mark shows the order by its zero bytes.
    using namespace std::string_view_literals;
    if (bytes.starts_with("<\0?\0x\0"sv)) return EncodingOfLabel("utf-16le");
    if (bytes.starts_with("\0<\0?\0x"sv)) return EncodingOfLabel("utf-16be");
    if (const Encoding* declared = MetaScan(bytes).Run()) return declared;
    return XmlDeclared(bytes);
}

std::string_view CharsetOfContentType(std::string_view contentType) {
    for (std::size_t at = 0;;) {
        const std::size_t found = FindNoCaseFrom(contentType, "charset", at);
        if (found == std::string_view::npos) return {};
        at = found + 7;
        while (at < contentType.size() && IsDeclarationBlank(contentType[at]))
            ++at;
        if (at >= contentType.size() || contentType[at] != '=') continue;
        ++at;
        while (at < contentType.size() && IsDeclarationBlank(contentType[at]))
            ++at;
        if (at >= contentType.size()) return {};
        if (const char quote = contentType[at]; quote == '"' || quote == '\'') {
            const std::size_t close = contentType.find(quote, at + 1);
            if (close == std::string_view::npos) return {};
            return contentType.substr(at + 1, close - at - 1);
        }
        const std::size_t end = contentType.find_first_of(" \t\n\f\r;", at);
        return contentType.substr(at, end == std::string_view::npos ? end : end - at);
    }
}

}  // namespace vl::html::detail
