// A model of what the HTML parser's tree builder keeps while it reads a page: its stack of open
// elements, its list of active formatting elements (with markers) and the insertion mode they
// imply. The nesting limit (nesting_limit.h) feeds it the page's tokens, and the end tags it adds
// itself, to know how deep the parser's stack is and how many elements the parser would re-open,
// before the parser sees them.
//
// It follows the tree builder's rules for everything that changes the stack or the list: start
// and end tags in body, in tables (rows, cells, captions, column groups), in select, in foreign
// content (SVG's and MathML's elements apart, each letting HTML in at points of its own, MathML's
// text elements but for MGLYPH and MALIGNMARK); paragraphs, list items and headings ended by what
// follows; implied table sections; formatting elements re-opened after text (Noah's ark of three
// included) and moved by the adoption agency when they are closed out of order; a template's
// content, read as a body or as a table's parts as its first start tag (other than the head's)
// says, and the parser's own way with a FORM's end tag there; the tags the parser does not know,
// which it tells by no name, any such end tag ending the latest such element; an ISINDEX, which the
// parser writes out as a form it closes at once; the document's head (a NOSCRIPT there holds only
// the head's tags) and a frameset that takes the body's place, after which the parser reads
// framesets alone and no tag's content as raw text. The parser does not script, so NOSCRIPT is an
// element like any other of its kind (one that stops an end tag's search). A difference in the
// mode would let the parser nest without bound where the model sees none: the model is checked
// against the parser over tag soup of every tag the parser knows (tests/nesting_soup_test.cpp).
// It builds no tree: only tag names, attributes that matter for identity, and counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/html/rule_tags.h"

namespace vl::html::detail {

// One start tag as the model needs it.
struct StartTagToken {
    TagId tag = tag::kNone;  // as OpenElements::TagOf answers it
    bool selfClosing = false;
    // The attributes that make two formatting elements the same one ("name=value", sorted,
    // first of each name, each followed by a NUL), for formatting tags only.
    std::string_view identity;
    bool hiddenInput = false;     // <input type=hidden>
    bool fontWithLooks = false;   // <font> with color, face or size
    bool htmlAnnotation = false;  // <annotation-xml encoding=text/html or application/xhtml+xml>
    // The element's name as the parser reads it from the tag's text when it looks for the element
    // an end tag in SVG or MathML ends (see End); tag::kNone when it is the tag's.
    TagId written = tag::kNone;
};

// What a start tag did, as the tokenizer must know it.
enum class Opened {
    kNothing,    // ignored, or an element that holds nothing (void, self-closing)
    kElement,    // an element whose content is markup
    kRawText,    // an element whose content is text up to its own end tag
    kPlainText,  // the rest of the page is text
};

class OpenElements {
public:
    explicit OpenElements(bool quirks) : quirks_(quirks) {}

    // The id of a tag (its name in lower case): a tag the rules name (rule_tags.h), or another
    // numbered from tag::kCount as it first comes.
    TagId TagOf(std::string_view lowerName);
    std::string_view NameOf(TagId t) const;

    Opened Start(const StartTagToken& tag);
    // An end tag. Inside SVG and MathML the parser ends the element whose name, read from its start
    // tag's text up to the first blank, is the end tag's text between "</" and ">" (case aside),
    // blanks and attributes included: `written` is that text's id (tag::kNone: the tag's own).
    // So `<g></g >` in SVG ends nothing.
    void End(TagId t, TagId written = tag::kNone);
    // The end tag of the raw-text element just opened.
    void EndRawText();
    // A run of characters between tags.
    void Text(bool whitespaceOnly);

    std::size_t depth() const { return stack_.size(); }
    // The tag of the current node; tag::kNone when nothing is open.
    TagId currentTag() const;
    // The tag whose end tag, written as its name alone, ends the current node.
    TagId currentEndTag() const;
    bool inForeignContent() const;
    // Whether the start tag would be an element of SVG or MathML: their content is the current
    // node's and the tag does not end it. It then opens an element whatever HTML says of its name
    // (INPUT, HTML), unless it closes itself.
    bool startsForeign(const StartTagToken& tag) const;
    // Whether the parser reads framesets alone, a frameset having taken the body's place.
    bool readsFramesets() const;
    // Whether a table or a select is open.
    bool inTableOrSelect() const;
    // How many formatting elements text (and most start tags) would re-open now, and the tag of
    // the last of them.
    std::size_t reopenable() const;
    TagId lastReopenableTag() const;
    // Whether this end tag would make the adoption agency create elements.
    bool wouldCloneOnEnd(TagId t) const;
    // Elements the parser made that the page did not open itself: re-opened formatting
    // elements, their copies made by the adoption agency, implied table sections.
    std::size_t madeByTheParser() const { return madeByTheParser_; }

private:
    struct Element {
        std::uint32_t id;
        std::uint32_t tag;
        std::uint32_t name;  // an element of SVG or MathML: its name as an end tag must write it
        std::uint32_t flags;
        bool foreign;
    };
    struct Entry {
        bool marker;
        Element element;
        std::uint32_t identity;
    };
    enum class Mode {
        kBody,
        kTable,
        kTableBody,
        kRow,
        kCell,
        kCaption,
        kColumnGroup,
        kSelect,
        kTemplate,  // a template's content before its first start tag other than the head's
    };

    // Where the parser is in the document: before the body (in the head, in a NOSCRIPT of the
    // head, after the head's end), in the body, or in a frameset that took the body's place,
    // where it reads nothing but framesets, frames and NOFRAMES.
    enum class Phase { kHead, kHeadNoscript, kAfterHead, kBody, kFrameset, kAfterFrameset };

    Mode CurrentMode() const;
    bool InFrameset() const;
    bool InHead() const;
    // Whether a start tag is read by the rules of SVG and MathML rather than HTML's.
    bool ForeignRulesApply(TagId t) const;
    bool UnknownToTheParser(TagId t) const;
    bool SelectInTable() const;
    bool TemplateOpen() const;

    // Insertion modes.
    Opened StartInMode(Mode mode, const StartTagToken& tag);
    void EndInMode(Mode mode, TagId t);
    Opened StartInHead(const StartTagToken& tag);
    // False when the end tag begins the body and is read there.
    bool EndInHead(TagId t);
    Opened StartInFrameset(const StartTagToken& tag);
    void EndInFrameset(TagId t);
    // Whether the start tag, read in body, leaves the body's place to no frameset after it.
    bool RulesOutAFrameset(const StartTagToken& tag) const;
    Opened StartInBody(const StartTagToken& tag);
    void EndInBody(TagId t);
    Opened StartInTable(const StartTagToken& tag);
    void EndInTable(TagId t);
    void EndTag(TagId t);
    Opened StartForeign(const StartTagToken& tag);
    void EndForeign(TagId t);

    // The tree builder's steps.
    Element& Insert(TagId t, bool foreign = false, bool byTheParser = false);
    void Pop();
    void PopUntil(std::uint32_t tag);
    void PopUntilOneOf(std::initializer_list<std::uint32_t> tags);
    void PopThrough(std::size_t index);
    void GenerateImpliedEndTags(std::uint32_t except = 0);
    void ClosePInButtonScope();
    bool InScope(std::uint32_t tag, std::uint32_t extraBoundaries = 0) const;
    bool InTableScope(std::uint32_t tag) const;
    bool InSelectScope(std::uint32_t tag) const;
    void ClearBackTo(std::initializer_list<std::uint32_t> context);
    void PushFormatting(const Element& element, std::string_view identity);
    void PushMarker();
    void ClearToLastMarker();
    void Reconstruct();
    // The adoption agency; false when the end tag is to be handled as any other.
    bool Adopt(std::uint32_t tag);
    void AnyOtherEnd(std::uint32_t tag);
    void CloseCell();

    std::optional<std::size_t> StackIndexOf(std::uint32_t id) const;
    std::optional<std::size_t> LastEntryAfterMarker(std::uint32_t tag) const;
    std::uint32_t Intern(std::string_view identity);
    bool OnStack(std::uint32_t id) const { return id < onStack_.size() && onStack_[id]; }
    void SetOnStack(std::uint32_t id, bool on);
    bool Current(std::uint32_t tag) const;
    // Keeps the counts below as an element goes on the stack (by 1) or leaves it (by -1).
    void Counted(const Element& element, int by);
    bool AnyOpen(std::uint32_t tag) const { return tag < openOfTag_.size() && openOfTag_[tag] > 0; }

    bool quirks_;
    std::vector<Element> stack_;
    std::vector<Entry> active_;
    std::vector<bool> onStack_;  // by id: whether the element is in stack_
    std::uint32_t nextId_ = 1;
    std::optional<std::uint32_t> form_;  // the form element pointer
    Phase phase_ = Phase::kHead;
    TagId written_ = tag::kNone;  // the end tag being read, as End's `written`
    bool framesetOk_ = true;      // a frameset may yet take the body's place
    // Looked up by a page's text without a copy of it.
    struct TextHash : std::hash<std::string_view> {
        using is_transparent = void;
    };
    template <typename Value>
    using ByText = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;
    ByText<std::uint32_t> identities_;  // 0 for no attributes
    // Tags the rules do not name, numbered as they come.
    ByText<TagId> otherTags_;
    std::deque<std::string> otherNames_;  // stays where it is as more come
    std::vector<bool> otherUnknown_;      // by tag, from kCount: unknown to the parser
    std::size_t madeByTheParser_ = 0;
    // HTML elements on the stack, by tag, and those of them that set the insertion mode: most
    // pages open no table or select, and a deep page would otherwise be searched to its root for
    // each tag.
    std::vector<std::uint32_t> openOfTag_;
    std::uint32_t modeSetters_ = 0;
    // The mode of each open template's content, in the order of the templates on the stack:
    // kTemplate until its first start tag other than the head's, then the mode that tag chose
    // (the body, or one of a table's).
    std::vector<Mode> templateModes_;
};

}  // namespace vl::html::detail
