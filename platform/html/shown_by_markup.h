// What an element's own markup says of whether it is shown, as a browser reads it without a
// style sheet: its style attribute's `display` and `visibility` (read as CSS reads a declaration
// list, css_declarations.h: names and keywords without case and with their escapes decoded,
// blanks and comments anywhere, several declarations where the last valid one wins unless an
// earlier one is `!important`, a value outside the property's grammar ignored) and the `hidden`
// attribute, which a style attribute's display overrides.
#pragma once

#include <optional>
#include <string_view>

namespace vl::html::detail {

enum class Visibility : std::uint8_t {
    Inherited,  // as the element's parent is
    Visible,
    Hidden,  // hidden or collapse: the element's own text is not shown, its children may be
};

struct ShowingDeclared {
    std::optional<bool> displayNone;  // a valid display declaration: whether it is `none`
    Visibility visibility = Visibility::Inherited;
};

// What a style attribute's value declares.
ShowingDeclared DeclaredShowing(std::u16string_view style);

// Whether an element with this style attribute (null: none) and `hidden` attribute is left out
// of the page with what it holds, as `display: none` leaves it out.
bool IsDisplayedNone(const std::u16string* style, bool hiddenAttribute);

}  // namespace vl::html::detail
