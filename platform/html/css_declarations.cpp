#include "platform/html/css_declarations.h"

#include "platform/base/text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace vl::html::detail {
namespace {

enum class Kind : std::uint8_t {
    Ident,
    Function,
    AtKeyword,
    Whitespace,
    Colon,
    Semicolon,
    Delim,
    OpenParen,
    CloseParen,
    OpenSquare,
    CloseSquare,
    OpenCurly,
    CloseCurly,
    Other,  // string, bad string, url, bad url, hash, number, percentage, dimension, CDO, CDC
    End,
};

struct Token {
    Token(Kind k, std::u16string n = {}, char16_t d = 0) : kind(k), name(std::move(n)), delim(d) {}

    Kind kind;
    std::u16string name;             // Ident, Function, AtKeyword: escapes decoded
    char16_t delim;                  // Delim
    std::size_t begin = 0, end = 0;  // where it lies in the text
};

bool IsNewline(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\f';
}
bool IsWhitespace(char16_t c) {
    return c == u' ' || c == u'\t' || IsNewline(c);
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool IsHexDigit(char16_t c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool IsNameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}
bool IsName(char16_t c) {
    return IsNameStart(c) || IsDigit(c) || c == u'-';
}
bool IsNonPrintable(char16_t c) {
    return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

// The tokenizer of the CSS syntax, each step one of its "consume" algorithms.
class Tokenizer {
public:
    explicit Tokenizer(std::u16string_view css) : s_(css) {}

    Token Next() {
        SkipComments();
        const std::size_t begin = at_;
        Token token = Consume();
        token.begin = begin;
        token.end = at_;
        return token;
    }

private:
    Token Consume() {
        if (at_ >= s_.size()) return {Kind::End};
        const char16_t c = s_[at_];
        if (IsWhitespace(c)) {
            while (at_ < s_.size() && IsWhitespace(s_[at_]))
                ++at_;
            return {Kind::Whitespace};
        }
        if (c == u'"' || c == u'\'') {
            ++at_;
            String(c);
            return {Kind::Other};
        }
        if (c == u'#') {
            ++at_;
            if (IsName(Peek(0)) || IsValidEscape(0)) {
                Name();
                return {Kind::Other};
            }
            return Delim(c);
        }
        if (c == u'+' || c == u'.') {
            if (StartsNumber(0)) return Numeric();
            ++at_;
            return Delim(c);
        }
        if (c == u'-') {
            if (StartsNumber(0)) return Numeric();
            if (Peek(1) == u'-' && Peek(2) == u'>') {
                at_ += 3;
                return {Kind::Other};  // CDC
            }
            if (StartsIdent(0)) return IdentLike();
            ++at_;
            return Delim(c);
        }
        if (c == u'<' && s_.substr(at_).starts_with(u"<!--")) {
            at_ += 4;
            return {Kind::Other};  // CDO
        }
        if (c == u'@') {
            ++at_;
            if (StartsIdent(0)) return {Kind::AtKeyword, Name()};
            return Delim(c);
        }
        if (c == u'\\') {
            if (IsValidEscape(0)) return IdentLike();
            ++at_;
            return Delim(c);
        }
        if (IsDigit(c)) return Numeric();
        if (IsNameStart(c)) return IdentLike();
        ++at_;
        switch (c) {
            case u'(':
                return {Kind::OpenParen};
            case u')':
                return {Kind::CloseParen};
            case u'[':
                return {Kind::OpenSquare};
            case u']':
                return {Kind::CloseSquare};
            case u'{':
                return {Kind::OpenCurly};
            case u'}':
                return {Kind::CloseCurly};
            case u':':
                return {Kind::Colon};
            case u';':
                return {Kind::Semicolon};
            default:
                return Delim(c);
        }
    }

    char16_t Peek(std::size_t ahead) const {
        return at_ + ahead < s_.size() ? s_[at_ + ahead] : char16_t(0);
    }
    bool AtEnd(std::size_t ahead) const { return at_ + ahead >= s_.size(); }

    static Token Delim(char16_t c) { return {Kind::Delim, {}, c}; }

    void SkipComments() {
        while (s_.substr(at_).starts_with(u"/*")) {
            const std::size_t end = s_.find(u"*/", at_ + 2);
            at_ = end == std::u16string_view::npos ? s_.size() : end + 2;
        }
    }

    // A backslash starts an escape unless a line end follows it; at the text's end it stands for
    // U+FFFD.
    bool IsValidEscape(std::size_t ahead) const {
        return Peek(ahead) == u'\\' && !IsNewline(Peek(ahead + 1));
    }
    bool StartsIdent(std::size_t ahead) const {
        const char16_t first = Peek(ahead);
        if (AtEnd(ahead)) return false;
        if (first == u'-')
            return (!AtEnd(ahead + 1) &&
                    (IsNameStart(Peek(ahead + 1)) || Peek(ahead + 1) == u'-')) ||
                   IsValidEscape(ahead + 1);
        if (IsNameStart(first)) return true;
        return IsValidEscape(ahead);
    }
    bool StartsNumber(std::size_t ahead) const {
        const char16_t first = Peek(ahead);
        if (first == u'+' || first == u'-') {
            if (IsDigit(Peek(ahead + 1))) return true;
            return Peek(ahead + 1) == u'.' && IsDigit(Peek(ahead + 2));
        }
        if (first == u'.') return IsDigit(Peek(ahead + 1));
        return !AtEnd(ahead) && IsDigit(first);
    }

    // Consumes one blank, CR LF as one: the input CSS reads has its line ends made LF first.
    void ConsumeBlank() {
        if (s_[at_] == u'\r' && Peek(1) == u'\n') ++at_;
        ++at_;
    }

    // Consume an escaped code point, the backslash read: the code point the escape stands for.
    // Up to six hex digits and one blank after them, or else the one character after the
    // backslash; a value of zero, a surrogate or one past Unicode, or the text's end, stands for
    // U+FFFD. Names, strings and urls all read their escapes by this one step, so that each
    // ends where CSS ends it.
    char32_t ConsumeEscapedCodePoint() {
        if (at_ >= s_.size()) return 0xFFFD;
        if (!IsHexDigit(s_[at_])) return s_[at_++];
        char32_t cp = 0;
        for (int digits = 0; digits < 6 && at_ < s_.size() && IsHexDigit(s_[at_]); ++digits) {
            const char16_t h = s_[at_++];
            cp = cp * 16 + (IsDigit(h) ? h - u'0' : (h | 0x20) - u'a' + 10);
        }
        if (at_ < s_.size() && IsWhitespace(s_[at_])) ConsumeBlank();
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0xFFFD;
        return cp;
    }

    std::u16string Name() {
        std::u16string name;
        while (at_ < s_.size()) {
            if (IsName(s_[at_])) {
                name += s_[at_] ? s_[at_] : u'\uFFFD';
                ++at_;
            } else if (IsValidEscape(0)) {
                ++at_;
                text::AppendUtf16(name, ConsumeEscapedCodePoint());
            } else {
                break;
            }
        }
        return name;
    }

    Token Numeric() {
        if (s_[at_] == u'+' || s_[at_] == u'-') ++at_;
        while (at_ < s_.size() && IsDigit(s_[at_]))
            ++at_;
        if (Peek(0) == u'.' && IsDigit(Peek(1))) {
            ++at_;
            while (at_ < s_.size() && IsDigit(s_[at_]))
                ++at_;
        }
        if ((Peek(0) == u'e' || Peek(0) == u'E') &&
            (IsDigit(Peek(1)) || ((Peek(1) == u'+' || Peek(1) == u'-') && IsDigit(Peek(2))))) {
            at_ += 2;
            while (at_ < s_.size() && IsDigit(s_[at_]))
                ++at_;
        }
        if (StartsIdent(0))
            Name();  // a dimension's unit
        else if (Peek(0) == u'%')
            ++at_;
        return {Kind::Other};
    }

    Token IdentLike() {
        std::u16string name = Name();
        if (Peek(0) != u'(') return {Kind::Ident, std::move(name)};
        ++at_;
        if (!IsCssKeyword(name, u"url")) return {Kind::Function, std::move(name)};
        // url( with a quoted argument is a function; without, the url is one token.
        std::size_t ahead = 0;
        while (IsWhitespace(Peek(ahead)) && !AtEnd(ahead))
            ++ahead;
        if (Peek(ahead) == u'"' || Peek(ahead) == u'\'') return {Kind::Function, std::move(name)};
        at_ += ahead;
        Url();
        return {Kind::Other};
    }

    // Consume a string token, its opening quote read. Its value is not kept: only where it ends.
    void String(char16_t quote) {
        while (at_ < s_.size()) {
            const char16_t c = s_[at_];
            if (c == quote) {
                ++at_;
                return;
            }
            if (IsNewline(c)) return;  // a bad string: the line's end is read again, as a blank
            ++at_;
            if (c != u'\\' || at_ >= s_.size()) continue;
            if (IsNewline(s_[at_]))
                ConsumeBlank();  // an escaped line end continues the string
            else
                ConsumeEscapedCodePoint();
        }
    }

    void Url() {
        while (at_ < s_.size()) {
            const char16_t c = s_[at_];
            if (c == u')') {
                ++at_;
                return;
            }
            if (IsWhitespace(c)) {
                while (at_ < s_.size() && IsWhitespace(s_[at_]))
                    ++at_;
                if (at_ >= s_.size() || s_[at_] == u')') continue;
                return BadUrlRemnants();
            }
            if (c == u'"' || c == u'\'' || c == u'(' || IsNonPrintable(c)) return BadUrlRemnants();
            if (c == u'\\') {
                if (!IsValidEscape(0)) return BadUrlRemnants();
                ++at_;
                ConsumeEscapedCodePoint();
                continue;
            }
            ++at_;
        }
    }

    // What is left of a bad url, to its ')': a quote or a ';' inside it ends nothing.
    void BadUrlRemnants() {
        while (at_ < s_.size()) {
            if (s_[at_] == u')') {
                ++at_;
                return;
            }
            const bool escape = IsValidEscape(0);
            ++at_;
            if (escape) ConsumeEscapedCodePoint();
        }
    }

    const std::u16string_view s_;
    std::size_t at_ = 0;
};

Kind CloserOf(Kind open) {
    switch (open) {
        case Kind::Function:
        case Kind::OpenParen:
            return Kind::CloseParen;
        case Kind::OpenSquare:
            return Kind::CloseSquare;
        case Kind::OpenCurly:
            return Kind::CloseCurly;
        default:
            return Kind::End;
    }
}

// The declaration reader over the tokens: each step reads a token or more.
class DeclarationReader {
public:
    explicit DeclarationReader(std::u16string_view css) : css_(css), tokens_(css) { Advance(); }

    std::vector<CssDeclaration> Run() {
        std::vector<CssDeclaration> out;
        while (next_.kind != Kind::End) {
            if (next_.kind == Kind::Whitespace || next_.kind == Kind::Semicolon) {
                Advance();
            } else if (next_.kind == Kind::Ident) {
                if (auto d = Declaration()) out.push_back(std::move(*d));
            } else {
                // An at-rule (to its ';' or its {} block), or anything that is no declaration (to
                // the next ';' outside blocks): passed over.
                const bool atRule = next_.kind == Kind::AtKeyword;
                while (next_.kind != Kind::Semicolon && next_.kind != Kind::End) {
                    const bool curly = next_.kind == Kind::OpenCurly;
                    ComponentValue();
                    if (atRule && curly) break;
                }
            }
        }
        return out;
    }

private:
    void Advance() { next_ = tokens_.Next(); }

    // One component value: a token, or a block or function with all it holds (to its closer,
    // or the end of the text).
    CssValue ComponentValue() {
        end_ = next_.end;
        if (CloserOf(next_.kind) == Kind::End) {
            CssValue v{next_.kind == Kind::Ident ? CssValue::Kind::Ident : CssValue::Kind::Other,
                       next_.kind == Kind::Ident ? std::move(next_.name) : std::u16string()};
            Advance();
            return v;
        }
        ConsumeBlock();
        return {CssValue::Kind::Block, {}};
    }

    // Steps over a block and the blocks inside it, in one loop: nothing inside a block is used, so
    // only the closers still awaited are kept, and no nesting of the text deepens the stack. A
    // closer of another kind than the innermost block's is a token inside it, as CSS reads it.
    void ConsumeBlock() {
        awaited_.assign(1, CloserOf(next_.kind));
        Advance();
        while (!awaited_.empty() && next_.kind != Kind::End) {
            end_ = next_.end;
            if (next_.kind == awaited_.back())
                awaited_.pop_back();
            else if (const Kind closer = CloserOf(next_.kind); closer != Kind::End)
                awaited_.push_back(closer);
            Advance();
        }
    }

    // From a name to the next ';' outside blocks: a declaration, if it has its colon.
    std::optional<CssDeclaration> Declaration() {
        CssDeclaration d;
        for (char16_t c : next_.name)
            d.name += (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
        Advance();
        while (next_.kind == Kind::Whitespace)
            Advance();
        const bool colon = next_.kind == Kind::Colon;
        std::vector<CssValue> values;
        struct Span {
            std::size_t begin, end;
            bool bang;  // the delimiter '!'
        };
        std::vector<Span> spans;
        while (next_.kind != Kind::Semicolon && next_.kind != Kind::End) {
            if (next_.kind == Kind::Whitespace) {
                Advance();
                continue;
            }
            const Span span{next_.begin, 0, next_.kind == Kind::Delim && next_.delim == u'!'};
            values.push_back(ComponentValue());
            spans.push_back(span);
            spans.back().end = end_;
        }
        if (!colon) return std::nullopt;
        values.erase(values.begin());  // the colon
        spans.erase(spans.begin());
        std::size_t n = values.size();
        if (n >= 2 && spans[n - 2].bang && values[n - 1].kind == CssValue::Kind::Ident &&
            IsCssKeyword(values[n - 1].text, u"important")) {
            n -= 2;
            values.resize(n);
            d.important = true;
        }
        if (n > 0) d.text = css_.substr(spans[0].begin, spans[n - 1].end - spans[0].begin);
        d.values = std::move(values);
        return d;
    }

    const std::u16string_view css_;
    Tokenizer tokens_;
    Token next_{Kind::End};
    std::size_t end_ = 0;        // where the last component value read ends
    std::vector<Kind> awaited_;  // the closers of the blocks ConsumeBlock is inside, innermost last
};

}  // namespace

std::vector<CssDeclaration> ReadCssDeclarations(std::u16string_view css) {
    return DeclarationReader(css).Run();
}

bool IsCssKeyword(std::u16string_view name, std::u16string_view lower) {
    if (name.size() != lower.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (((c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c) != lower[i]) return false;
    }
    return true;
}

}  // namespace vl::html::detail
