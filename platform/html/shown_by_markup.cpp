#include "platform/html/shown_by_markup.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vl::html::detail {
namespace {

bool IsCssBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

std::u16string_view TrimCss(std::u16string_view s) {
    while (!s.empty() && IsCssBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsCssBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::u16string LowerCss(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return out;
}

struct CssDeclaration {
    std::u16string name;   // lower case
    std::u16string value;  // lower case, without `!important`
    bool important = false;
};

// One declaration's text ("DISPLAY : None !important"); nothing without a name and a colon.
std::optional<CssDeclaration> ReadDeclaration(std::u16string_view text) {
    const std::size_t colon = text.find(u':');
    if (colon == std::u16string_view::npos) return std::nullopt;
    CssDeclaration d{LowerCss(TrimCss(text.substr(0, colon))),
                     LowerCss(TrimCss(text.substr(colon + 1)))};
    if (d.name.empty()) return std::nullopt;
    constexpr std::u16string_view kImportant = u"important";
    if (d.value.ends_with(kImportant)) {
        const auto before =
            TrimCss(std::u16string_view(d.value).substr(0, d.value.size() - kImportant.size()));
        if (before.ends_with(u'!')) {
            d.value = std::u16string(TrimCss(before.substr(0, before.size() - 1)));
            d.important = true;
        }
    }
    return d;
}

// The declarations of a style attribute, in order: split at each ';' that is not inside a string
// or brackets, comments read as blanks.
std::vector<CssDeclaration> ReadDeclarations(std::u16string_view css) {
    std::vector<CssDeclaration> out;
    std::u16string current;
    const auto end = [&] {
        if (auto d = ReadDeclaration(current)) out.push_back(std::move(*d));
        current.clear();
    };
    int depth = 0;
    for (std::size_t i = 0; i < css.size(); ++i) {
        const char16_t c = css[i];
        if (c == u'/' && i + 1 < css.size() && css[i + 1] == u'*') {
            const std::size_t close = css.find(u"*/", i + 2);
            i = close == std::u16string_view::npos ? css.size() : close + 1;
            current += u' ';
            continue;
        }
        current += c;
        if (c == u'\\' && i + 1 < css.size()) {
            current += css[++i];
        } else if (c == u'"' || c == u'\'') {
            // To the closing quote (a backslash escaping the next character) or the line's end.
            while (++i < css.size()) {
                current += css[i];
                if (css[i] == u'\\' && i + 1 < css.size())
                    current += css[++i];
                else if (css[i] == c || css[i] == u'\n')
                    break;
            }
        } else if (c == u'(' || c == u'[' || c == u'{') {
            ++depth;
        } else if ((c == u')' || c == u']' || c == u'}') && depth > 0) {
            --depth;
        } else if (c == u';' && depth == 0) {
            current.pop_back();
            end();
        }
    }
    end();
    return out;
}

std::vector<std::u16string_view> Keywords(std::u16string_view value) {
    std::vector<std::u16string_view> out;
    while (!(value = TrimCss(value)).empty()) {
        const auto blank = std::ranges::find_if(value, IsCssBlank);
        const std::size_t length = std::size_t(blank - value.begin());
        out.push_back(value.substr(0, length));
        value.remove_prefix(length);
    }
    return out;
}

bool IsCssWideKeyword(std::u16string_view k) {
    return k == u"inherit" || k == u"initial" || k == u"unset" || k == u"revert" ||
           k == u"revert-layer";
}

// A display value CSS accepts: none, one of the CSS-wide keywords, or up to three of the
// keywords that lay an element out (with the prefixed ones pages still write).
bool IsDisplayValue(const std::vector<std::u16string_view>& keywords) {
    // Each between blanks, so that a keyword is found whole.
    static constexpr std::u16string_view kLayout =
        u" block inline run-in flow flow-root table flex grid ruby list-item contents math"
        u" inline-block inline-table inline-flex inline-grid inline-list-item table-row-group"
        u" table-header-group table-footer-group table-row table-cell table-column-group"
        u" table-column table-caption ruby-base ruby-text ruby-base-container"
        u" ruby-text-container -webkit-box -webkit-inline-box -webkit-flex -webkit-inline-flex"
        u" -moz-box -moz-inline-box -ms-flexbox -ms-inline-flexbox -ms-grid -ms-inline-grid ";
    if (keywords.size() == 1 && (keywords[0] == u"none" || IsCssWideKeyword(keywords[0])))
        return true;
    return !keywords.empty() && keywords.size() <= 3 &&
           std::ranges::all_of(keywords, [](std::u16string_view k) {
               return kLayout.find(u" " + std::u16string(k) + u" ") != std::u16string_view::npos;
           });
}

std::optional<Visibility> VisibilityValue(const std::vector<std::u16string_view>& keywords) {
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
    for (const auto& d : ReadDeclarations(style)) {
        const bool display = d.name == u"display", visibility = d.name == u"visibility";
        if (!display && !visibility) continue;
        auto& important = display ? displayImportant : visibilityImportant;
        if (important && *important && !d.important) continue;
        const auto keywords = Keywords(d.value);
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
