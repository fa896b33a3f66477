#include "platform/html/markup.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace vl::html::detail {
namespace {

bool IsVoid(const Node& e) {
    return TagIsOneOf(e.tag, {u"AREA", u"BASE", u"BASEFONT", u"BGSOUND", u"BR", u"COL", u"EMBED",
                              u"FRAME", u"HR", u"IMG", u"INPUT", u"KEYGEN", u"LINK", u"META",
                              u"PARAM", u"SOURCE", u"TRACK", u"WBR"});
}

// Elements whose text is written as it is, without escapes.
bool HoldsRawText(const Node& e) {
    return TagIsOneOf(e.tag, {u"SCRIPT", u"STYLE", u"XMP", u"IFRAME", u"NOEMBED", u"NOFRAMES",
                              u"PLAINTEXT", u"NOSCRIPT"});
}

// Which characters below 64 are written otherwise than as they are: in text, within an
// attribute's quotes, and among the cells' units (where "\n" is a break inside preformatted text
// and 0 a cell read whole). Above them only the no-break space is, everywhere.
using Escaped = std::uint64_t;
constexpr Escaped kInText = 1ull << '&' | 1ull << '<' | 1ull << '>';
constexpr Escaped kInAttributes = 1ull << '&' | 1ull << '"';
constexpr Escaped kInCellUnits = kInText | 1ull << '\n' | 1ull << 0;

// Whether a character is escaped in `where`: nearly every character of a page is not, which this
// tells without a comparison for each escape.
bool IsEscaped(char16_t c, Escaped where) {
    return c < 64 ? (where >> c) & 1 : c == u'\u00A0';
}

// The markup of a character escaped in `where`, or an empty view for one written as it is.
std::u16string_view Markup(char16_t c, Escaped where) {
    if (!IsEscaped(c, where)) return {};
    switch (c) {
        case u'&':
            return u"&amp;";
        case u'\u00A0':
            return u"&nbsp;";
        case u'<':
            return u"&lt;";
        case u'>':
            return u"&gt;";
        case u'"':
            return u"&quot;";
        default:
            return {};
    }
}

// The text with the characters escaped in `where` written as their markup: the stretches between
// them are copied whole.
void AppendEscaped(std::u16string_view text, Escaped where, std::u16string& out) {
    std::size_t copied = 0;  // the characters before this one are written
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::u16string_view markup = Markup(text[i], where);
        if (markup.empty()) continue;
        out.append(text.substr(copied, i - copied));
        out.append(markup);
        copied = i + 1;
    }
    out.append(text.substr(copied));
}

void AppendStartTag(const Node& e, std::u16string& out) {
    out += u'<';
    out += e.tag;
    for (const auto& a : e.attributes) {
        out += u' ';
        out += a.name;
        out += u"=\"";
        AppendEscaped(a.value, kInAttributes, out);
        out += u'"';
    }
    out += u'>';
}

void AppendEndTag(const Node& e, std::u16string& out) {
    out += u"</";
    out += e.tag;
    out += u'>';
}

// Writes a node and what is below it, or (withSelf false) only what is below it.
void AppendTree(const Tree& tree, NodeId top, bool withSelf, std::u16string& out) {
    const auto open = [&](NodeId id) {  // true when its children follow
        const Node& n = tree.node(id);
        if (n.kind == NodeKind::Comment) {
            out += u"<!--";
            out += n.text;
            out += u"-->";
            return false;
        }
        if (n.kind == NodeKind::Text) {
            if (n.parent != kNoNode && HoldsRawText(tree.node(n.parent)))
                out += n.text;
            else
                AppendEscaped(n.text, kInText, out);
            return false;
        }
        AppendStartTag(n, out);
        return !IsVoid(n);
    };
    if (withSelf && !open(top)) return;
    if (tree.node(top).kind != NodeKind::Element) return;
    if (tree.node(top).firstChild == kNoNode) {  // most elements written whole: no stack
        if (withSelf) AppendEndTag(tree.node(top), out);
        return;
    }
    struct Frame {
        NodeId id;
        NodeId next;  // the child to write next
    };
    std::vector<Frame> stack{{top, tree.node(top).firstChild}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next != kNoNode) {
            const NodeId child = f.next;
            f.next = tree.node(child).nextSibling;
            if (open(child)) stack.push_back({child, tree.node(child).firstChild});
        } else {
            if (f.id != top || withSelf) AppendEndTag(tree.node(f.id), out);
            stack.pop_back();
        }
    }
}

void AppendCell(const TextStream& s, std::uint32_t c, std::u16string& out) {
    const Cell& cell = s.cells[c];
    switch (cell.kind) {
        case CellKind::Char: {
            std::u16string text;
            s.appendText(c, text);
            AppendEscaped(text, kInText, out);
            break;
        }
        case CellKind::Blank:
            if (cell.ch == U'\u00A0')
                out += u"&nbsp;";
            else
                out.push_back(char16_t(cell.ch));
            break;
        case CellKind::PreBreak:
            out += u"\r\n";
            break;
        default:  // block breaks have no markup; objects and BR are written by their tags
            break;
    }
}

// The cells [begin, end), which share their element and tag position, as AppendCell writes them
// one by one: the stretches of characters and blanks that need no escape are copied whole, and
// only a cell whose unit does not say what it is is read whole. A page's text is nearly all such
// stretches, and its markup is megabytes.
void AppendCells(const TextStream& s, std::uint32_t begin, std::uint32_t end, std::u16string& out) {
    const std::u16string_view units = s.cells.units(begin, end);
    std::size_t copied = 0;  // the cells before this one are written
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (!IsEscaped(unit, kInCellUnits)) continue;
        out.append(units.substr(copied, i - copied));
        if (unit == 0)
            AppendCell(s, begin + std::uint32_t(i), out);
        else if (unit == u'\n')  // a break inside preformatted text
            out += u"\r\n";
        else
            out.append(Markup(unit, kInText));
        copied = i + 1;
    }
    out.append(units.substr(copied));
}

}  // namespace

std::u16string StartTag(const Tree& tree, NodeId element) {
    std::u16string out;
    AppendStartTag(tree.node(element), out);
    return out;
}

std::u16string OuterHtml(const Tree& tree, NodeId node) {
    std::u16string out;
    AppendTree(tree, node, true, out);
    return out;
}

std::u16string InnerHtml(const Tree& tree, NodeId element) {
    std::u16string out;
    AppendTree(tree, element, false, out);
    return out;
}

std::u16string RangeHtml(const Tree& tree, std::uint32_t begin, std::uint32_t end) {
    if (begin >= end) return u"";
    const TextStream& s = tree.stream();
    const Gap from = s.beginOf(begin), to = s.endOf(end - 1);

    // Elements cut by the range: end tags without their start tags, start tags without ends.
    std::vector<NodeId> open, cutAtStart;
    for (std::uint32_t t = from.tag; t < to.tag; ++t) {
        const Tag& tag = s.tags[t];
        if (tag.kind == TagKind::Open) {
            open.push_back(tag.node);
        } else if (tag.kind == TagKind::Close) {
            if (open.empty())
                cutAtStart.push_back(tag.node);
            else
                open.pop_back();
        }
    }

    std::u16string out;
    // Room for its text and eight characters a tag, about what pages take: a long range's markup
    // is megabytes, each doubling of which would be copied and faulted in again.
    out.reserve(std::size_t(to.cell - from.cell) + 8 * std::size_t(to.tag - from.tag));
    for (auto it = cutAtStart.rbegin(); it != cutAtStart.rend(); ++it)
        AppendStartTag(tree.node(*it), out);
    std::uint32_t t = from.tag, c = from.cell;
    CellList::Stretch cells;  // the stretch of cells from c, once c < to.cell
    if (c < to.cell) cells = s.cells.stretchFrom(c);
    while (t < to.tag || c < to.cell) {
        // The cells that come before the next tag, as far as they share a tag position.
        if (c < to.cell && (t >= to.tag || cells.tagPos <= t)) {
            const std::uint32_t until = std::min(cells.end, to.cell);
            AppendCells(s, c, until, out);
            c = until;
            if (c < to.cell) cells = s.cells.stretchAfter(cells);
            continue;
        }
        const Tag& tag = s.tags[t++];
        if (tag.kind == TagKind::Open)
            AppendStartTag(tree.node(tag.node), out);
        else if (tag.kind == TagKind::Close)
            AppendEndTag(tree.node(tag.node), out);
        else
            AppendTree(tree, tag.node, true, out);
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        AppendEndTag(tree.node(*it), out);
    return out;
}

}  // namespace vl::html::detail
