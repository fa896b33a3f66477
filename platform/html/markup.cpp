#include "platform/html/markup.h"

#include <algorithm>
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

void AppendEscaped(std::u16string_view text, bool attribute, std::u16string& out) {
    for (char16_t c : text) {
        switch (c) {
            case u'&':
                out += u"&amp;";
                break;
            case u'\u00A0':
                out += u"&nbsp;";
                break;
            case u'<':
                out += attribute ? u"<" : u"&lt;";
                break;
            case u'>':
                out += attribute ? u">" : u"&gt;";
                break;
            case u'"':
                out += attribute ? u"&quot;" : u"\"";
                break;
            default:
                out.push_back(c);
        }
    }
}

void AppendStartTag(const Node& e, std::u16string& out) {
    out += u'<';
    out += e.tag;
    for (const auto& a : e.attributes) {
        out += u' ';
        out += a.name;
        out += u"=\"";
        AppendEscaped(a.value, true, out);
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
                AppendEscaped(n.text, false, out);
            return false;
        }
        AppendStartTag(n, out);
        return !IsVoid(n);
    };
    if (withSelf && !open(top)) return;
    if (tree.node(top).kind != NodeKind::Element) return;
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
            AppendEscaped(text, false, out);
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
    for (auto it = cutAtStart.rbegin(); it != cutAtStart.rend(); ++it)
        AppendStartTag(tree.node(*it), out);
    std::uint32_t t = from.tag, c = from.cell;
    while (t < to.tag || c < to.cell) {
        if (c < to.cell && (t >= to.tag || s.cells[c].tagPos <= t)) {
            AppendCell(s, c++, out);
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
