// An element's attributes, as the page model keeps them. A page has an attribute list per
// element and most lists are empty, so an empty list is one null pointer, and a list with
// attributes is one block: its size and room, then the attributes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace vl::html::detail {

struct Attribute {
    std::u16string name;  // as parsed (lower case for HTML elements)
    std::u16string value;
    bool number = false;  // set by a script as a number; the value holds its decimal text
};

class AttributeList {
public:
    AttributeList() = default;
    AttributeList(AttributeList&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    AttributeList& operator=(AttributeList&& other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~AttributeList();

    Attribute* begin() { return block_ ? Items(block_) : nullptr; }
    Attribute* end() { return block_ ? Items(block_) + block_->size : nullptr; }
    const Attribute* begin() const { return block_ ? Items(block_) : nullptr; }
    const Attribute* end() const { return block_ ? Items(block_) + block_->size : nullptr; }
    std::size_t size() const { return block_ ? block_->size : 0; }

    // Room for `count` attributes in all, so that adding them moves none.
    void reserve(std::size_t count);
    void push_back(Attribute attribute);
    // Removes the attributes `predicate` is true for, keeping the others in their order.
    template <typename Predicate>
    void eraseIf(Predicate predicate) {
        if (!block_) return;
        Attribute* kept = std::remove_if(begin(), end(), predicate);
        const auto removed = std::uint32_t(end() - kept);
        for (Attribute* a = kept; a != end(); ++a)
            a->~Attribute();
        block_->size -= removed;
    }

private:
    struct Header {
        std::uint32_t size = 0;
        std::uint32_t room = 0;
    };
    static_assert(sizeof(Header) % alignof(Attribute) == 0);
    static Attribute* Items(Header* block) { return reinterpret_cast<Attribute*>(block + 1); }
    static const Attribute* Items(const Header* block) {
        return reinterpret_cast<const Attribute*>(block + 1);
    }

    Header* block_ = nullptr;
};

}  // namespace vl::html::detail
