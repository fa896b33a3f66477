/*
 * Holds node ids beside a shared tree and answers queries from them, each asking Faulted about its
 * own operation before it reads anything.
 */
#include "platform/html/collection.h"

#include "platform/base/text.h"
#include "platform/html/tree.h"

namespace vl::html {

using detail::Faulted;

ElementCollection::ElementCollection(std::shared_ptr<detail::Tree> tree,
                                     std::vector<std::uint32_t> nodes)
    : tree_(std::move(tree)), nodes_(std::move(nodes)) {}

std::optional<long> ElementCollection::length() const {
    if (Faulted(Op::CollectionLength)) return std::nullopt;
    return long(nodes_.size());
}

std::shared_ptr<Element> ElementCollection::item(long index) const {
    if (Faulted(Op::CollectionItem)) return nullptr;
    // Null here looks the same to the caller as a fault; with 3 nodes, indexes 0 to 2 pass.
    if (index < 0 || std::size_t(index) >= nodes_.size()) return nullptr;
    return std::make_shared<Element>(tree_, nodes_[std::size_t(index)]);
}

std::shared_ptr<ElementCollection> ElementCollection::tags(std::u16string_view tagName) const {
    if (Faulted(Op::CollectionTags)) return nullptr;
    std::vector<std::uint32_t> matching;
    // Order and repeated ids carry over, and no match gives an empty collection, while null means
    // a fault.
    for (auto id : nodes_)
        if (text::EqualsNoCase(tree_->node(id).tag, tagName)) matching.push_back(id);
    return std::make_shared<ElementCollection>(tree_, std::move(matching));
}

}  // namespace vl::html
