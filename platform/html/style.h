// An element's inline style: the declarations of its style attribute. Setting a property
// rewrites the attribute; an empty value removes the declaration.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/html/faults.h"

namespace vl::html {

namespace detail {
class Tree;
}

class Style {
public:
    Style(std::shared_ptr<detail::Tree> tree, std::uint32_t node);

    std::optional<std::u16string> backgroundColor() const;  // "" when not set
    std::optional<std::u16string> color() const;
    std::optional<std::u16string> fontSize() const;
    bool setBackgroundColor(std::u16string_view value);
    bool setColor(std::u16string_view value);
    bool setFontSize(std::u16string_view value);

private:
    std::u16string get(std::u16string_view property) const;
    void set(std::u16string_view property, std::u16string_view value);

    std::shared_ptr<detail::Tree> tree_;
    std::uint32_t node_;
    detail::LiveObject live_;
};

}  // namespace vl::html
