/*
 * Walks nested framesets with an explicit work list and reports a box for each set and frame. A
 * set taken from the list is placed first, then its two attributes are parsed into parts, resolved
 * to whole pixels and handed to its children as cells. A nested set goes back on the list with its
 * box, so its contents come after its parent's remaining frames, and the last nested set is
 * handled first.
 */
#include "platform/html/frameset_layout.h"

#include <string>
#include <vector>

namespace vl::html::detail {
namespace {

struct Part {
    enum Kind { Pixels, Percent, Share } kind = Share;
    double amount = 1;
};

// The result has at least one part, which the division by the column count in LayoutFrameset
// relies on: an empty attribute gives one part of 0 pixels.
std::vector<Part> ParseParts(const std::u16string* spec) {
    std::vector<Part> parts;
    if (!spec) return {{Part::Percent, 100}};
    std::size_t i = 0;
    // The test includes the end, so a trailing comma adds a last part of 0 pixels.
    while (i <= spec->size()) {
        const std::size_t comma = std::min(spec->find(u',', i), spec->size());
        std::u16string_view item(spec->data() + i, comma - i);
        while (!item.empty() && item.front() == u' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == u' ')
            item.remove_suffix(1);
        double number = 0;
        bool digits = false;
        std::size_t k = 0;
        // The bound keeps the number at 9999999 or less, however many digits there are.
        for (; k < item.size() && item[k] >= u'0' && item[k] <= u'9' && number < 1e6; ++k) {
            number = number * 10 + (item[k] - u'0');
            digits = true;
        }
        const std::u16string_view unit = item.substr(k);
        // "0*" counts as one share, so the sum of shares is above 0 whenever a share exists.
        if (unit.starts_with(u"*"))
            parts.push_back({Part::Share, digits && number > 0 ? number : 1});
        else if (unit.starts_with(u"%"))
            parts.push_back({Part::Percent, number});
        else
            parts.push_back({Part::Pixels, number});
        i = comma + 1;
    }
    return parts;
}

// The sizes of the parts of `total` pixels.
std::vector<int> Resolve(const std::vector<Part>& parts, int total) {
    std::vector<double> sizes(parts.size(), 0);
    double used = 0, shares = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].kind == Part::Pixels) sizes[i] = parts[i].amount;
        if (parts[i].kind == Part::Percent) sizes[i] = parts[i].amount * total / 100.0;
        if (parts[i].kind == Part::Share) shares += parts[i].amount;
        used += sizes[i];
    }
    // With "100,*,2*" in 400 pixels, 300 are left for 3 shares, giving 100, 100 and 200. Without
    // shares, "100,300" in 200 shrinks to 50 and 150. If every size is 0, nothing is scaled, which
    // avoids dividing by 0.
    if (shares > 0) {
        const double left = std::max(0.0, total - used);
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i].kind == Part::Share) sizes[i] = left * parts[i].amount / shares;
    } else if (used > 0) {
        for (auto& s : sizes)
            s = s * total / used;
    }
    std::vector<int> out(parts.size());
    int given = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Sizes are cut to whole pixels and the last part takes the rest: three equal parts of 100
        // become 33, 33 and 34. It is held at 0 when the earlier parts already exceed the total.
        out[i] = i + 1 < parts.size() ? int(sizes[i]) : std::max(0, total - given);
        given += out[i];
    }
    return out;
}

}  // namespace

void LayoutFrameset(const Tree& tree, NodeId frameset, Box area,
                    const std::function<void(NodeId, Box)>& place) {
    struct Pending {
        NodeId frameset;
        Box area;
    };
    std::vector<Pending> work{{frameset, area}};
    while (!work.empty()) {
        // A copy, because pop_back destroys the element and a later push_back may move the others.
        const auto [set, box] = work.back();
        work.pop_back();
        place(set, box);
        const auto rows = Resolve(ParseParts(tree.attribute(set, u"rows")), box.height());
        const auto cols = Resolve(ParseParts(tree.attribute(set, u"cols")), box.width());
        std::size_t cell = 0;
        for (NodeId child : tree.children(set)) {
            const Node& n = tree.node(child);
            // Skipped before the count, so other children use up no cell.
            if (n.kind != NodeKind::Element || (n.tag != u"FRAME" && n.tag != u"FRAMESET"))
                continue;
            Box at{box.left, box.top, box.left, box.top};
            if (cell < rows.size() * cols.size()) {
                // With 3 columns, cell 4 is in row 1, column 1, both counted from 0.
                const std::size_t row = cell / cols.size(), col = cell % cols.size();
                at.top = box.top;
                for (std::size_t r = 0; r < row; ++r)
                    at.top += rows[r];
                at.left = box.left;
                for (std::size_t c = 0; c < col; ++c)
                    at.left += cols[c];
                at.right = at.left + cols[col];
                at.bottom = at.top + rows[row];
            }
            ++cell;
            // A nested set is not placed here but when it is taken from the list, so it is
            // reported once.
            if (n.tag == u"FRAMESET")
                work.push_back({child, at});
            else
                place(child, at);
        }
    }
}

}  // namespace vl::html::detail
