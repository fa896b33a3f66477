// Inside platform/oleacc: the registered objects as a tree, and the COM object over a node.
#pragma once

#include <memory>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/oleacc/model.h"

namespace vl::oleacc::detail {

// One object or simple element; never changes once made, so any thread may read it.
struct Node {
    model::AccessibleSpec spec;  // without its children (they are below)
    std::vector<std::shared_ptr<const Node>> children;
    std::weak_ptr<const Node> parent;
};
using NodePtr = std::shared_ptr<const Node>;

NodePtr MakeTree(model::AccessibleSpec spec, const NodePtr& parent = nullptr);

// The child of `node` at a screen point (the last one holding it), with its child id; null when
// none holds it.
std::pair<NodePtr, LONG> ChildAt(const NodePtr& node, win::POINT point);

// A new object answering for `node`.
vl::com::ComPtr<IAccessible> MakeAccessible(NodePtr node);

}  // namespace vl::oleacc::detail
