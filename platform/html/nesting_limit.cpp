#include "platform/html/nesting_limit.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace vl::html::detail {
namespace {

bool IsAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsTagSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool IsOneOf(std::string_view tag, std::initializer_list<std::string_view> tags) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// What the tree builder does with a tag, as flags.
enum TagFlag : std::uint32_t {
    kVoid = 1,              // opens nothing
    kRawText = 2,           // the tokenizer reads its content as text up to its own end tag
    kEndsParagraph = 4,     // its start tag ends an open P
    kHeading = 8,           // H1 to H6
    kBoundsScope = 16,      // the search for an open element stops at it
    kLeavesForeign = 32,    // its start tag ends SVG or MathML content around it
    kIntegrationPoint = 64  // an SVG or MathML element whose content is HTML again
};

std::uint32_t FlagsOf(std::string_view tag) {
    static const auto kTable = [] {
        std::unordered_map<std::string_view, std::uint32_t> table;
        const auto add = [&](std::uint32_t flag, std::initializer_list<std::string_view> tags) {
            for (auto t : tags)
                table[t] |= flag;
        };
        add(kVoid, {"area",     "base", "basefont", "bgsound", "br",    "col",    "embed",
                    "frame",    "hr",   "image",    "img",     "input", "keygen", "link",
                    "menuitem", "meta", "param",    "source",  "track", "wbr"});
        add(kRawText,
            {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
        add(kEndsParagraph,
            {"address", "article",   "aside",   "blockquote", "center",     "details", "dialog",
             "dir",     "div",       "dl",      "fieldset",   "figcaption", "figure",  "footer",
             "form",    "h1",        "h2",      "h3",         "h4",         "h5",      "h6",
             "header",  "hgroup",    "listing", "main",       "menu",       "nav",     "ol",
             "p",       "plaintext", "pre",     "section",    "summary",    "table",   "ul",
             "xmp",     "li",        "dd",      "dt"});
        add(kHeading, {"h1", "h2", "h3", "h4", "h5", "h6"});
        add(kBoundsScope,
            {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template",
             "button", "foreignobject", "desc", "mi", "mo", "mn", "ms", "mtext", "annotation-xml"});
        add(kLeavesForeign,
            {"b",      "big",  "blockquote", "body",  "br",   "center", "code",    "dd",   "div",
             "dl",     "dt",   "em",         "embed", "h1",   "h2",     "h3",      "h4",   "h5",
             "h6",     "head", "hr",         "i",     "img",  "li",     "listing", "menu", "meta",
             "nobr",   "ol",   "p",          "pre",   "ruby", "s",      "small",   "span", "strong",
             "strike", "sub",  "sup",        "table", "tt",   "u",      "ul",      "var"});
        add(kIntegrationPoint,
            {"foreignobject", "desc", "title", "mi", "mo", "mn", "ms", "mtext", "annotation-xml"});
        return table;
    }();
    const auto it = kTable.find(tag);
    return it == kTable.end() ? 0 : it->second;
}

struct TagToken {
    std::string name;  // lower case
    bool end = false;
    bool selfClosing = false;
    std::size_t begin = 0, after = 0;  // the token's bytes
};

class NestingScanner {
public:
    NestingScanner(std::string_view html, std::size_t maxDepth) : html_(html), max_(maxDepth) {}

    std::optional<std::string> Run() {
        std::size_t i = 0;
        while (i < html_.size()) {
            const std::size_t lt = html_.find('<', i);
            if (lt == std::string_view::npos) break;
            i = Markup(lt);
        }
        if (!rewritten_) return std::nullopt;
        out_.append(html_.substr(copied_));
        return std::move(out_);
    }

private:
    struct Open {
        std::string tag;
        bool foreign;
        std::uint32_t flags;
    };

    // Reads the markup that starts with the '<' at `lt`; answers where the text after it starts.
    std::size_t Markup(std::size_t lt) {
        const std::string_view rest = html_.substr(lt);
        if (rest.starts_with("<!--")) return SkipComment(lt);
        if (rest.starts_with("<![CDATA[") && InForeignContent()) {
            const std::size_t end = html_.find("]]>", lt + 9);
            return end == std::string_view::npos ? html_.size() : end + 3;
        }
        if (rest.starts_with("<!") || rest.starts_with("<?")) return SkipPast('>', lt + 2);
        if (rest.starts_with("</")) {
            if (rest.size() > 2 && rest[2] == '>') return lt + 3;
            if (rest.size() <= 2 || !IsAsciiAlpha(rest[2])) return SkipPast('>', lt + 2);
            auto tag = ReadTag(lt, true);
            if (!tag) return html_.size();
            EndTag(*tag);
            return tag->after;
        }
        if (rest.size() < 2 || !IsAsciiAlpha(rest[1])) return lt + 1;
        auto tag = ReadTag(lt, false);
        if (!tag) return html_.size();
        return StartTag(*tag);
    }

    std::size_t SkipComment(std::size_t lt) {
        const std::string_view body = html_.substr(lt + 4);
        if (body.starts_with(">")) return lt + 5;
        if (body.starts_with("->")) return lt + 6;
        for (std::size_t i = lt + 4; i < html_.size(); ++i) {
            if (html_.compare(i, 3, "-->") == 0) return i + 3;
            if (html_.compare(i, 4, "--!>") == 0) return i + 4;
        }
        return html_.size();
    }

    std::size_t SkipPast(char c, std::size_t from) const {
        const std::size_t at = html_.find(c, from);
        return at == std::string_view::npos ? html_.size() : at + 1;
    }

    // A start or end tag with its attributes; nothing when the page ends inside it (the
    // tokenizer then drops it).
    std::optional<TagToken> ReadTag(std::size_t lt, bool end) const {
        TagToken tag;
        tag.begin = lt;
        tag.end = end;
        std::size_t i = lt + (end ? 2 : 1);
        while (i < html_.size() && !IsTagSpace(html_[i]) && html_[i] != '/' && html_[i] != '>')
            tag.name.push_back(LowerAscii(html_[i++]));
        for (;;) {
            while (i < html_.size() && IsTagSpace(html_[i]))
                ++i;
            if (i >= html_.size()) return std::nullopt;
            if (html_[i] == '>') break;
            if (html_[i] == '/') {
                if (i + 1 < html_.size() && html_[i + 1] == '>') {
                    tag.selfClosing = true;
                    ++i;
                    break;
                }
                ++i;
                continue;
            }
            // An attribute: its name (a leading '=' belongs to it), then perhaps a value.
            ++i;
            while (i < html_.size() && !IsTagSpace(html_[i]) && html_[i] != '/' &&
                   html_[i] != '>' && html_[i] != '=')
                ++i;
            while (i < html_.size() && IsTagSpace(html_[i]))
                ++i;
            if (i >= html_.size() || html_[i] != '=') continue;
            ++i;
            while (i < html_.size() && IsTagSpace(html_[i]))
                ++i;
            if (i < html_.size() && (html_[i] == '"' || html_[i] == '\'')) {
                const std::size_t close = html_.find(html_[i], i + 1);
                if (close == std::string_view::npos) return std::nullopt;
                i = close + 1;
            } else {
                while (i < html_.size() && !IsTagSpace(html_[i]) && html_[i] != '>')
                    ++i;
            }
        }
        tag.after = i + 1;
        return tag;
    }

    bool InForeignContent() const { return !open_.empty() && open_.back().foreign; }

    // Answers where the page's markup goes on after the tag (after the raw text it holds).
    std::size_t StartTag(const TagToken& tag) {
        const std::string& t = tag.name;
        if (t == "html" || t == "head" || t == "body") return tag.after;
        const std::uint32_t flags = FlagsOf(t);
        if (InForeignContent() && (flags & kLeavesForeign)) {
            while (InForeignContent())
                PopTo(open_.size() - 1);
        }
        const bool foreign = t == "svg" || t == "math" ||
                             (InForeignContent() && !(open_.back().flags & kIntegrationPoint));
        if (foreign) {
            if (!tag.selfClosing) Push(t, true, tag.begin);
            return tag.after;
        }
        CloseImplied(t, flags);
        if (flags & kVoid) return tag.after;
        Push(t, false, tag.begin);
        if (t == "plaintext") return html_.size();
        if (flags & kRawText) return RawTextEnd(t, tag.after);
        return tag.after;
    }

    // The tree builder ends some open elements when a start tag comes.
    void CloseImplied(std::string_view t, std::uint32_t flags) {
        if (flags & kEndsParagraph) CloseInScope("p");
        if ((flags & kHeading) && !open_.empty() && (open_.back().flags & kHeading))
            PopTo(open_.size() - 1);
        if (t == "li") CloseInScope("li", {"ul", "ol"});
        if (t == "dd" || t == "dt") CloseInScope({"dd", "dt"}, {"dl"});
        if (t == "option" || t == "optgroup") {
            if (!open_.empty() && open_.back().tag == "option") PopTo(open_.size() - 1);
            if (t == "optgroup" && !open_.empty() && open_.back().tag == "optgroup")
                PopTo(open_.size() - 1);
        }
        const bool rowGroup = IsOneOf(t, {"tbody", "thead", "tfoot"});
        if (t == "td" || t == "th" || t == "tr" || rowGroup) CloseInScope({"td", "th"}, {"tr"});
        if (t == "tr" || rowGroup) CloseInScope("tr", {"tbody", "thead", "tfoot"});
        if (rowGroup) CloseInScope({"tbody", "thead", "tfoot"});
        if (t == "a" || t == "nobr" || t == "button" || t == "select") CloseInScope(t);
    }

    // Ends the nearest open element named `tag` (with everything opened after it) unless a
    // scope boundary or one of `stops` comes first.
    void CloseInScope(std::initializer_list<std::string_view> tags,
                      std::initializer_list<std::string_view> stops = {}) {
        if (std::none_of(tags.begin(), tags.end(), [&](std::string_view t) { return IsOpen(t); }))
            return;
        for (std::size_t k = open_.size(); k-- > 0;) {
            const Open& e = open_[k];
            if (IsOneOf(e.tag, tags)) {
                PopTo(k);
                return;
            }
            if ((e.flags & kBoundsScope) || IsOneOf(e.tag, stops)) return;
        }
    }
    void CloseInScope(std::string_view tag, std::initializer_list<std::string_view> stops = {}) {
        CloseInScope({tag}, stops);
    }

    // Opens an element; at the limit it ends the element open there first.
    void Push(const std::string& tag, bool foreign, std::size_t at) {
        if (open_.size() > max_) {
            Insert(at, "</" + open_.back().tag + ">");
            ++endedEarly_[open_.back().tag];
            PopTo(open_.size() - 1);
        }
        open_.push_back({tag, foreign, FlagsOf(tag)});
        ++openCount_[tag];
    }

    bool IsOpen(std::string_view tag) const {
        const auto it = openCount_.find(std::string(tag));
        return it != openCount_.end() && it->second > 0;
    }

    // Ends the open elements from index k up.
    void PopTo(std::size_t k) {
        while (open_.size() > k) {
            --openCount_[open_.back().tag];
            open_.pop_back();
        }
    }

    void EndTag(const TagToken& tag) {
        const std::string& t = tag.name;
        if (t == "html" || t == "body") return;
        if (open_.size() > max_ && open_.back().tag == t) {
            PopTo(open_.size() - 1);
            return;
        }
        if (auto early = endedEarly_.find(t); early != endedEarly_.end() && early->second > 0) {
            --early->second;
            Drop(tag.begin, tag.after);
            return;
        }
        if (!IsOpen(t)) return;
        for (std::size_t k = open_.size(); k-- > 0;) {
            if (open_[k].tag == t) {
                PopTo(k);
                return;
            }
        }
    }

    // Where the raw text of an element that holds it ends: at its own end tag.
    std::size_t RawTextEnd(std::string_view tag, std::size_t from) const {
        for (std::size_t i = html_.find("</", from); i != std::string_view::npos;
             i = html_.find("</", i + 2)) {
            const std::size_t nameEnd = i + 2 + tag.size();
            if (nameEnd > html_.size()) break;
            bool same = true;
            for (std::size_t k = 0; k < tag.size() && same; ++k)
                same = LowerAscii(html_[i + 2 + k]) == tag[k];
            if (same && (nameEnd == html_.size() || IsTagSpace(html_[nameEnd]) ||
                         html_[nameEnd] == '/' || html_[nameEnd] == '>'))
                return i;
        }
        return html_.size();
    }

    void Insert(std::size_t at, std::string_view text) {
        out_.append(html_.substr(copied_, at - copied_));
        out_.append(text);
        copied_ = at;
        rewritten_ = true;
    }

    void Drop(std::size_t begin, std::size_t after) {
        out_.append(html_.substr(copied_, begin - copied_));
        copied_ = after;
        rewritten_ = true;
    }

    std::string_view html_;
    std::size_t max_;
    std::vector<Open> open_;                                  // never more than max_ + 1
    std::unordered_map<std::string, std::size_t> openCount_;  // of open_, by tag name
    // End tags still to come for elements that were ended early at the limit, by tag name.
    std::unordered_map<std::string, std::size_t> endedEarly_;
    std::string out_;
    std::size_t copied_ = 0;
    bool rewritten_ = false;
};

}  // namespace

std::optional<std::string> LimitNesting(std::string_view html, std::size_t maxDepth) {
    if (html.size() < 3 * (maxDepth + 1)) return std::nullopt;  // too short to nest that deep
    return NestingScanner(html, maxDepth).Run();
}

}  // namespace vl::html::detail
