// The parsed page: our own node tree (built from gumbo's), its text stream and the state that
// the page's users change (selection, character formatting, scroll requests). Internal to the
// module; the public objects are views onto one shared Tree.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/html/attribute_list.h"
#include "platform/html/page_arrays.h"
#include "platform/html/script_host.h"
#include "platform/html/text_stream.h"

namespace vl::html::detail {

using NodeId = std::uint32_t;
constexpr NodeId kNoNode = std::numeric_limits<NodeId>::max();

enum class NodeKind : std::uint8_t { Element, Text, Comment };

// How an element takes part in the text stream.
enum class Flow : std::uint8_t {
    Inline,        // its text flows with the text around it
    InlineApart,   // inline, but its edges end a word (an SVG text element, a ruby's reading)
    Block,         // a block boundary before and after it
    Preformatted,  // a block whose blanks and line breaks are kept
    LineBreak,     // BR: one break position
    Object,        // image, form control, frame: one position, its content not shown
    Hidden,        // not shown at all (head, script, style, hidden input, area, what the page hides
             // by display:none or the hidden attribute ...); text nodes too (a closed details')
};

// A page has one per element, text and comment: kept small, its text in the tree's one store
// and its children linked, not listed.
struct Node {
    Node() : tag() {}

    NodeKind kind = NodeKind::Element;
    Flow flow = Flow::Inline;
    // Elements whose content is in the text stream: their part of it, [cellBegin, cellEnd).
    bool rendered = false;
    // Its own text (or, for an object, itself) not shown: visibility:hidden on it or the nearest
    // element above it that says.
    bool invisible = false;
    NodeId parent = kNoNode;
    NodeId firstChild = kNoNode;
    NodeId nextSibling = kNoNode;
    std::uint32_t depth = 0;
    std::uint32_t sourceIndex = 0;  // elements: index in document order
    // An element has a tag and a text or comment node a text, never both, so the two share their
    // place: read `tag` of elements only and `text` of the others. Both live as long as the tree.
    union {
        std::u16string_view tag;   // elements: upper case
        std::u16string_view text;  // text and comment nodes
    };
    AttributeList attributes;
    std::uint32_t cellBegin = 0;
    std::uint32_t cellEnd = 0;
};
static_assert(sizeof(Node) <= 56, "a page holds one per element, text and comment");

enum class SelectionKind { None, Text, Control };

struct SelectionState {
    SelectionKind kind = SelectionKind::None;
    std::uint32_t start = 0, end = 0;
    NodeId control = kNoNode;
};

struct ScrollRequest {
    std::uint32_t start = 0, end = 0;
    bool alignToTop = true;
};

class Layout;
struct BrowserState;

// How the page is viewed: the view's size in the window's pixels, how far it is scrolled (in
// layout pixels), and the layout made for the last size, zoom and font (view.h).
struct ViewState {
    bool sized = false;  // given by resizeView; otherwise the browser's or the default size
    int width = 1024, height = 768;
    int scrollX = 0, scrollY = 0;
    std::shared_ptr<const Layout> layout;
    int layoutWidth = -1, layoutHeight = -1;
    const void* layoutMetrics = nullptr;
};

// An object embedded in the page, as its container lists it: a frame's browser, or a plug-in
// (browser null).
struct Embedding {
    NodeId element = kNoNode;
    std::shared_ptr<BrowserState> browser;
};

// The helper functions installed in the page by execScript (script_host.h), in the order they
// were installed; their numbers index the host's table.
enum class ScriptFunction : std::uint8_t { HiliteRange = 0, UnhiliteRange = 1 };
struct ScriptState {
    ScriptSupport support = ScriptSupport::Normal;
    std::vector<ScriptFunction> installed;
};

// Back and fore colours set by editing commands, per stream position; index 0 is "none".
struct Formatting {
    std::vector<std::u16string> palette{u""};
    std::vector<std::uint16_t> back, fore;  // empty until the first command
};

// The children of a node, in document order, for a range-for.
class ChildNodes {
public:
    class Iterator {
    public:
        Iterator(const PageArray<Node>& nodes, NodeId id) : nodes_(&nodes), id_(id) {}
        NodeId operator*() const { return id_; }
        Iterator& operator++() {
            id_ = (*nodes_)[id_].nextSibling;
            return *this;
        }
        bool operator==(const Iterator& other) const { return id_ == other.id_; }

    private:
        const PageArray<Node>* nodes_;
        NodeId id_;
    };
    ChildNodes(const PageArray<Node>& nodes, NodeId first) : nodes_(nodes), first_(first) {}
    Iterator begin() const { return {nodes_, first_}; }
    Iterator end() const { return {nodes_, kNoNode}; }

private:
    const PageArray<Node>& nodes_;
    NodeId first_;
};

class Tree {
public:
    // Bytes are read in the encoding a browser would read them in (page_encoding.h).
    static std::shared_ptr<Tree> Parse(std::string_view bytes, std::u16string url,
                                       std::string_view contentType = {});

    const Node& node(NodeId id) const { return nodes_[id]; }
    Node& node(NodeId id) { return nodes_[id]; }
    NodeId root() const { return root_; }
    NodeId body() const { return body_; }
    NodeId title() const { return title_; }
    // Elements in document order (the document's `all`).
    std::span<const NodeId> elements() const { return elements_; }
    const std::u16string& url() const { return url_; }
    const TextStream& stream() const { return stream_; }

    std::size_t nodeCount() const { return nodes_.size(); }
    // About the bytes the page holds in memory: its nodes, texts, attributes, text stream,
    // colours and layout (room reserved and never touched costs nothing, and is not counted).
    std::size_t memoryBytes() const;
    // The most memory the parser held while it read the page (its tree is gone once ours is
    // built).
    std::size_t parserPeakBytes() const { return parserPeakBytes_; }
    NodeId parentOf(NodeId id) const { return nodes_[id].parent; }
    ChildNodes children(NodeId id) const { return {nodes_, nodes_[id].firstChild}; }
    NodeId commonAncestor(NodeId a, NodeId b) const;
    bool contains(NodeId ancestor, NodeId id) const;  // id is ancestor or below it
    // The elements below one, in document order; with a tag name, only those with that tag.
    std::vector<NodeId> descendants(NodeId element, std::u16string_view tag = {}) const;

    // The value of an attribute (names compared without case), or nullptr.
    const std::u16string* attribute(NodeId id, std::u16string_view name) const;
    void setAttribute(NodeId id, std::u16string_view name, std::u16string value);
    // A number set by a script: read back as a number, whatever the attribute's name.
    void setNumberAttribute(NodeId id, std::u16string_view name, long value);
    bool isNumberAttribute(NodeId id, std::u16string_view name) const;
    void removeAttribute(NodeId id, std::u16string_view name);

    // The browser paints the page on its own thread while the reader uses it on another: this
    // guards what painting reads and others change (the view and its layout, the formatting,
    // attributes, the order of the embeddings). The rest is the reader's alone.
    mutable std::mutex sharedStateMutex;

    SelectionState selection;
    Formatting formatting;
    std::vector<ScrollRequest> scrolls;
    ViewState view;
    ScriptState scripts;
    std::weak_ptr<BrowserState> host;   // the browser showing the page
    std::vector<Embedding> embeddings;  // in the order the container lists them

private:
    static void ParseInto(Tree& tree, std::string_view utf8, bool standIns);
    static void AddEmbeddings(const std::shared_ptr<Tree>& tree);

    friend class TreeBuilder;
    friend class StreamBuilder;
    PageArray<Node> nodes_;
    PageArray<NodeId> elements_;
    NodeId root_ = kNoNode, body_ = kNoNode, title_ = kNoNode;
    std::size_t parserPeakBytes_ = 0;
    std::u16string url_;
    // The text of every text and comment node, one after another in blocks that never move.
    std::vector<PageBlock<char16_t>> texts_;
    // The names of the elements gumbo does not know, as the page spells them (upper case).
    std::unordered_set<std::u16string> otherTags_;
    TextStream stream_;
};

// Whether an upper-case tag name is one of the given ones.
inline bool TagIsOneOf(std::u16string_view tag, std::initializer_list<std::u16string_view> tags) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace vl::html::detail
