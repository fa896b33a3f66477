// An element collection (`children`, `all`, `tags`): a fixed list of element references.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/html/element.h"

namespace vl::html {

class ElementCollection {
public:
    ElementCollection(std::shared_ptr<detail::Tree> tree, std::vector<std::uint32_t> nodes);

    std::optional<long> length() const;
    std::shared_ptr<Element> item(long index) const;  // null outside the collection
    // The elements with that tag name (compared without case).
    std::shared_ptr<ElementCollection> tags(std::u16string_view tagName) const;

private:
    std::shared_ptr<detail::Tree> tree_;
    std::vector<std::uint32_t> nodes_;
    detail::LiveObject live_;
};

}  // namespace vl::html
