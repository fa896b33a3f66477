#include "platform/html/nesting_limit.h"

#include <gumbo.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/html/attribute_limit.h"
#include "platform/html/open_elements.h"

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

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
    return out;
}

// Tags whose attributes the tree builder looks at.
bool AttributesMatter(TagId t) {
    switch (t) {
        case tag::a:
        case tag::b:
        case tag::big:
        case tag::code:
        case tag::em:
        case tag::font:
        case tag::i:
        case tag::nobr:
        case tag::s:
        case tag::small:
        case tag::strike:
        case tag::strong:
        case tag::tt:
        case tag::u:
        case tag::input:
        case tag::annotation_xml:
            return true;
        default:
            return false;
    }
}

bool IsVoid(TagId t) {
    switch (t) {
        case tag::area:
        case tag::base:
        case tag::basefont:
        case tag::bgsound:
        case tag::br:
        case tag::col:
        case tag::embed:
        case tag::frame:
        case tag::hr:
        case tag::image:
        case tag::img:
        case tag::input:
        case tag::keygen:
        case tag::link:
        case tag::menuitem:
        case tag::meta:
        case tag::param:
        case tag::source:
        case tag::track:
        case tag::wbr:
            return true;
        default:
            return false;
    }
}

// Tags by which the parser chooses the mode it goes on in after it has closed a table, a cell, a
// select or a template.
bool SetsTheParsersMode(TagId t) {
    switch (t) {
        case tag::select:
        case tag::td:
        case tag::th:
        case tag::tr:
        case tag::tbody:
        case tag::thead:
        case tag::tfoot:
        case tag::caption:
        case tag::colgroup:
        case tag::table:
        case tag::template_:
        case tag::frameset:
        case tag::html:
            return true;
        default:
            return false;
    }
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (LowerAscii(a[k]) != LowerAscii(b[k])) return false;
    return true;
}

// Whether the page is parsed in quirks mode, which keeps a P open around a TABLE: without a
// doctype, or with one of the old ones.
bool QuirksMode(std::string_view html) {
    std::size_t i = 0;
    for (;;) {
        while (i < html.size() && IsTagSpace(html[i]))
            ++i;
        if (html.compare(i, 4, "<!--") != 0) break;
        const std::size_t end = html.find("-->", i + 4);
        if (end == std::string_view::npos) return true;
        i = end + 3;
    }
    if (Lower(html.substr(i, 9)) != "<!doctype") return true;
    const std::size_t end = html.find('>', i);
    const std::string doctype = Lower(
        html.substr(i + 9, end == std::string_view::npos ? std::string_view::npos : end - i - 9));
    std::size_t at = doctype.find_first_not_of(" \t\n\f\r");
    if (at == std::string::npos || doctype.compare(at, 4, "html") != 0) return true;
    const std::size_t keyword = doctype.find("public");
    if (keyword == std::string::npos) return false;
    const std::size_t open = doctype.find_first_of("\"'", keyword);
    if (open == std::string::npos) return true;
    const std::size_t close = doctype.find(doctype[open], open + 1);
    const std::string publicId = doctype.substr(open + 1, close - open - 1);
    const bool systemId =
        close != std::string::npos && doctype.find_first_of("\"'", close + 1) != std::string::npos;
    for (std::string_view old :
         {"-//w3c//dtd html 3", "-//w3c//dtd html 4.0 transitional",
          "-//w3c//dtd html 4.0 frameset", "-//w3c//dtd html 2", "-//ietf//", "-//netscape",
          "-//microsoft", "-//w3o//", "-//ibm//", "-//sq//", "-//softquad", "-//sun microsystems",
          "-//spyglass", "-//metrius", "-//webtechs//", "-//advasoft", "-//as//", "+//silmaril//",
          "-//o'reilly"}) {
        if (publicId.starts_with(old)) return true;
    }
    return !systemId && (publicId.starts_with("-//w3c//dtd html 4.01 transitional") ||
                         publicId.starts_with("-//w3c//dtd html 4.01 frameset"));
}

struct TagToken {
    TagId tag = tag::kNone;
    bool end = false;
    bool selfClosing = false;
    std::size_t begin = 0, after = 0;  // the token's bytes
};

// An attribute of a tag whose attributes matter, as the page writes it.
struct TagAttribute {
    std::string_view name, value;
};

class NestingScanner {
public:
    NestingScanner(std::string_view html, std::size_t maxDepth)
        : html_(html),
          limit_(maxDepth),
          max_(maxDepth),
          budget_(html.size() / kBytesPerReopenedElement + kReopenedElementsFree),
          open_(QuirksMode(html)) {}

    std::optional<std::string> Run() {
        std::size_t i = 0;
        while (i < html_.size()) {
            const std::size_t lt = html_.find('<', i);
            if (lt == std::string_view::npos) break;
            i = Markup(lt);
        }
        FlushText(html_.size(), html_.size());
        if (!rewritten_) return std::nullopt;
        out_.append(html_.substr(copied_));
        return std::move(out_);
    }

private:
    // Reads the markup that starts with the '<' at `lt`; answers where the text after it starts.
    std::size_t Markup(std::size_t lt) {
        const std::string_view rest = html_.substr(lt);
        if (rest.starts_with("<!--")) return FlushText(lt, SkipComment(lt));
        if (rest.starts_with("<![CDATA[") && open_.inForeignContent()) {
            const std::size_t end = html_.find("]]>", lt + 9);
            return FlushText(lt, end == std::string_view::npos ? html_.size() : end + 3);
        }
        if (rest.starts_with("<!") || rest.starts_with("<?"))
            return FlushText(lt, SkipPast('>', lt + 2));
        if (rest.starts_with("</")) {
            if (rest.size() > 2 && rest[2] == '>') {
                if (emptyEndTags_.second != lt) emptyEndTags_.first = lt;
                emptyEndTags_.second = lt + 3;
                return FlushText(lt, lt + 3);
            }
            if (rest.size() <= 2 || !IsAsciiAlpha(rest[2]))
                return FlushText(lt, SkipPast('>', lt + 2));
            const auto token = ReadTag(lt, true);
            if (!token) return Unfinished();
            FlushText(lt, token->after);
            EndTag(*token);
            LeaveOutAttributes();
            return token->after;
        }
        if (rest.size() < 2 || !IsAsciiAlpha(rest[1])) return lt + 1;  // text
        const auto token = ReadTag(lt, false);
        if (!token) return Unfinished();
        FlushText(lt, token->after);
        return StartTag(*token);
    }

    // The page ends inside the tag just read. The tokenizer drops such a tag, but only once it
    // has read all its attributes, comparing each with those it kept: what is past the bound is
    // left out as from any tag. Nothing follows.
    std::size_t Unfinished() {
        LeaveOutAttributes();
        return html_.size();
    }

    // The attributes of the tag just read that the parser is not given, once what goes before
    // the tag is written (the tag itself not left out).
    void LeaveOutAttributes() {
        for (const auto& [begin, after] : leftOut_)
            if (begin >= copied_) Drop(begin, after);
        leftOut_.clear();
    }

    // The text from the end of the last token up to `lt`, which the parser takes before the
    // token there; answers `after`, where the text after that token starts.
    std::size_t FlushText(std::size_t lt, std::size_t after) {
        if (lt > textFrom_) {
            bool blanks = true, nothing = true;
            for (std::size_t i = textFrom_; i < lt && (blanks || nothing); ++i) {
                blanks = blanks && IsTagSpace(html_[i]);
                nothing = nothing && html_[i] == '\0';
            }
            if (!nothing) {
                MakeRoomToReopen(textFrom_);
                open_.Text(blanks);
            }
        }
        textFrom_ = after;
        return after;
    }

    std::size_t SkipComment(std::size_t lt) const {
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

    // A start or end tag, and the attributes of a start tag whose attributes matter (in
    // attributes_, first of each name); nothing when the page ends inside it (the tokenizer then
    // drops it). The attributes the parser is not given (repeated names, those past its bound)
    // are noted in leftOut_, those of a tag the page ends inside too.
    std::optional<TagToken> ReadTag(std::size_t lt, bool end) {
        TagToken token;
        token.begin = lt;
        token.end = end;
        std::size_t i = lt + (end ? 2 : 1);
        name_.clear();
        while (i < html_.size() && !IsTagSpace(html_[i]) && html_[i] != '/' && html_[i] != '>')
            name_.push_back(LowerAscii(html_[i++]));
        token.tag = open_.TagOf(name_);
        const bool keep = !end && AttributesMatter(token.tag);
        attributes_.clear();
        attributeLimit_.NewTag(token.tag, end);
        leftOut_.clear();
        for (;;) {
            while (i < html_.size() && IsTagSpace(html_[i]))
                ++i;
            if (i >= html_.size()) return std::nullopt;
            if (html_[i] == '>') break;
            if (html_[i] == '/') {
                if (i + 1 < html_.size() && html_[i + 1] == '>') {
                    token.selfClosing = true;
                    ++i;
                    break;
                }
                ++i;
                continue;
            }
            // An attribute: its name (a leading '=' belongs to it), then perhaps a value.
            const std::size_t nameStart = i++;
            while (i < html_.size() && !IsTagSpace(html_[i]) && html_[i] != '/' &&
                   html_[i] != '>' && html_[i] != '=')
                ++i;
            const std::string_view name = html_.substr(nameStart, i - nameStart);
            std::size_t attributeEnd = i;
            while (i < html_.size() && IsTagSpace(html_[i]))
                ++i;
            std::string_view value;
            if (i < html_.size() && html_[i] == '=') {
                ++i;
                while (i < html_.size() && IsTagSpace(html_[i]))
                    ++i;
                if (i < html_.size() && (html_[i] == '"' || html_[i] == '\'')) {
                    const std::size_t close = html_.find(html_[i], i + 1);
                    if (close == std::string_view::npos) {
                        // The value, and the tag, run to the end of the page.
                        if (!attributeLimit_.Keep(name))
                            leftOut_.push_back({nameStart, html_.size()});
                        return std::nullopt;
                    }
                    value = html_.substr(i + 1, close - i - 1);
                    i = close + 1;
                } else {
                    const std::size_t valueStart = i;
                    while (i < html_.size() && !IsTagSpace(html_[i]) && html_[i] != '>')
                        ++i;
                    value = html_.substr(valueStart, i - valueStart);
                }
                attributeEnd = i;
            }
            if (!attributeLimit_.Keep(name))
                leftOut_.push_back({nameStart, attributeEnd});
            else if (keep && !Find(name))
                attributes_.push_back({name, value});
        }
        token.after = i + 1;
        return token;
    }

    // The attribute of the tag just read with this name, whatever its case.
    const TagAttribute* Find(std::string_view name) const {
        for (const TagAttribute& a : attributes_)
            if (SameIgnoringCase(a.name, name)) return &a;
        return nullptr;
    }

    bool ValueIs(std::string_view name, std::initializer_list<std::string_view> values) const {
        const TagAttribute* a = Find(name);
        return a && std::any_of(values.begin(), values.end(),
                                [&](std::string_view v) { return SameIgnoringCase(a->value, v); });
    }

    StartTagToken ModelToken(const TagToken& token) {
        StartTagToken model;
        model.tag = token.tag;
        model.selfClosing = token.selfClosing;
        if (attributes_.empty()) return model;
        // The identity lists the attributes by name, whatever order the page gives them in.
        std::vector<std::string>& sorted = sortedAttributes_;
        sorted.resize(attributes_.size());
        for (std::size_t k = 0; k < attributes_.size(); ++k) {
            sorted[k].assign(attributes_[k].name);
            std::transform(sorted[k].begin(), sorted[k].end(), sorted[k].begin(), LowerAscii);
            sorted[k].push_back('=');
            sorted[k].append(attributes_[k].value);
        }
        std::sort(sorted.begin(), sorted.end());
        identity_.clear();
        for (const std::string& a : sorted) {
            identity_ += a;
            identity_.push_back('\0');
        }
        model.identity = identity_;
        model.hiddenInput = token.tag == tag::input && ValueIs("type", {"hidden"});
        model.fontWithLooks =
            token.tag == tag::font && (Find("color") || Find("face") || Find("size"));
        model.htmlAnnotation = ValueIs("encoding", {"text/html", "application/xhtml+xml"});
        return model;
    }

    // Answers where the page's markup goes on after the tag (after the raw text it holds).
    std::size_t StartTag(const TagToken& token) {
        const TagId t = token.tag;
        StartTagToken model = ModelToken(token);
        // Inside SVG or MathML, a tag that does not end them is an element of theirs.
        const bool foreign = open_.startsForeign(model);
        if (!foreign && (t == tag::html || t == tag::head || t == tag::body)) {
            // They open nothing the limit counts; but like any start tag they end SVG and MathML
            // around them, and decide how the content of a template they begin is read.
            LeaveOutAttributes();
            open_.Start(model);
            return token.after;
        }
        // SVG or MathML inside a table or a select is left out (its content stays): the
        // parser's handling of foreign content among table parts and selects can fail an
        // assertion, which ends the process.
        if ((t == tag::svg || t == tag::math) && open_.inTableOrSelect()) {
            Drop(token.begin, token.after);
            return token.after;
        }
        // An element of theirs named as a table's part, a template or a select is left out too
        // (its content stays, its end tag goes): when the parser looks for the mode to go on
        // in, it takes such an element for HTML's, and goes on in a mode nothing else has.
        if (foreign && SetsTheParsersMode(t)) {
            Drop(token.begin, token.after);
            EndedEarly(t, 1);
            return token.after;
        }
        // In a frameset that took the body's place, framesets deeper than the limit are left
        // out, their end tags too: a frameset only divides the window, and its frames go to the
        // one at the limit, rather than the window being divided among as many framesets as the
        // page holds.
        if (t == tag::frameset && open_.readsFramesets() && open_.depth() >= max_) {
            Drop(token.begin, token.after);
            EndedEarly(t, 1);
            return token.after;
        }
        const bool opensNothing =
            foreign ? token.selfClosing
                    : IsVoid(t) || (token.selfClosing && (t == tag::svg || t == tag::math));
        if (!opensNothing && !MakeRoomFor(token.begin)) {
            // No way to keep it within the limit: the parser does not see it, nor its end tag.
            Drop(token.begin, token.after);
            EndedEarly(t, 1);
            Flattened();
            return token.after;
        }
        // As the parser will read it back, where the room made for it has left it.
        if (open_.startsForeign(model) || t == tag::svg || t == tag::math)
            model.written = WrittenName(token);
        LeaveOutAttributes();
        switch (open_.Start(model)) {
            case Opened::kPlainText:
                FlushText(html_.size(), html_.size());
                return html_.size();
            case Opened::kRawText: {
                const std::size_t end = RawTextEnd(open_.NameOf(t), token.after);
                if (end < html_.size()) open_.EndRawText();
                // The raw text and its end tag: no markup, and no text that re-opens anything.
                const std::size_t after = end < html_.size() ? SkipPast('>', end) : html_.size();
                textFrom_ = after;
                return after;
            }
            default:
                return token.after;
        }
    }

    void EndTag(const TagToken& token) {
        const TagId t = token.tag;
        const TagId written = open_.inForeignContent() ? WrittenName(token) : tag::kNone;
        // They end nothing the limit counts, but may begin the body.
        if (t == tag::html || t == tag::body) return open_.End(t, written);
        // An element at the limit closes as it stands.
        const bool atTheLimit = open_.depth() > max_ && open_.currentTag() == t;
        if (!atTheLimit) {
            if (EndedEarly(t) > 0) {
                EndedEarly(t, -1);
                Drop(token.begin, token.after);
                return;
            }
            // Once the parser has made its share of elements, an end tag that would have it copy
            // formatting elements around a block is left out: the formatting goes on instead.
            if (open_.madeByTheParser() >= budget_ && open_.wouldCloneOnEnd(t)) {
                Drop(token.begin, token.after);
                return;
            }
        }
        open_.End(t, written);
    }

    // The name the parser compares when it looks for the element of SVG or MathML an end tag
    // ends, read back from the tag's text as it reads it (open_elements.h, End).
    TagId WrittenName(const TagToken& token) {
        const std::size_t begin = GumboTextBegin(token.begin);
        GumboStringPiece text{html_.data() + begin, token.after - begin};
        gumbo_tag_from_original_text(&text);
        return open_.TagOf(Lower(std::string_view(text.data, text.length)));
    }

    // Before text or a start tag: the formatting elements the parser would re-open must fit
    // below the limit and within the parser's share of elements; the latest are ended until
    // they do.
    // Each end tag takes one of them off the list, so this ends at most as many as there are:
    // the page's own start tags put them there.
    void MakeRoomToReopen(std::size_t at) {
        for (std::size_t reopen = open_.reopenable(); reopen > 0;) {
            if (open_.depth() + reopen <= max_ && open_.madeByTheParser() + reopen <= budget_)
                return;
            EndHere(at, open_.lastReopenableTag());
            const std::size_t left = open_.reopenable();
            if (left >= reopen) return;  // the model could not end it: nothing more to do here
            reopen = left;
        }
    }

    // Before a start tag: room for the element below the limit. Elements that re-open go first,
    // then the element open at the limit ends (its own end tag, when it comes, is dropped).
    // False when no room could be made.
    bool MakeRoomFor(std::size_t at) {
        MakeRoomToReopen(at);
        for (int failed = 0; failed < kTries && open_.depth() > max_;) {
            const TagId current = open_.currentEndTag();
            // An element of SVG or MathML right after "</>" no end tag ends (GumboTextBegin).
            if (open_.NameOf(current).find('>') != std::string_view::npos) break;
            const std::size_t before = open_.depth();
            EndHere(at, current);
            if (open_.depth() < before) {
                EndedEarly(current, 1);
                Flattened();
            } else if (open_.currentEndTag() == current) {
                break;  // the parser ignores its end tag here (a FORM the form pointer left)
            } else {
                ++failed;
            }
        }
        return open_.depth() <= max_;
    }

    // An end tag inserted before `at`, as the parser will see it.
    void EndHere(std::size_t at, TagId t) {
        Insert(at, "</");
        out_.append(open_.NameOf(t));
        out_.push_back('>');
        open_.End(t);
    }

    // An element that would have opened deeper than the limit was ended early or left out.
    void Flattened() {
        if (++flattened_ == limit_) max_ = std::min(max_, kDeepPageNesting);
    }

    // How many end tags of this tag are still to come for elements ended early or left out.
    std::size_t EndedEarly(TagId t) const { return t < endedEarly_.size() ? endedEarly_[t] : 0; }
    void EndedEarly(TagId t, int by) {
        if (t >= endedEarly_.size()) endedEarly_.resize(t + 1);
        endedEarly_[t] += std::size_t(by);
    }

    // Where the raw text of an element that holds it ends: at its own end tag.
    std::size_t RawTextEnd(std::string_view name, std::size_t from) const {
        for (std::size_t i = html_.find("</", from); i != std::string_view::npos;
             i = html_.find("</", i + 2)) {
            const std::size_t nameEnd = i + 2 + name.size();
            if (nameEnd > html_.size()) break;
            const bool same = SameIgnoringCase(html_.substr(i + 2, name.size()), name);
            if (same && (nameEnd == html_.size() || IsTagSpace(html_[nameEnd]) ||
                         html_[nameEnd] == '/' || html_[nameEnd] == '>'))
                return i;
        }
        return html_.size();
    }

    // Room for the page and the end tags the rewriting adds, once: most pages are not rewritten.
    void Rewriting() {
        if (!rewritten_) out_.reserve(2 * html_.size());
    }

    // The parser ignores "</>", but reads the text of a tag right after it (and after any run of
    // them) as beginning there, and so names an element of SVG or MathML there by the whole
    // text ("><g" for "</><g>"), which no end tag's text matches: no end tag ends it. So where
    // the page has such a run right before a tag, the tag's text begins with the run.
    std::size_t GumboTextBegin(std::size_t lt) const {
        return emptyEndTags_.second == lt && emptyEndTags_.first >= copied_ ? emptyEndTags_.first
                                                                            : lt;
    }

    // The page up to `at` written out, but for a run of "</>" right before `at`: the parser then
    // reads what is written at `at` (an end tag added, the tag after one left out) as written.
    void CopyUpTo(std::size_t at) {
        out_.append(html_.substr(copied_, GumboTextBegin(at) - copied_));
    }

    void Insert(std::size_t at, std::string_view text) {
        Rewriting();
        CopyUpTo(at);
        out_.append(text);
        copied_ = at;
        rewritten_ = true;
    }

    void Drop(std::size_t begin, std::size_t after) {
        Rewriting();
        CopyUpTo(begin);
        copied_ = after;
        rewritten_ = true;
        // A '<' of the text before a tag left out would begin a tag with what follows it ("<" +
        // "<b>" + "w" read as "<w"): it is written as the reference, which reads as the same text.
        if (!out_.empty() && out_.back() == '<' && after < html_.size() &&
            (IsAsciiAlpha(html_[after]) || html_[after] == '/' || html_[after] == '!' ||
             html_[after] == '?')) {
            out_.pop_back();
            out_ += "&lt;";
        }
    }

    // The parser may make elements of its own (re-opened formatting elements, their copies) up
    // to one for this many bytes of the page, and this many besides.
    static constexpr std::size_t kBytesPerReopenedElement = 16;
    static constexpr std::size_t kReopenedElementsFree = 1024;
    // End tags that end nothing tried before giving up on a start tag (each one that ends an
    // element ends one that a tag or the parser opened, so those are bounded by the page).
    static constexpr int kTries = 8;

    std::string_view html_;
    std::size_t limit_;
    std::size_t max_;  // the limit, or kDeepPageNesting once the page has filled it
    std::size_t budget_;
    OpenElements open_;
    std::size_t flattened_ = 0;  // elements ended early or left out at the limit
    std::size_t textFrom_ = 0;   // where the text not yet given to the model starts
    // The last run of "</>" the page holds: where it begins and ends.
    std::pair<std::size_t, std::size_t> emptyEndTags_{0, 0};
    // End tags still to come for elements that were ended early or left out, by tag.
    std::vector<std::size_t> endedEarly_;
    // The tag being read: its name in lower case, and the attributes that matter.
    std::string name_;
    std::vector<TagAttribute> attributes_;
    AttributeLimit attributeLimit_;
    // The attributes of the tag being read that are left out: where each begins and ends.
    std::vector<std::pair<std::size_t, std::size_t>> leftOut_;
    std::vector<std::string> sortedAttributes_;  // "name=value", for the identity
    std::string identity_;
    std::string out_;
    std::size_t copied_ = 0;
    bool rewritten_ = false;
};

}  // namespace

std::optional<std::string> LimitNesting(std::string_view html, std::size_t maxDepth) {
    return NestingScanner(html, maxDepth).Run();
}

}  // namespace vl::html::detail
