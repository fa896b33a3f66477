/*
 * Grows and frees the one block behind a list, constructing and destroying the attributes in place
 * because the block is raw memory.
 */
#include "platform/html/attribute_list.h"

#include <new>

namespace vl::html::detail {

AttributeList::~AttributeList() {
    if (!block_) return;
    for (Attribute& a : *this)
        a.~Attribute();
    ::operator delete(block_);
}

void AttributeList::reserve(std::size_t count) {
    // Never shrinks, and a count of 0 on an empty list leaves the pointer null.
    if (count <= size() || (block_ && count <= block_->room)) return;
    auto* grown = static_cast<Header*>(::operator new(sizeof(Header) + count * sizeof(Attribute)));
    grown->size = std::uint32_t(size());
    grown->room = std::uint32_t(count);
    if (block_) {
        for (std::uint32_t i = 0; i < block_->size; ++i) {
            new (Items(grown) + i) Attribute(std::move(Items(block_)[i]));
            Items(block_)[i].~Attribute();
        }
        ::operator delete(block_);
    }
    block_ = grown;
}

void AttributeList::push_back(Attribute attribute) {
    // A full block doubles: from empty, room goes 1, 2, 4, 8. The parameter is a separate object,
    // so passing an element of this list is unharmed when reserve frees the old block.
    if (!block_ || block_->size == block_->room) reserve(std::max<std::size_t>(1, 2 * size()));
    new (Items(block_) + block_->size) Attribute(std::move(attribute));
    ++block_->size;
}

}  // namespace vl::html::detail
