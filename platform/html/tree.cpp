#include "platform/html/tree.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/text.h"
#include "platform/html/browser_state.h"
#include "platform/html/kept_characters.h"
#include "platform/html/layout.h"
#include "platform/html/nesting_limit.h"
#include "platform/html/page_encoding.h"
#include "platform/html/parser_arena.h"
#include "platform/html/shown_by_markup.h"
#include "platform/html/stream_builder.h"

namespace vl::html::detail {
namespace {

std::u16string UpperAscii(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (char c : s)
        out.push_back(char16_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    return out;
}

// How an element with this (upper-case) tag takes part in the text stream; an INPUT's type
// decides on it (FlowOf).
Flow FlowOfTag(std::u16string_view t) {
    if (TagIsOneOf(
            t, {u"HEAD", u"SCRIPT", u"STYLE", u"TITLE", u"TEMPLATE", u"NOSCRIPT", u"NOFRAMES",
                u"META", u"LINK", u"BASE", u"AREA", u"PARAM", u"SOURCE", u"TRACK", u"DATALIST"}))
        return Flow::Hidden;
    if (t == u"INPUT") return Flow::Object;
    if (TagIsOneOf(t, {u"IMG", u"SELECT", u"TEXTAREA", u"IFRAME", u"FRAME", u"OBJECT", u"EMBED",
                       u"APPLET", u"CANVAS", u"VIDEO", u"AUDIO"}))
        return Flow::Object;
    if (t == u"BR") return Flow::LineBreak;
    if (TagIsOneOf(t, {u"PRE", u"LISTING", u"XMP", u"PLAINTEXT"})) return Flow::Preformatted;
    if (TagIsOneOf(t, {u"ADDRESS", u"ARTICLE",  u"ASIDE",    u"BLOCKQUOTE", u"BODY",   u"CAPTION",
                       u"CENTER",  u"DD",       u"DETAILS",  u"DIALOG",     u"DIR",    u"DIV",
                       u"DL",      u"DT",       u"FIELDSET", u"FIGCAPTION", u"FIGURE", u"FOOTER",
                       u"FORM",    u"FRAMESET", u"H1",       u"H2",         u"H3",     u"H4",
                       u"H5",      u"H6",       u"HEADER",   u"HGROUP",     u"HR",     u"HTML",
                       u"LEGEND",  u"LI",       u"MAIN",     u"MENU",       u"NAV",    u"OL",
                       u"P",       u"SECTION",  u"SUMMARY",  u"TABLE",      u"TBODY",  u"THEAD",
                       u"TFOOT",   u"TR",       u"TD",       u"TH",         u"UL"}))
        return Flow::Block;
    return Flow::Inline;
}

// The upper-case names of the tags gumbo knows, by its number for them. Every page's nodes view
// them, so they are never destroyed: a browser's thread may paint a page as the process exits.
const std::vector<std::u16string>& KnownTagNames() {
    static const auto* names = [] {
        auto* out = new std::vector<std::u16string>;
        for (int t = 0; t < GUMBO_TAG_UNKNOWN; ++t)
            out->push_back(UpperAscii(gumbo_normalized_tagname(GumboTag(t))));
        return out;
    }();
    return *names;
}

// A known tag's flow is looked up by its number, not found by its name in the lists.
Flow FlowOfHtmlTag(const Node& e, GumboTag tag) {
    if (e.tag == u"INPUT") {
        for (const auto& a : e.attributes)
            if (text::EqualsNoCase(a.name, u"type") && text::EqualsNoCase(a.value, u"hidden"))
                return Flow::Hidden;
        return Flow::Object;
    }
    if (tag >= GUMBO_TAG_UNKNOWN) return FlowOfTag(e.tag);
    static const auto* flows = [] {  // never destroyed, as the names
        auto* out = new std::vector<Flow>;
        for (const auto& name : KnownTagNames())
            out->push_back(FlowOfTag(name));
        return out;
    }();
    return (*flows)[tag];
}

const std::u16string* AttributeOf(const Node& e, std::u16string_view name) {
    for (const auto& a : e.attributes)
        if (text::EqualsNoCase(a.name, name)) return &a.value;
    return nullptr;
}

// How an element takes part in the text stream, with what the browser's own style sheet and the
// element's markup hide. A page's HTML and BODY show whatever they say: a page that hides them
// while it loads shows them by a script, which the model does not run.
Flow FlowOf(const Node& e, const GumboElement& g) {
    const bool svg = g.tag_namespace == GUMBO_NAMESPACE_SVG;
    const bool html = g.tag_namespace == GUMBO_NAMESPACE_HTML;
    // An SVG's description, metadata and title (a tooltip) are never drawn.
    if (svg && TagIsOneOf(e.tag, {u"DESC", u"METADATA", u"TITLE"})) return Flow::Hidden;
    Flow flow = FlowOfHtmlTag(e, g.tag);
    if (flow == Flow::Hidden || e.tag == u"HTML" || e.tag == u"BODY") return flow;
    // An SVG's text element is drawn where it is placed, a ruby's reading above its base: apart
    // from the text around them.
    if ((svg && e.tag == u"TEXT") || (html && e.tag == u"RT")) flow = Flow::InlineApart;
    // What the browser's own sheet hides, unless the element's style says otherwise: HTML
    // elements with the hidden attribute, a closed dialog, a ruby's parentheses (which are for
    // browsers that cannot set its reading above its base).
    const bool hiddenBySheet = html && (AttributeOf(e, u"hidden") || e.tag == u"RP" ||
                                        (e.tag == u"DIALOG" && !AttributeOf(e, u"open")));
    return IsDisplayedNone(AttributeOf(e, u"style"), hiddenBySheet) ? Flow::Hidden : flow;
}

// The visibility an element's style attribute gives it and what it holds.
bool IsInvisible(const Node& e, bool parentInvisible) {
    const auto* style = AttributeOf(e, u"style");
    const Visibility declared = style ? DeclaredShowing(*style).visibility : Visibility::Inherited;
    if (declared == Visibility::Inherited || e.tag == u"HTML" || e.tag == u"BODY")
        return parentInvisible;
    return declared == Visibility::Hidden;
}

}  // namespace

// The deepest an element lies below the root: the nesting limit, with HTML, BODY and the
// parser's implied table sections.
constexpr std::uint32_t kMaxTreeDepth = kMaxNesting + 3;

// Turns gumbo's tree into ours, in document order, without recursion (pages can nest deeply).
class TreeBuilder {
public:
    // `standIns`: the page was parsed with stand-ins for the characters the parser would replace,
    // which every text taken from its tree gives back (kept_characters.h).
    TreeBuilder(Tree& tree, bool standIns) : tree_(tree), standIns_(standIns) {}

    void Convert(const GumboNode* root, std::size_t pageBytes) {
        struct Pending {
            const GumboNode* node;
            NodeId parent;
        };
        // Room for more nodes than a page usually makes (one per 10 bytes); what is not filled
        // is never touched, so costs no memory.
        tree_.nodes_.reserve(pageBytes / 4 + 64);
        tree_.elements_.reserve(tree_.nodes_.capacity());
        lastChild_.reserve(tree_.nodes_.capacity());
        // The page's texts are decoded from its bytes, and UTF-16 never takes more units than
        // UTF-8 takes bytes: the first block of the store holds them all, short of rare cases.
        firstTextBlock_ = std::max(pageBytes, kMinTextBlock);
        std::vector<Pending> stack{{root, kNoNode}};
        while (!stack.empty()) {
            const auto [g, parent] = stack.back();
            stack.pop_back();
            const NodeId id = Add(*g, parent);
            if (id == kNoNode || tree_.nodes_[id].kind != NodeKind::Element) continue;
            const GumboVector& children = g->v.element.children;
            for (unsigned i = children.length; i-- > 0;)
                stack.push_back({static_cast<const GumboNode*>(children.data[i]), id});
        }
        // The room reserved and not filled is given back: it may be memory an earlier page left.
        FitToSize(tree_.nodes_);
        FitToSize(tree_.elements_);
        if (!tree_.texts_.empty())
            GiveBackUnused(tree_.texts_.back().data(), (textBlock_ - textRoom_) * sizeof(char16_t));
        if (tree_.nodes_.empty()) return;
        tree_.root_ = 0;
        for (NodeId child : tree_.children(0)) {
            const Node& node = tree_.nodes_[child];
            if (node.kind == NodeKind::Element &&
                (node.tag == u"BODY" || node.tag == u"FRAMESET")) {
                tree_.body_ = child;
                break;
            }
        }
    }

private:
    // The text in the tree's store, converted as text::FromUtf8 does (most of a page is ASCII,
    // which needs no decoding). UTF-16 never takes more units than UTF-8 takes bytes.
    std::u16string_view StoreText(const char* utf8) {
        const std::size_t bytes = std::strlen(utf8);
        if (bytes > textRoom_) {
            const std::size_t wanted =
                tree_.texts_.empty() ? firstTextBlock_ : std::min(textBlock_ * 2, kMaxTextBlock);
            textBlock_ = std::max(wanted, bytes);
            textNext_ = tree_.texts_.emplace_back(textBlock_).data();
            textRoom_ = textBlock_;
        }
        char16_t* const out = textNext_;
        std::size_t n = 0;
        for (; n < bytes && static_cast<unsigned char>(utf8[n]) < 0x80; ++n)
            out[n] = char16_t(utf8[n]);
        if (n < bytes) {
            const std::u16string wide = text::FromUtf8(std::string_view(utf8, bytes));
            VL_CHECK(wide.size() <= bytes, "UTF-16 longer than the UTF-8 it came from");
            std::copy(wide.begin(), wide.end(), out);
            n = wide.size();
            if (standIns_) n = WithoutStandIns(out, n);
        }
        textNext_ += n;
        textRoom_ -= n;
        return {out, n};
    }

    // A text of the parser's tree, as the page has it.
    std::u16string Text(std::string_view utf8) const {
        std::u16string text = text::FromUtf8(utf8);
        if (standIns_) WithoutStandIns(text);
        return text;
    }

    NodeId Add(const GumboNode& g, NodeId parent) {
        Node node;
        switch (g.type) {
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE:
                node.kind = NodeKind::Element;
                node.tag = TagName(g.v.element);
                node.attributes.reserve(g.v.element.attributes.length);
                for (unsigned i = 0; i < g.v.element.attributes.length; ++i) {
                    const auto* a =
                        static_cast<const GumboAttribute*>(g.v.element.attributes.data[i]);
                    node.attributes.push_back({Text(a->name), Text(a->value)});
                }
                node.flow = FlowOf(node, g.v.element);
                node.sourceIndex = std::uint32_t(tree_.elements_.size());
                break;
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_CDATA:
            case GUMBO_NODE_WHITESPACE:
                node.kind = NodeKind::Text;
                node.text = StoreText(g.v.text.text);
                break;
            case GUMBO_NODE_COMMENT:
                node.kind = NodeKind::Comment;
                node.text = StoreText(g.v.text.text);
                break;
            default:
                return kNoNode;
        }
        // What the parser nests deeper than the limit, however it came to (a form ended around
        // an open block leaves the block one deeper than its place among the open elements),
        // goes to the element at the limit, in document order.
        if (parent != kNoNode && tree_.nodes_[parent].depth >= kMaxTreeDepth)
            parent = tree_.nodes_[parent].parent;
        node.parent = parent;
        if (parent != kNoNode) {
            const Node& above = tree_.nodes_[parent];
            node.depth = above.depth + 1;
            if (InClosedDetails(node, above, parent)) node.flow = Flow::Hidden;
            if (PastSemanticsFirstChild(node, parent)) node.flow = Flow::Hidden;
            node.invisible = node.kind == NodeKind::Element ? IsInvisible(node, above.invisible)
                                                            : above.invisible;
        }
        const NodeId id = NodeId(tree_.nodes_.size());
        if (node.kind == NodeKind::Element) tree_.elements_.push_back(id);
        if (node.kind == NodeKind::Element && node.tag == u"SEMANTICS" &&
            g.v.element.tag_namespace == GUMBO_NAMESPACE_MATHML)
            semantics_.emplace(id, false);
        // The page's title is its first HTML TITLE, not an SVG's (a tooltip).
        if (tree_.title_ == kNoNode && node.kind == NodeKind::Element && node.tag == u"TITLE" &&
            g.v.element.tag_namespace == GUMBO_NAMESPACE_HTML)
            tree_.title_ = id;
        tree_.nodes_.push_back(std::move(node));
        lastChild_.push_back(kNoNode);
        if (parent != kNoNode) {
            if (lastChild_[parent] == kNoNode)
                tree_.nodes_[parent].firstChild = id;
            else
                tree_.nodes_[lastChild_[parent]].nextSibling = id;
            lastChild_[parent] = id;
        }
        return id;
    }

    // A closed DETAILS shows only its first SUMMARY.
    bool InClosedDetails(const Node& node, const Node& details, NodeId detailsId) {
        if (details.kind != NodeKind::Element || details.tag != u"DETAILS" ||
            AttributeOf(details, u"open"))
            return false;
        if (node.kind == NodeKind::Element && node.tag == u"SUMMARY" &&
            detailsWithSummary_.insert(detailsId).second)
            return false;
        return node.kind != NodeKind::Comment;
    }

    // A formula's semantics shows its first element, the formula; the browser's own sheet hides
    // the others (its annotations: the formula's source, another markup of it) unless their style
    // says otherwise.
    bool PastSemanticsFirstChild(const Node& node, NodeId parent) {
        if (node.kind != NodeKind::Element) return false;
        const auto semantics = semantics_.find(parent);
        if (semantics == semantics_.end()) return false;
        const bool pastFirst = std::exchange(semantics->second, true);
        return pastFirst && IsDisplayedNone(AttributeOf(node, u"style"), true);
    }

    // Known tags are named from one table for every page; others are kept by the tree.
    std::u16string_view TagName(const GumboElement& e) {
        if (e.tag < GUMBO_TAG_UNKNOWN) return KnownTagNames()[e.tag];
        GumboStringPiece piece = e.original_tag;
        gumbo_tag_from_original_text(&piece);
        if (piece.length == 0) return u"UNKNOWN";
        std::u16string name = Text(std::string_view(piece.data, piece.length));
        for (char16_t& c : name)
            if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
        return *tree_.otherTags_.insert(std::move(name)).first;
    }

    static constexpr std::size_t kMinTextBlock = 8 * 1024;  // UTF-16 units
    static constexpr std::size_t kMaxTextBlock = 1 << 20;   // after the first

    Tree& tree_;
    const bool standIns_;
    PageArray<NodeId> lastChild_;                    // per node, while its children are added
    std::unordered_set<NodeId> detailsWithSummary_;  // closed DETAILS whose SUMMARY was added
    std::unordered_map<NodeId, bool> semantics_;     // MathML SEMANTICS: an element child added
    char16_t* textNext_ = nullptr;                   // room in the last block of the text store
    std::size_t textRoom_ = 0;
    std::size_t firstTextBlock_ = kMinTextBlock;
    std::size_t textBlock_ = 0;  // the size of the last block
};

namespace {

// The parser holds up to about 60 bytes per byte of the page (a page of nothing but "<b>", whose
// every 3 bytes make an element); twice that, and some for a small page.
constexpr std::size_t kParserBytesPerPageByte = 128;
constexpr std::size_t kParserBytesFree = 64 << 20;

// The most the parser may hold for a page: far more than the markup of any page makes it build
// once its nesting is limited, so only a pattern the limit does not know reaches it.
std::size_t ParserLimit(std::size_t pageBytes) {
    return kParserBytesPerPageByte * pageBytes + kParserBytesFree;
}

// The text of a page without its markup (its tags, comments and the like), for the parser to
// read as one run of text.
std::string WithoutMarkup(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    for (std::size_t i = 0; i < html.size();) {
        const std::size_t lt = html.find('<', i);
        out.append(html.substr(i, lt == std::string_view::npos ? lt : lt - i));
        if (lt == std::string_view::npos) break;
        const std::size_t gt = html.find('>', lt);
        i = gt == std::string_view::npos ? html.size() : gt + 1;
    }
    return out;
}

}  // namespace

void Tree::ParseInto(Tree& tree, std::string_view utf8, bool standIns) {
    // gumbo's tree lives only until ours is built; the arena frees it whole.
    ParserArena arena(ParserLimit(utf8.size()));
    TreeBuilder(tree, standIns).Convert(arena.Parse(utf8)->root, utf8.size());
    tree.parserPeakBytes_ = arena.peakBytes();
}

std::shared_ptr<Tree> Tree::Parse(std::string_view bytes, std::u16string url,
                                  std::string_view contentType) {
    // The caller's bytes are parsed as they are, unless they must be converted or rewritten.
    std::string rewritten;
    std::string_view utf8 = PageTextAsUtf8(bytes, rewritten, contentType);
    if (auto limited = LimitNesting(utf8)) utf8 = rewritten = std::move(*limited);
    // The controls and noncharacters the parser would replace pass through it as stand-ins.
    bool standIns = false;
    if (auto carried = WithStandIns(utf8)) {
        utf8 = rewritten = std::move(*carried);
        standIns = true;
    }
    // What the page's arrays take is what freed pages keep for the next one.
    PageBuild build;
    auto tree = std::make_shared<Tree>();
    tree->url_ = url;
    try {
        ParseInto(*tree, utf8, standIns);
    } catch (const ParseTooLarge&) {
        // Markup that makes the parser build far more than any page needs, in a way the nesting
        // limit did not foresee: the page is read as its text.
        rewritten = WithoutMarkup(utf8);
        utf8 = rewritten;
        tree = std::make_shared<Tree>();
        tree->url_ = std::move(url);
        ParseInto(*tree, utf8, standIns);
    }
    std::string().swap(rewritten);
    StreamBuilder(*tree).Build();
    AddEmbeddings(tree);
    return tree;
}

// Frames get a browser each (with no page until one is loaded into it); plug-ins are listed too.
void Tree::AddEmbeddings(const std::shared_ptr<Tree>& tree) {
    for (NodeId e : tree->elements_) {
        const Node& n = tree->nodes_[e];
        if (!n.rendered || n.flow != Flow::Object) continue;
        if (n.tag == u"FRAME" || n.tag == u"IFRAME") {
            auto browser = std::make_shared<BrowserState>();
            browser->parent = tree;
            browser->frameElement = e;
            tree->embeddings.push_back({e, std::move(browser)});
        } else if (TagIsOneOf(n.tag, {u"OBJECT", u"EMBED", u"APPLET"})) {
            tree->embeddings.push_back({e, nullptr});
        }
    }
}

std::size_t Tree::memoryBytes() const {
    // A string's own room holds a few units; a longer one is a block of its own.
    const auto heap = [](const std::u16string& s) {
        return s.capacity() > std::u16string().capacity() ? (s.capacity() + 1) * sizeof(char16_t)
                                                          : 0;
    };
    std::size_t bytes =
        nodes_.size() * sizeof(Node) + elements_.size() * sizeof(NodeId) + stream_.memoryBytes();
    for (const auto& block : texts_)
        bytes += block.size() * sizeof(char16_t);
    for (const auto& tag : otherTags_)
        bytes += sizeof(tag) + heap(tag);
    std::lock_guard lock(sharedStateMutex);
    for (const Node& node : nodes_)
        for (const Attribute& a : node.attributes)
            bytes += sizeof(Attribute) + heap(a.name) + heap(a.value);
    bytes += (formatting.back.size() + formatting.fore.size()) * sizeof(std::uint16_t);
    if (view.layout) bytes += view.layout->memoryBytes();
    return bytes;
}

NodeId Tree::commonAncestor(NodeId a, NodeId b) const {
    while (nodes_[a].depth > nodes_[b].depth)
        a = nodes_[a].parent;
    while (nodes_[b].depth > nodes_[a].depth)
        b = nodes_[b].parent;
    while (a != b) {
        a = nodes_[a].parent;
        b = nodes_[b].parent;
    }
    return a;
}

bool Tree::contains(NodeId ancestor, NodeId id) const {
    while (id != kNoNode && nodes_[id].depth > nodes_[ancestor].depth)
        id = nodes_[id].parent;
    return id == ancestor;
}

std::vector<NodeId> Tree::descendants(NodeId element, std::u16string_view tag) const {
    // They are the elements after it in document order, up to the first one not below it.
    std::vector<NodeId> out;
    for (auto i = nodes_[element].sourceIndex + 1; i < elements_.size(); ++i) {
        if (!contains(element, elements_[i])) break;
        if (tag.empty() || nodes_[elements_[i]].tag == tag) out.push_back(elements_[i]);
    }
    return out;
}

const std::u16string* Tree::attribute(NodeId id, std::u16string_view name) const {
    for (const auto& a : nodes_[id].attributes)
        if (text::EqualsNoCase(a.name, name)) return &a.value;
    return nullptr;
}

void Tree::setAttribute(NodeId id, std::u16string_view name, std::u16string value) {
    std::lock_guard lock(sharedStateMutex);
    for (auto& a : nodes_[id].attributes)
        if (text::EqualsNoCase(a.name, name)) {
            a.value = std::move(value);
            a.number = false;
            return;
        }
    nodes_[id].attributes.push_back({text::Lower(name), std::move(value)});
}

void Tree::setNumberAttribute(NodeId id, std::u16string_view name, long value) {
    const auto digits = std::to_string(value);
    setAttribute(id, name, std::u16string(digits.begin(), digits.end()));
    std::lock_guard lock(sharedStateMutex);
    for (auto& a : nodes_[id].attributes)
        if (text::EqualsNoCase(a.name, name)) a.number = true;
}

bool Tree::isNumberAttribute(NodeId id, std::u16string_view name) const {
    for (const auto& a : nodes_[id].attributes)
        if (text::EqualsNoCase(a.name, name)) return a.number;
    return false;
}

void Tree::removeAttribute(NodeId id, std::u16string_view name) {
    std::lock_guard lock(sharedStateMutex);
    auto& attrs = nodes_[id].attributes;
    attrs.eraseIf([&](const Attribute& a) { return text::EqualsNoCase(a.name, name); });
}

}  // namespace vl::html::detail
