/*
 * Turns a request's text into segments, each with one prosody and the bookmarks inside it. Parser
 * reads the text once from left to right: characters and decoded entities go through AppendChar,
 * while tags go through ReadTag to Apply, which changes the current prosody or adds a bookmark. A
 * changed prosody starts no segment by itself; Segment notices the change when the next character
 * or bookmark arrives. A "<" that begins no complete markup goes into the text as a plain
 * character. Tag names stay views of the request's text, while the segments own their strings.
 */
#include "platform/sapi/speech_xml.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace vl::sapi {
namespace {

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsNameStart(char16_t c) {
    return IsAsciiLetter(c) || c == u'_' || c == u':';
}
bool EndsName(char16_t c) {
    return IsSpace(c) || c == u'/' || c == u'>' || c == u'=';
}

// Names of tags and attributes match without regard to ASCII case; compared where they lie, so a
// request's many bookmarks make no lowered copies.
bool SameName(std::u16string_view a, std::u16string_view b) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

// Above 0xFFFF two surrogates are needed: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D
// give 0xD83D and lower ten bits 0x200 give 0xDE00.
void AppendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

std::optional<long> ParseNumber(std::u16string_view s, int base = 10) {
    std::string ascii;
    for (char16_t c : s) {
        if (c > 0x7F) return std::nullopt;
        ascii += static_cast<char>(c);
    }
    // std::from_chars takes a minus but no plus, so a leading "+" is removed; an empty text or a
    // number too large for long ends in nullopt.
    if (!ascii.empty() && ascii[0] == '+') ascii.erase(0, 1);
    long value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, base);
    if (ec != std::errc() || end == ascii.data()) return std::nullopt;
    return value;
}

// The entity at the start of `s` ("&amp;", "&#60;", "&#x3C;"): its text and its length, or nothing
// when `s` starts no entity that is known and well formed.
std::optional<std::pair<std::u16string, std::size_t>> DecodeEntity(std::u16string_view s) {
    // Expects s to start with "&". Looking at 12 units keeps a lone "&" from a search through the
    // rest of the text, and the longest character reference without leading zeros, "&#x10FFFF;",
    // needs 10.
    const auto semicolon = s.substr(0, 12).find(u';');
    if (semicolon == s.npos || semicolon < 2) return std::nullopt;
    const std::u16string_view name = s.substr(1, semicolon - 1);
    static constexpr std::pair<std::u16string_view, char16_t> kNamed[] = {
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
    for (const auto& [n, c] : kNamed)
        if (name == n) return std::pair{std::u16string(1, c), semicolon + 1};
    if (name[0] != u'#') return std::nullopt;
    const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
    const std::u16string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits[0] == u'-' || digits[0] == u'+') return std::nullopt;
    const auto value = ParseNumber(digits, hex ? 16 : 10);
    // Zero, numbers past Unicode's end and lone surrogates are refused; the reference then stays
    // in the text as written.
    if (!value || *value <= 0 || *value > 0x10FFFF || (*value >= 0xD800 && *value <= 0xDFFF))
        return std::nullopt;
    std::u16string text;
    AppendCodePoint(text, static_cast<char32_t>(*value));
    return std::pair{text, semicolon + 1};
}

// One pass only: what an entity gives is not read again, so "&amp;lt;" becomes "&lt;".
std::u16string DecodeEntities(std::u16string_view s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == u'&') {
            if (auto entity = DecodeEntity(s.substr(i))) {
                out += entity->first;
                i += entity->second;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// Its names are views of the request's text.
struct Tag {
    std::u16string_view name;
    bool end = false;
    bool empty = false;  // <name ... />
    std::vector<std::pair<std::u16string_view, std::u16string>> attributes;

    bool Is(std::u16string_view n) const { return SameName(name, n); }
    const std::u16string* Attribute(std::u16string_view n) const {
        for (const auto& [name, value] : attributes)
            if (SameName(name, n)) return &value;
        return nullptr;
    }
};

// The inside of a tag, between "<" and ">".
Tag ReadTag(std::u16string_view inside) {
    // The index i is shared by the two helpers, and every turn of the loop below must move it on
    // or the loop would not end.
    Tag tag;
    std::size_t i = 0;
    if (!inside.empty() && inside[0] == u'/') {
        tag.end = true;
        i = 1;
    }
    const auto readName = [&] {
        const std::size_t start = i;
        while (i < inside.size() && !EndsName(inside[i]))
            ++i;
        return inside.substr(start, i - start);
    };
    const auto skipSpace = [&] {
        while (i < inside.size() && IsSpace(inside[i]))
            ++i;
    };
    tag.name = readName();
    for (;;) {
        skipSpace();
        if (i >= inside.size()) break;
        if (inside[i] == u'/') {
            tag.empty = true;
            ++i;
            continue;
        }
        const std::u16string_view name = readName();
        if (name.empty()) {  // a stray "=": skip it
            ++i;
            continue;
        }
        skipSpace();
        std::u16string value;
        if (i < inside.size() && inside[i] == u'=') {
            ++i;
            skipSpace();
            if (i < inside.size() && (inside[i] == u'"' || inside[i] == u'\'')) {
                const char16_t quote = inside[i++];
                const auto close = inside.find(quote, i);
                const std::size_t end = close == inside.npos ? inside.size() : close;
                value = DecodeEntities(inside.substr(i, end - i));
                i = std::min(end + 1, inside.size());
            } else {
                const std::size_t start = i;
                while (i < inside.size() && !IsSpace(inside[i]) && inside[i] != u'/')
                    ++i;
                value = DecodeEntities(inside.substr(start, i - start));
            }
        }
        tag.empty = false;  // a "/" counts only as the last thing in the tag
        tag.attributes.emplace_back(name, std::move(value));
    }
    return tag;
}

class Parser {
public:
    explicit Parser(std::u16string_view in) : in_(in) {}

    // An entity's characters go straight to AppendChar, so a decoded "<" is never taken for a tag.
    // out_ is moved away at the end, which allows one Run per Parser.
    std::vector<TextSegment> Run() {
        while (pos_ < in_.size()) {
            const char16_t c = in_[pos_];
            if (c == u'<' && Markup()) continue;
            if (c == u'&') {
                if (auto entity = DecodeEntity(in_.substr(pos_))) {
                    for (char16_t e : entity->first)
                        AppendChar(e);
                    pos_ += entity->second;
                    continue;
                }
            }
            AppendChar(c);
            ++pos_;
        }
        return std::move(out_);
    }

private:
    // Consumes the markup at pos_ ("<"); false when it is no markup and "<" is plain text.
    bool Markup() {
        const std::u16string_view rest = in_.substr(pos_);
        // The search starts after the opening four characters, so their dashes cannot also close
        // the comment.
        if (rest.starts_with(u"<!--")) return Skip(rest.find(u"-->", 4), 3);
        if (rest.starts_with(u"<?") || rest.starts_with(u"<!")) return Skip(rest.find(u'>'), 1);
        const std::size_t nameAt = rest.size() > 1 && rest[1] == u'/' ? 2 : 1;
        if (rest.size() <= nameAt || !IsNameStart(rest[nameAt])) return false;
        const auto close = TagEnd(rest);
        // Nothing has been consumed up to here, so a tag that is never closed can still be read as
        // text from its "<".
        if (close == rest.npos) return false;
        Apply(ReadTag(rest.substr(1, close - 1)));
        pos_ += close + 1;
        breakPending_ = true;
        return true;
    }

    bool Skip(std::size_t found, std::size_t closeLength) {
        if (found == std::u16string_view::npos) return false;
        pos_ += found + closeLength;
        breakPending_ = true;
        return true;
    }

    // The ">" that ends the tag starting `s`, outside quoted attribute values.
    static std::size_t TagEnd(std::u16string_view s) {
        char16_t quote = 0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            if (quote) {
                if (s[i] == quote) quote = 0;
            } else if (s[i] == u'"' || s[i] == u'\'') {
                // A quote opens only after "=" or white space; an apostrophe inside a word must
                // not hide the ">" that follows. Within quotes ">" and "<" are plain.
                if (i > 0 && (s[i - 1] == u'=' || IsSpace(s[i - 1]))) quote = s[i];
            } else if (s[i] == u'>') {
                return i;
            } else if (s[i] == u'<') {
                return s.npos;  // "a <b <c>": the first "<" opens nothing
            }
        }
        return s.npos;
    }

    void Apply(const Tag& tag) {
        if (tag.end) {
            // The innermost open tag of that name is closed together with all opened after it:
            // with pitch, then volume, then the end of pitch, the prosody from before pitch
            // returns, and a later end of volume finds nothing.
            for (auto open = open_.rbegin(); open != open_.rend(); ++open) {
                if (!SameName(open->name, tag.name)) continue;
                current_ = open->saved;
                open_.erase(std::prev(open.base()), open_.end());
                break;
            }
            return;
        }
        if (tag.Is(u"bookmark")) {
            if (const auto* mark = tag.Attribute(u"mark")) AddBookmark(*mark);
            return;
        }
        const SapiProsody before = current_;
        const auto number = [&](std::u16string_view name) -> std::optional<int> {
            const auto* value = tag.Attribute(name);
            if (!value) return std::nullopt;
            auto n = ParseNumber(*value);
            if (!n) return std::nullopt;
            // The clamp comes before the cast, so a huge long fits an int, and adding it to the
            // current value cannot overflow.
            return static_cast<int>(std::clamp<long>(*n, -1000, 1000));
        };
        if (tag.Is(u"rate")) {
            // The absolute value comes first, the relative one on top, then the limit: rate 5 with
            // speed 3 gives 8, and absspeed -30 gives -10.
            if (auto v = number(u"absspeed")) current_.rate = *v;
            if (auto v = number(u"speed")) current_.rate += *v;
            current_.rate = std::clamp(current_.rate, -10, 10);
        } else if (tag.Is(u"pitch")) {
            if (auto v = number(u"absmiddle")) current_.pitch = *v;
            if (auto v = number(u"middle")) current_.pitch += *v;
            current_.pitch = std::clamp(current_.pitch, -10, 10);
        } else if (tag.Is(u"volume")) {
            if (auto v = number(u"level")) current_.volume = std::clamp(*v, 0, 100);
        } else {
            return;  // not ours: skipped, its text is read
        }
        // An empty element saves nothing, so its change lasts until an enclosing pair ends, or to
        // the end of the text.
        if (!tag.empty) open_.push_back({tag.name, before});
    }

    // The segment that text and bookmarks go to now: a new one when the prosody changed since
    // the last one got anything to say.
    TextSegment& Segment() {
        if (out_.empty()) {
            out_.push_back({{}, current_, {}});
            out_.back().text.reserve(in_.size());  // the text is at most the request's
        } else if (out_.back().prosody != current_) {
            TextSegment& last = out_.back();
            // White space alone takes the new prosody instead of standing as a segment of its own:
            // a space, a rate of 2 and "x" give the one segment " x". A bookmark prevents this, as
            // it already belongs to the old prosody.
            const bool blank =
                last.bookmarks.empty() && std::all_of(last.text.begin(), last.text.end(), IsSpace);
            if (blank)
                last.prosody = current_;
            else
                out_.push_back({{}, current_, {}});
        }
        return out_.back();
    }

    void AppendChar(char16_t c) {
        TextSegment& segment = Segment();
        // The segment is fetched first, since a new one is empty and needs no separating space.
        // With a bookmark between "one" and "two" the space is added only when "t" arrives; white
        // space in the text itself makes it needless.
        if (breakPending_ && !IsSpace(c) && !segment.text.empty() && !IsSpace(segment.text.back()))
            segment.text += u' ';
        breakPending_ = false;
        segment.text += c;
    }

    void AddBookmark(const std::u16string& mark) {
        TextSegment& segment = Segment();
        // A space still pending is not yet in the text: between "one" and "two" the offset is 3,
        // the end of "one".
        segment.bookmarks.push_back({segment.text.size(), mark});
    }

    struct Open {
        std::u16string_view name;  // in the request's text, which outlives the parse
        SapiProsody saved;
    };

    std::u16string_view in_;
    std::size_t pos_ = 0;
    std::vector<TextSegment> out_;
    SapiProsody current_;
    std::vector<Open> open_;
    bool breakPending_ = false;
};

}  // namespace

bool LooksLikeXml(std::u16string_view text) {
    const auto first = std::find_if_not(text.begin(), text.end(), IsSpace);
    return first != text.end() && *first == u'<';
}

std::vector<TextSegment> ParseSpeechText(std::u16string_view text, bool xml) {
    if (!xml) {
        // An empty text gives no segment rather than an empty one; other plain text is kept whole
        // with the default prosody.
        if (text.empty()) return {};
        return {TextSegment{std::u16string(text), {}, {}}};
    }
    return Parser(text).Run();
}

}  // namespace vl::sapi
