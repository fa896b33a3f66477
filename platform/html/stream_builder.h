// Builds a tree's text stream: white space collapsed as a reader sees it, blocks and BR as line
// breaks, objects as one position each, with the markup interleaved.
#pragma once

#include "platform/html/tree.h"

namespace vl::html::detail {

class StreamBuilder {
public:
    explicit StreamBuilder(Tree& tree) : tree_(tree), s_(tree.stream_) {}
    void Build();

private:
    void Reserve();
    bool Visit(NodeId id);  // true when the node's children are to be walked
    void Exit(NodeId id);
    void Text(NodeId textNode);
    void AddTag(NodeId id, TagKind kind);
    void Content(Cell cell, bool ownTag);
    void Boundary();
    void WordEdge(NodeId element);
    void PlaceBlockBreak();
    void SetCellRanges();

    Tree& tree_;
    TextStream& s_;
    bool pendingSpace_ = false;  // collapsed white space, kept if more text follows on the line
    NodeId spaceNode_ = 0;
    std::uint32_t spaceTagPos_ = 0;
    bool pendingBreak_ = false;  // a block boundary, kept if more content follows
    bool lineStart_ = true;
    std::uint32_t afterContentTag_ = 0;  // the tag index just after the last content cell
    int preDepth_ = 0;
};

}  // namespace vl::html::detail
