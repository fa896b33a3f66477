#include "platform/html/shown_by_markup.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/html/css_declarations.h"

namespace vl::html::detail {
namespace {

bool IsCssWideKeyword(std::u16string_view k) {
    return k == u"inherit" || k == u"initial" || k == u"unset" || k == u"revert" ||
           k == u"revert-layer";
}

// The display value's keywords, in lower case; nothing when a value is not a keyword.
std::optional<std::vector<std::u16string>> Keywords(const std::vector<CssValue>& values) {
    std::vector<std::u16string> out;
    for (const CssValue& v : values) {
        if (v.kind != CssValue::Kind::Ident) return std::nullopt;
        std::u16string lower;
        for (const char16_t c : v.text)
            lower += (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
        out.push_back(std::move(lower));
    }
    return out;
}

bool IsOneOf(std::u16string_view k, std::span<const std::u16string_view> list) {
    return std::ranges::find(list, k) != list.end();
}

// A display value CSS accepts, by the shapes of its grammar:
//   a keyword alone: none, contents, a CSS-wide keyword, a legacy one (inline-block), an
//     internal one (table-row), or one of the prefixed ones pages still write (-webkit-box);
//   <display-outside> || <display-inside>: one of each at most ("block flex", "inline", "grid");
//   a list item: list-item with at most one <display-outside> and one of flow and flow-root.
// "block block", "table table", "contents block" and "inline-block flow" are none of these.
bool IsDisplayValue(const std::vector<std::u16string>& keywords) {
    static constexpr std::u16string_view kOutside[] = {u"block", u"inline", u"run-in"};
    static constexpr std::u16string_view kInside[] = {u"flow", u"flow-root", u"table", u"flex",
                                                      u"grid", u"ruby",      u"math"};
    static constexpr std::u16string_view kAlone[] = {u"none",
                                                     u"contents",
                                                     u"inline-block",
                                                     u"inline-table",
                                                     u"inline-flex",
                                                     u"inline-grid",
                                                     u"table-row-group",
                                                     u"table-header-group",
                                                     u"table-footer-group",
                                                     u"table-row",
                                                     u"table-cell",
                                                     u"table-column-group",
                                                     u"table-column",
                                                     u"table-caption",
                                                     u"ruby-base",
                                                     u"ruby-text",
                                                     u"ruby-base-container",
                                                     u"ruby-text-container",
                                                     u"-webkit-box",
                                                     u"-webkit-inline-box",
                                                     u"-webkit-flex",
                                                     u"-webkit-inline-flex",
                                                     u"-moz-box",
                                                     u"-moz-inline-box",
                                                     u"-ms-flexbox",
                                                     u"-ms-inline-flexbox",
                                                     u"-ms-grid",
                                                     u"-ms-inline-grid"};
    if (keywords.size() == 1 && (IsOneOf(keywords[0], kAlone) || IsCssWideKeyword(keywords[0])))
        return true;
    if (keywords.empty() || keywords.size() > 3) return false;
    int outside = 0, inside = 0, listItem = 0, flowForListItem = 0;
    for (const auto& k : keywords) {
        if (IsOneOf(k, kOutside)) {
            ++outside;
        } else if (k == u"list-item") {
            ++listItem;
        } else if (IsOneOf(k, kInside)) {
            ++inside;
            if (k == u"flow" || k == u"flow-root") ++flowForListItem;
        } else {
            return false;
        }
    }
    if (outside > 1 || inside > 1 || listItem > 1) return false;
    if (listItem) return inside == flowForListItem;
    return keywords.size() <= 2;
}

std::optional<Visibility> VisibilityValue(const std::vector<std::u16string>& keywords) {
    if (keywords.size() != 1) return std::nullopt;
    const auto k = keywords[0];
    if (k == u"visible" || k == u"initial") return Visibility::Visible;
    if (k == u"hidden" || k == u"collapse") return Visibility::Hidden;
    if (IsCssWideKeyword(k)) return Visibility::Inherited;  // visibility is inherited
    return std::nullopt;
}

}  // namespace

ShowingDeclared DeclaredShowing(std::u16string_view style) {
    ShowingDeclared out;
    // The winning declaration of each: the last valid one of the highest importance.
    std::optional<bool> displayImportant, visibilityImportant;
    bool displayReverted = false;
    for (const auto& d : ReadCssDeclarations(style)) {
        const bool display = d.name == u"display", visibility = d.name == u"visibility";
        if (!display && !visibility) continue;
        auto& important = display ? displayImportant : visibilityImportant;
        if (important && *important && !d.important) continue;
        const auto read = Keywords(d.values);
        if (!read) continue;
        const auto& keywords = *read;
        if (display) {
            if (!IsDisplayValue(keywords)) continue;
            // revert gives the value the browser's own sheet gives: as if nothing were declared.
            displayReverted = keywords[0] == u"revert" || keywords[0] == u"revert-layer";
            out.displayNone = keywords[0] == u"none";
        } else {
            const auto value = VisibilityValue(keywords);
            if (!value) continue;
            out.visibility = *value;
        }
        important = d.important;
    }
    if (displayReverted) out.displayNone.reset();
    return out;
}

bool IsDisplayedNone(const std::u16string* style, bool hiddenAttribute) {
    const auto declared = style ? DeclaredShowing(*style).displayNone : std::nullopt;
    return declared.value_or(hiddenAttribute);
}

}  // namespace vl::html::detail
