/*
 * Works out the box that a replaced element or form control takes on a line. ObjectSize picks the
 * rule by tag; the helpers read numbers through PixelAttribute, measure labels and options with
 * the page's font metrics, and fall back to fixed defaults. Nothing is kept between calls, so
 * equal input gives equal sizes.
 */
#include "platform/html/object_size.h"

#include <algorithm>
#include <optional>

#include "platform/html/node_text.h"

namespace vl::html::detail {
namespace {

// A non-negative whole number of pixels ("120", " 120px"), else nothing (a percentage too).
std::optional<int> PixelAttribute(const Tree& tree, NodeId element, std::u16string_view name) {
    const auto* value = tree.attribute(element, name);
    if (!value) return std::nullopt;
    std::u16string_view v = *value;
    while (!v.empty() && v.front() == u' ')
        v.remove_prefix(1);
    int n = 0, digits = 0;
    // The bound on n keeps the product inside an int: a digit is added while n is below 100000, so
    // the result is at most 999999. "1234567" stops after six digits and gives 123456.
    for (; digits < int(v.size()) && v[digits] >= u'0' && v[digits] <= u'9' && n < 100000; ++digits)
        n = n * 10 + (v[digits] - u'0');
    if (digits == 0 || (digits < int(v.size()) && v[digits] == u'%')) return std::nullopt;
    return n;
}

int TextWidth(std::u16string_view text, const FontMetrics& metrics) {
    int width = 0;
    for (char16_t c : text)
        width += metrics.advance(c);
    return width;
}

// With square set, one given side serves for both: a width of 50 alone gives 50 x 50. Without it
// the other side comes from the fallback, here 50 x 150 for a fallback of 300 x 150.
Size SizeAttributes(const Tree& tree, NodeId element, Size fallback, bool square) {
    const auto width = PixelAttribute(tree, element, u"width");
    const auto height = PixelAttribute(tree, element, u"height");
    if (square && width && !height) return {*width, *width};
    if (square && height && !width) return {*height, *height};
    return {width.value_or(fallback.width), height.value_or(fallback.height)};
}

Size InputSize(const Tree& tree, NodeId input, const FontMetrics& metrics) {
    const std::u16string& type = InputType(tree, input);
    const int control = metrics.lineHeight() + 4;
    if (type == u"image") return SizeAttributes(tree, input, {24, 24}, true);
    if (type == u"checkbox" || type == u"radio") return {13, 13};
    if (type == u"file") return {220, control};
    if (type == u"button" || type == u"submit" || type == u"reset") {
        const auto* value = tree.attribute(input, u"value");
        // A value attribute that is present but empty still counts as the label, so the button is
        // 16 wide and shows no default word.
        const std::u16string_view label = value               ? std::u16string_view(*value)
                                          : type == u"submit" ? u"Submit"
                                          : type == u"reset"  ? u"Reset"
                                                              : u"";
        return {TextWidth(label, metrics) + 16, control};
    }
    const int size = std::clamp(PixelAttribute(tree, input, u"size").value_or(20), 1, 1000);
    return {size * metrics.averageCharWidth() + 6, control};
}

Size SelectSize(const Tree& tree, NodeId select, const FontMetrics& metrics) {
    int widest = 0;
    for (NodeId option : SelectOptions(tree, select))
        widest = std::max(widest, TextWidth(CollapsedText(tree, option), metrics));
    int rows = 1;
    if (!IsDropDownList(tree, select)) {
        rows = PixelAttribute(tree, select, u"size").value_or(4);
        // A list box with size 0 or 1 gets here through the multiple attribute and takes 4 rows,
        // as one without a size does. The upper bound of 1000 keeps the height's product small.
        rows = rows <= 1 ? 4 : std::min(rows, 1000);
    }
    return {widest + 24, rows * metrics.lineHeight() + 4};
}

}  // namespace

Size ObjectSize(const Tree& tree, NodeId element, const FontMetrics& metrics) {
    const std::u16string_view tag = tree.node(element).tag;
    if (tag == u"IMG") return SizeAttributes(tree, element, {24, 24}, true);
    if (tag == u"INPUT") return InputSize(tree, element, metrics);
    if (tag == u"SELECT") return SelectSize(tree, element, metrics);
    if (tag == u"TEXTAREA") {
        const int cols = std::clamp(PixelAttribute(tree, element, u"cols").value_or(20), 1, 1000);
        const int rows = std::clamp(PixelAttribute(tree, element, u"rows").value_or(2), 1, 1000);
        return {cols * metrics.averageCharWidth() + 6, rows * metrics.lineHeight() + 4};
    }
    if (tag == u"FRAME") return {};
    return SizeAttributes(tree, element, {300, 150}, false);
}

}  // namespace vl::html::detail
