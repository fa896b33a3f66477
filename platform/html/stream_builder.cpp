#include "platform/html/stream_builder.h"

#include <algorithm>

namespace vl::html::detail {
namespace {

bool IsCollapsible(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f';
}

}  // namespace

void StreamBuilder::Build() {
    Reserve();
    const NodeId root = tree_.root();
    if (root != kNoNode && Visit(root)) {
        struct Frame {
            NodeId id;
            NodeId next;  // the child to visit next
        };
        std::vector<Frame> stack{{root, tree_.node(root).firstChild}};
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next != kNoNode) {
                const NodeId child = f.next;
                f.next = tree_.node(child).nextSibling;
                if (Visit(child)) stack.push_back({child, tree_.node(child).firstChild});
            } else {
                Exit(f.id);
                stack.pop_back();
            }
        }
    }
    s_.cells.fit();
    FitToSize(s_.tags);
    SetCellRanges();
    s_.computeUnits();
}

// Room for the most the stream can hold, so that it is never copied to grow: a cell per unit of
// text, and per element a tag at each end, an object or break cell and a block break. What is
// not filled is never touched, so costs no memory.
void StreamBuilder::Reserve() {
    std::size_t cells = 0, tags = 0;
    for (NodeId id = 0; id < tree_.nodeCount(); ++id) {
        const Node& node = tree_.node(id);
        if (node.kind == NodeKind::Text)
            cells += node.text.size() + 1;
        else
            tags += 2, cells += 2;
    }
    s_.cells.reserve(cells);
    s_.tags.reserve(tags);
}

void StreamBuilder::AddTag(NodeId id, TagKind kind) {
    Tag tag;
    tag.node = id;
    tag.kind = kind;
    s_.tags.push_back(tag);
}

bool StreamBuilder::Visit(NodeId id) {
    Node& node = tree_.node(id);
    // What is not shown keeps its place in the markup only.
    const bool hidden =
        node.flow == Flow::Hidden ||
        (node.invisible && (node.kind == NodeKind::Text || node.flow == Flow::Object));
    if (node.kind == NodeKind::Comment || hidden) {
        AddTag(id, TagKind::Whole);
        return false;
    }
    if (node.kind == NodeKind::Text) {
        Text(id);
        return false;
    }
    switch (node.flow) {
        case Flow::Hidden:
            break;
        case Flow::Object:
        case Flow::LineBreak: {
            const auto kind = node.flow == Flow::Object ? CellKind::Object : CellKind::LineBreak;
            Content({.kind = kind, .node = id}, /*ownTag=*/true);
            node.rendered = true;
            node.cellEnd = s_.size();
            node.cellBegin = node.cellEnd - 1;
            return false;
        }
        case Flow::Block:
        case Flow::Preformatted:
            Boundary();
            if (node.flow == Flow::Preformatted) ++preDepth_;
            break;
        case Flow::InlineApart:
            WordEdge(node.parent);
            break;
        case Flow::Inline:
            break;
    }
    // Its start and end tags' indexes stand in for its cells until SetCellRanges.
    node.rendered = true;
    node.cellBegin = std::uint32_t(s_.tags.size());
    AddTag(id, TagKind::Open);
    return true;
}

void StreamBuilder::Exit(NodeId id) {
    Node& node = tree_.node(id);
    node.cellEnd = std::uint32_t(s_.tags.size());
    AddTag(id, TagKind::Close);
    if (node.flow == Flow::InlineApart) WordEdge(node.parent);
    if (node.flow == Flow::Block || node.flow == Flow::Preformatted) Boundary();
    if (node.flow == Flow::Preformatted) --preDepth_;
}

void StreamBuilder::Text(NodeId textNode) {
    const NodeId element = tree_.node(textNode).parent;
    const std::u16string_view text = tree_.node(textNode).text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (preDepth_ > 0) {
            if (c == U'\r' || c == U'\n') {
                if (c == U'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
                Content({.kind = CellKind::PreBreak, .node = element}, false);
            } else {
                const bool blank = c == U' ' || c == U'\t' || c == U'\u00A0';
                Content(
                    {.ch = c, .kind = blank ? CellKind::Blank : CellKind::Char, .node = element},
                    false);
            }
        } else if (IsCollapsible(c)) {
            WordEdge(element);
        } else {
            Content({.ch = c,
                     .kind = c == U'\u00A0' ? CellKind::Blank : CellKind::Char,
                     .node = element},
                    false);
        }
    }
}

void StreamBuilder::Content(Cell cell, bool ownTag) {
    const bool isBreak = cell.kind == CellKind::LineBreak || cell.kind == CellKind::PreBreak;
    if (pendingBreak_) {
        PlaceBlockBreak();
    } else if (pendingSpace_ && !isBreak) {
        s_.cells.push_back(
            {.ch = U' ', .kind = CellKind::Blank, .node = spaceNode_, .tagPos = spaceTagPos_});
    }
    pendingBreak_ = pendingSpace_ = false;
    cell.tagPos = std::uint32_t(s_.tags.size());
    s_.cells.push_back(cell);
    if (ownTag) AddTag(cell.node, TagKind::Whole);
    afterContentTag_ = std::uint32_t(s_.tags.size());
    lineStart_ = isBreak;
}

// Where the words on either side must not run together, as a blank between them: kept if
// text follows on the line, and one with any blanks beside it.
void StreamBuilder::WordEdge(NodeId element) {
    if (lineStart_ || pendingSpace_) return;
    pendingSpace_ = true;
    spaceNode_ = element;
    spaceTagPos_ = std::uint32_t(s_.tags.size());
}

void StreamBuilder::Boundary() {
    pendingSpace_ = false;
    lineStart_ = true;
    if (!s_.cells.empty() && !s_.isBreak(s_.size() - 1)) pendingBreak_ = true;
}

// The break goes where the markup between the two blocks is shallowest (after the end tags of
// the block before, before the start tags of the block after), so it belongs to neither.
void StreamBuilder::PlaceBlockBreak() {
    std::uint32_t best = afterContentTag_;
    int depth = 0, bestDepth = 0;
    for (std::uint32_t t = afterContentTag_; t < s_.tags.size(); ++t) {
        const auto kind = s_.tags[t].kind;
        depth += kind == TagKind::Open ? 1 : kind == TagKind::Close ? -1 : 0;
        if (depth < bestDepth) {
            bestDepth = depth;
            best = t + 1;
        }
    }
    s_.cells.push_back({.kind = CellKind::BlockBreak, .tagPos = best});
}

// An element's part of the stream is the cells that lie between its start and end tags (whose
// indexes its range holds until now): for every tag, the first cell after it, found in one pass
// (a search per element would jump about a large page's cells).
void StreamBuilder::SetCellRanges() {
    const PageArray<std::uint32_t> firstAfter =
        s_.cells.firstCellAfterTags(std::uint32_t(s_.tags.size()));
    for (NodeId id : tree_.elements()) {
        Node& node = tree_.node(id);
        if (!node.rendered || node.flow == Flow::Object || node.flow == Flow::LineBreak) continue;
        node.cellBegin = firstAfter[node.cellBegin];
        node.cellEnd = firstAfter[node.cellEnd];
    }
}

}  // namespace vl::html::detail
