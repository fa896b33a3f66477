#include "platform/html/layout.h"

#include <fribidi.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/base/text.h"
#include "platform/html/css_declarations.h"
#include "platform/html/frameset_layout.h"
#include "platform/html/object_size.h"

namespace vl::html::detail {
namespace {

// Blocks that keep space between themselves and what comes before and after them.
bool IsParagraphLike(std::u16string_view tag) {
    return TagIsOneOf(
        tag, {u"P",       u"H1",  u"H2",        u"H3",    u"H4",       u"H5",         u"H6",
              u"UL",      u"OL",  u"DL",        u"DIR",   u"MENU",     u"BLOCKQUOTE", u"PRE",
              u"LISTING", u"XMP", u"PLAINTEXT", u"TABLE", u"FIELDSET", u"FIGURE",     u"HR"});
}

bool IsFramesetPage(const Tree& tree) {
    return tree.body() != kNoNode && tree.node(tree.body()).tag == u"FRAMESET";
}

bool IsBlank(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

std::u16string_view TrimBlanks(std::u16string_view value) {
    while (!value.empty() && IsBlank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && IsBlank(value.back()))
        value.remove_suffix(1);
    return value;
}

// The direction an inline style gives ("" when it gives none that holds): its `direction`
// declarations read as CSS reads them (ReadCssDeclarations), the last valid one winning, an
// important one over any that is not.
std::u16string StyleDirection(std::u16string_view style) {
    std::u16string found;
    bool foundImportant = false;
    for (const detail::CssDeclaration& d : detail::ReadCssDeclarations(style)) {
        if (d.name != u"direction" || d.values.size() != 1) continue;
        const detail::CssValue& value = d.values.front();
        if (value.kind != detail::CssValue::Kind::Ident) continue;
        const bool rtl = detail::IsCssKeyword(value.text, u"rtl");
        if (!rtl && !detail::IsCssKeyword(value.text, u"ltr")) continue;
        if (foundImportant && !d.important) continue;
        found = rtl ? u"rtl" : u"ltr";
        foundImportant = d.important;
    }
    return found;
}

// A shaping unit (Layout::shapingUnit) longer than this many cells ends before the next cell
// that starts a cluster, and one twice as long ends anyway: the shaper gets pieces of bounded
// size, and a point in a long run without blanks finds its unit's start in a bounded scan.
constexpr std::uint32_t kMaxShapingUnit = 256;

// Whether the bidirectional algorithm may set a character apart from a left-to-right line's
// order: a right-to-left letter, an Arabic digit, a control of embedding or isolation.
bool MayReorder(char32_t c) {
    if (c < 0x0590) return false;
    const FriBidiCharType type = fribidi_get_bidi_type(FriBidiChar(c));
    return FRIBIDI_IS_RTL(type) || FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type) ||
           type == FRIBIDI_TYPE_AN;
}

// A cell's character as the layout measures and shapes it: an object as U+FFFC, a tab as a
// blank (the layout gives it its own width).
char32_t ShapedCharacter(const CellList::Read& cell) {
    if (cell.kind == CellKind::Object) return U'\uFFFC';
    return cell.ch == U'\t' ? U' ' : cell.ch;
}

}  // namespace

// Places every cell of the stream on its line.
class Layout::Builder {
public:
    explicit Builder(Layout& layout)
        : l_(layout),
          tree_(layout.tree_),
          s_(layout.tree_.stream()),
          left_(kMargin),
          right_(std::max(kMargin + 1, layout.width_ - kMargin)) {}

    void Flow() {
        MarkPreformatted();
        MarkRightToLeft();
        Shape();
        const std::uint32_t n = s_.size();
        y_ = kMargin;
        x_ = left_;
        for (std::uint32_t c = 0; c < n; ++c) {
            const Cell& cell = s_.cells[c];
            if (s_.isBreak(c)) {
                Place(c, 0, 0);
                EndLine(c + 1, false);
                if (c + 1 < n && GapAfter(c)) y_ += l_.textHeight_ / 2;
                continue;
            }
            int w = 0, h = 0;
            const bool pre = pre_[cell.node];
            if (cell.kind == CellKind::Object) {
                const Size size = ObjectSize(tree_, cell.node, *l_.metrics_);
                w = size.width;
                h = size.height;
                if (c > lineBegin_) lastBreak_ = c;
            } else if (pre && cell.ch == U'\t') {
                const int tab = 8 * l_.metrics_->advance(U' ');
                w = tab > 0 ? tab - (x_ - left_) % tab : 0;
            } else {
                w = l_.w_[c];  // as Shape measured it
            }
            if (!pre && cell.kind != CellKind::Blank) Wrap(c, w);
            Place(c, w, h);
            if (cell.kind == CellKind::Blank || cell.kind == CellKind::Object) lastBreak_ = c + 1;
        }
        if (lineBegin_ < n) EndLine(n, false);
        l_.contentBottom_ = y_;
    }

    void Frameset() {
        std::unordered_map<NodeId, Box> frames;
        LayoutFrameset(tree_, tree_.body(), {0, 0, l_.width_, l_.height_}, [&](NodeId id, Box box) {
            if (tree_.node(id).tag == u"FRAMESET")
                l_.framesets_.emplace_back(id, box);
            else
                frames[id] = box;
        });
        for (std::uint32_t c = 0; c < s_.size(); ++c) {
            const auto it = frames.find(s_.cells[c].node);
            const Box box = it != frames.end() ? it->second : Box{};
            l_.x_[c] = box.left;
            l_.w_[c] = box.width();
            if (box.height() > 0) l_.heights_.emplace_back(c, box.height());
            l_.lines_.push_back({box.top, box.height(), c, c + 1, box.right, false});
        }
        l_.contentBottom_ = l_.height_;
        l_.contentRight_ = l_.width_;
    }

private:
    // Elements inside PRE (and its kin) keep their blanks and do not wrap.
    void MarkPreformatted() {
        pre_.assign(tree_.nodeCount(), false);
        for (NodeId e : tree_.elements()) {
            const Node& n = tree_.node(e);
            pre_[e] = n.flow == Flow::Preformatted || (n.parent != kNoNode && pre_[n.parent]);
        }
    }

    // Elements whose lines read right to left: those in a block whose direction is right to
    // left. An element's direction is its style's `direction`, else its dir attribute ("auto":
    // that of the first letter of its text with a direction, left to right when none has),
    // else its parent's. A block's direction holds for the inline elements in it, whatever
    // their own.
    void MarkRightToLeft() {
        std::vector<bool> rightToLeft(tree_.nodeCount(), false);
        rtl_.assign(tree_.nodeCount(), false);
        for (NodeId e : tree_.elements()) {
            const Node& n = tree_.node(e);
            const bool inherited = n.parent != kNoNode && rightToLeft[n.parent];
            std::u16string dir;
            if (const std::u16string* style = tree_.attribute(e, u"style"))
                dir = StyleDirection(*style);
            if (!text::EqualsNoCase(dir, u"rtl") && !text::EqualsNoCase(dir, u"ltr"))
                dir = DirectionOf(e);
            rightToLeft[e] = text::EqualsNoCase(dir, u"rtl")    ? true
                             : text::EqualsNoCase(dir, u"ltr")  ? false
                             : text::EqualsNoCase(dir, u"auto") ? FirstStrongIsRightToLeft(n)
                                                                : inherited;
            const bool block = n.flow == Flow::Block || n.flow == Flow::Preformatted;
            rtl_[e] = block ? rightToLeft[e] : n.parent != kNoNode && rtl_[n.parent];
        }
    }

    // Whether the first character of the element's text that has a direction reads right to
    // left.
    bool FirstStrongIsRightToLeft(const Node& n) const {
        for (std::uint32_t c = n.cellBegin; c < n.cellEnd; ++c) {
            const Cell& cell = s_.cells[c];
            if (cell.kind != CellKind::Char) continue;
            const FriBidiCharType type = fribidi_get_bidi_type(FriBidiChar(cell.ch));
            if (FRIBIDI_IS_STRONG(type)) return FRIBIDI_IS_RTL(type);
        }
        return false;
    }

    // The element's dir attribute, blanks around it left out ("" when it has none).
    std::u16string_view DirectionOf(NodeId e) const {
        const std::u16string* dir = tree_.attribute(e, u"dir");
        return dir ? TrimBlanks(*dir) : std::u16string_view();
    }

    // Whether the line or paragraph that starts at cell `first` reads right to left.
    bool ReadsRightToLeft(std::uint32_t first, std::uint32_t end) const {
        while (first < end && s_.cells[first].kind == CellKind::BlockBreak)
            ++first;
        return first < end && rtl_[s_.cells[first].node];
    }

    // Measures every character (into the layout's widths, which Flow then places) and gives
    // each its bidi level, a paragraph at a time.
    void Shape() {
        const std::uint32_t n = s_.size();
        std::uint32_t begin = 0;
        while (begin < n) {
            std::uint32_t end = begin;
            while (end < n && !s_.isBreak(end))
                ++end;
            ShapeParagraph(begin, end);
            begin = end + 1;
        }
    }

    // A paragraph's characters' widths and bidi levels. One that reads left to right and whose
    // every character shapes alone and keeps its place (English, CJK) takes each character's own
    // advance. Any other gets its levels from the bidirectional algorithm and is measured a
    // shaping unit at a time: a word of one level as the font shapes it, a blank on its own.
    void ShapeParagraph(std::uint32_t begin, std::uint32_t end) {
        if (begin == end) return;
        const bool rightToLeft = ReadsRightToLeft(begin, end);
        const FontMetrics& metrics = *l_.metrics_;
        text_.clear();
        apart_.clear();
        bool plain = !rightToLeft;
        for (std::uint32_t c = begin; c < end; ++c) {
            const CellList::Read cell = s_.cells.read(c);
            const char32_t ch = ShapedCharacter(cell);
            const bool object = cell.kind == CellKind::Object;
            plain = plain && (object || (metrics.shapesAlone(ch) && !MayReorder(ch)));
            text_.push_back(ch);
            apart_.push_back(object || cell.kind == CellKind::Blank);
        }
        if (plain) {
            // Every character a cluster of its own: a unit ends at a blank or object, or when it
            // is long.
            std::uint32_t start = begin;
            for (std::uint32_t c = begin; c < end; ++c) {
                const std::uint32_t i = c - begin;
                const bool starts =
                    i == 0 || apart_[i] || apart_[i - 1] || c - start >= kMaxShapingUnit;
                l_.unitStart_[c] = starts;
                if (starts) start = c;
                const bool object = apart_[i] && text_[i] == U'\uFFFC';
                l_.w_[c] = object ? 0 : metrics.advance(text_[i]);
            }
            return;
        }
        const auto length = FriBidiStrIndex(text_.size());
        types_.resize(text_.size());
        brackets_.resize(text_.size());
        levels_.resize(text_.size());
        auto& brackets = brackets_;
        auto& levels = levels_;
        const auto* chars = reinterpret_cast<const FriBidiChar*>(text_.data());
        fribidi_get_bidi_types(chars, length, types_.data());
        fribidi_get_bracket_types(chars, length, types_.data(), brackets.data());
        FriBidiParType base = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
        if (!fribidi_get_par_embedding_levels_ex(types_.data(), brackets.data(), length, &base,
                                                 levels.data()))
            std::fill(levels.begin(), levels.end(), rightToLeft ? 1 : 0);
        if (l_.level_.empty()) l_.level_.assign(s_.size(), 0);
        for (std::uint32_t c = begin; c < end; ++c)
            l_.level_[c] = std::uint8_t(levels[c - begin]);
        MarkShapingUnits(begin, end);
        for (std::uint32_t unit = begin; unit < end;) {
            std::uint32_t unitEnd = unit + 1;
            while (unitEnd < end && !l_.unitStart_[unitEnd])
                ++unitEnd;
            const char32_t first = text_[unit - begin];
            if (apart_[unit - begin]) {
                l_.w_[unit] = first == U'\uFFFC' ? 0 : metrics.advance(first);
            } else {
                const std::span<int> widths(l_.w_.data() + unit, unitEnd - unit);
                std::fill(widths.begin(), widths.end(), 0);
                metrics.advances(std::u32string_view(text_.data() + (unit - begin), unitEnd - unit),
                                 l_.level_[unit] % 2 != 0, widths);
                for (int& w : widths)
                    w = std::max(0, w);
            }
            unit = unitEnd;
        }
    }

    // Where the paragraph's shaping units start: at its first cell, at each blank and object and
    // after it, where the bidi level changes, and in a long run without blanks after
    // kMaxShapingUnit cells, before the next cell that starts a cluster (not a mark, nor what a
    // joiner joins), after twice as many in any case. Reads the paragraph's text_, apart_ and
    // types_.
    void MarkShapingUnits(std::uint32_t begin, std::uint32_t end) {
        std::uint32_t start = begin;
        for (std::uint32_t c = begin; c < end; ++c) {
            const std::uint32_t i = c - begin, length = c - start;
            const bool clusterStart = types_[i] != FRIBIDI_TYPE_NSM &&
                                      types_[i] != FRIBIDI_TYPE_BN &&
                                      (i == 0 || text_[i - 1] != U'\u200D');
            const bool starts =
                i == 0 || apart_[i] || apart_[i - 1] || l_.level_[c] != l_.level_[c - 1] ||
                (length >= kMaxShapingUnit && clusterStart) || length >= 2 * kMaxShapingUnit;
            l_.unitStart_[c] = starts;
            if (starts) start = c;
        }
    }

    // The cells of a line in the order they are seen, from the left: the bidirectional
    // algorithm's reordering of its levels (with the line's end blanks at the paragraph's
    // level). Placed from the left margin; the line's break stands after its text.
    void Reorder(Line& line) {
        std::uint32_t end = line.end;
        if (end > line.begin && s_.isBreak(end - 1)) --end;
        bool mixed = line.rightToLeft;
        for (std::uint32_t k = line.begin; k < end && !mixed; ++k)
            mixed = l_.level(k) % 2 != 0;
        if (!mixed || end == line.begin) return;
        if (l_.level_.empty()) l_.level_.assign(s_.size(), 0);
        const auto length = FriBidiStrIndex(end - line.begin);
        auto& levels = levels_;
        levels.assign(l_.level_.begin() + line.begin, l_.level_.begin() + end);
        auto& order = order_;
        order.resize(levels.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = FriBidiStrIndex(i);
        text_.clear();
        for (std::uint32_t k = line.begin; k < end; ++k)
            text_.push_back(ShapedCharacter(s_.cells.read(k)));
        types_.resize(text_.size());
        fribidi_get_bidi_types(reinterpret_cast<const FriBidiChar*>(text_.data()), length,
                               types_.data());
        const FriBidiParType base = line.rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
        if (!fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT & ~FRIBIDI_FLAG_REORDER_NSM, types_.data(),
                                  length, 0, base, levels.data(), nullptr, order.data()))
            return;
        int x = left_;
        for (const FriBidiStrIndex i : order) {
            const std::uint32_t k = line.begin + std::uint32_t(i);
            l_.x_[k] = x;
            x += l_.w_[k];
            l_.level_[k] = std::uint8_t(levels[std::size_t(i)]);
        }
        // The break after the text: where a caret after the line's last character stands.
        if (end < line.end) l_.x_[end] = line.rightToLeft ? left_ : x;
        line.reordered = true;
    }

    // A line of a right-to-left block moves right, to end at the right margin.
    void AlignRight(Line& line) {
        if (!line.rightToLeft) return;
        const int shift = right_ - line.right;
        if (shift <= 0) return;
        for (std::uint32_t k = line.begin; k < line.end; ++k)
            l_.x_[k] += shift;
        line.right += shift;
    }

    // Makes room for a cell `w` wide: the run since the last break opportunity moves to a new
    // line, or, when the line has none, the line ends before this cell.
    void Wrap(std::uint32_t c, int w) {
        while (c > lineBegin_ && x_ + w > right_) {
            if (lastBreak_ > lineBegin_) {
                const std::uint32_t from = lastBreak_;
                EndLine(from, true);
                for (std::uint32_t k = from; k < c; ++k)
                    Place(k, l_.w_[k], l_.heightOf(k));
            } else {
                EndLine(c, true);
            }
        }
    }

    // Places cell c at the end of the line being built; an object's height is kept the first
    // time it is placed (a wrap places a line's last cells again on the next).
    void Place(std::uint32_t c, int w, int h) {
        l_.x_[c] = x_;
        l_.w_[c] = w;
        if (h > 0 && (l_.heights_.empty() || l_.heights_.back().first < c))
            l_.heights_.emplace_back(c, h);
        x_ += w;
    }

    void EndLine(std::uint32_t end, bool wrapped) {
        if (wrapped && end > lineBegin_ && s_.cells[end - 1].kind == CellKind::Blank)
            l_.w_[end - 1] = 0;  // the blank where the line wraps
        Line line{y_, l_.textHeight_, lineBegin_, end, left_, wrapped};
        line.rightToLeft = ReadsRightToLeft(lineBegin_, end);
        Reorder(line);
        for (std::uint32_t k = lineBegin_; k < end; ++k)
            line.right = std::max(line.right, l_.x_[k] + l_.w_[k]);
        for (auto it = l_.heightFrom(lineBegin_); it != l_.heights_.end() && it->first < end; ++it)
            line.height = std::max(line.height, it->second);
        AlignRight(line);
        l_.lines_.push_back(line);
        l_.contentRight_ = std::max(l_.contentRight_, line.right);
        y_ += line.height;
        x_ = left_;
        lineBegin_ = lastBreak_ = end;
    }

    // Whether a paragraph-like block starts or ends at the break in cell c.
    bool GapAfter(std::uint32_t c) const {
        const auto tagEnd = [&](std::uint32_t k) {
            const auto kind = s_.cells[k].kind;
            const bool ownTag = kind == CellKind::Object || kind == CellKind::LineBreak;
            return s_.cells[k].tagPos + (ownTag ? 1u : 0u);
        };
        const bool blockBreak = s_.cells[c].kind == CellKind::BlockBreak;
        const std::uint32_t from = blockBreak && c > 0 ? tagEnd(c - 1) : tagEnd(c);
        for (std::uint32_t t = from; t < s_.cells[c + 1].tagPos; ++t) {
            const Tag& tag = s_.tags[t];
            if (tag.kind != TagKind::Whole && IsParagraphLike(tree_.node(tag.node).tag))
                return true;
        }
        return false;
    }

    Layout& l_;
    const Tree& tree_;
    const TextStream& s_;
    const int left_, right_;
    std::vector<bool> pre_;
    std::vector<bool> rtl_;  // per element: its lines read right to left
    // Of the paragraph or line at hand: its characters as they are shaped, whether each stands
    // apart (a blank or an object), its bidi types. In the page's memory, as the layout's own
    // arrays: a paragraph may be most of a page.
    PageArray<char32_t> text_;
    PageArray<std::uint8_t> apart_;
    PageArray<FriBidiCharType> types_;
    PageArray<FriBidiBracketType> brackets_;
    PageArray<FriBidiLevel> levels_;
    PageArray<FriBidiStrIndex> order_;
    int x_ = 0, y_ = 0;
    std::uint32_t lineBegin_ = 0;
    std::uint32_t lastBreak_ = 0;  // the last place on the line where it may wrap
};

Layout::Layout(const Tree& tree, int width, int height, std::shared_ptr<const FontMetrics> metrics)
    : tree_(tree),
      width_(std::max(0, width)),
      height_(std::max(0, height)),
      metrics_(std::move(metrics)),
      textHeight_(std::max(1, metrics_->lineHeight())) {
    const std::uint32_t n = tree.stream().size();
    x_.assign(n, 0);
    w_.assign(n, 0);
    unitStart_.assign(n, true);
    frameset_ = IsFramesetPage(tree);
    Builder builder(*this);
    if (frameset_)
        builder.Frameset();
    else
        builder.Flow();
}

int Layout::pageWidth() const {
    return std::max(width_, frameset_ ? 0 : contentRight_ + kMargin);
}

int Layout::pageHeight() const {
    return std::max(height_, frameset_ ? 0 : contentBottom_ + kMargin);
}

std::pair<std::uint32_t, std::uint32_t> Layout::shapingUnit(std::uint32_t cell) const {
    std::uint32_t first = cell, end = cell + 1;
    while (first > 0 && !unitStart_[first])
        --first;
    while (end < unitStart_.size() && !unitStart_[end])
        ++end;
    return {first, end};
}

std::uint32_t Layout::lineOf(std::uint32_t cell) const {
    const auto after =
        std::upper_bound(lines_.begin(), lines_.end(), cell,
                         [](std::uint32_t c, const Line& line) { return c < line.begin; });
    return std::uint32_t(after - lines_.begin() - 1);
}

std::vector<std::pair<std::uint32_t, int>>::const_iterator Layout::heightFrom(
    std::uint32_t cell) const {
    return std::lower_bound(
        heights_.begin(), heights_.end(), cell,
        [](const std::pair<std::uint32_t, int>& h, std::uint32_t c) { return h.first < c; });
}

int Layout::heightOf(std::uint32_t cell) const {
    const auto it = heightFrom(cell);
    return it != heights_.end() && it->first == cell ? it->second : 0;
}

Box Layout::cellBox(std::uint32_t cell) const {
    const Line& line = lines_[lineOf(cell)];
    const int bottom = line.top + line.height;
    const bool object = tree_.stream().cells[cell].kind == CellKind::Object;
    const int top = object ? bottom - heightOf(cell) : textTop(line);
    return {x_[cell], top, x_[cell] + w_[cell], bottom};
}

std::vector<Box> Layout::fragments(std::uint32_t begin, std::uint32_t end) const {
    std::vector<Box> out;
    if (begin >= end) return out;
    for (std::uint32_t li = lineOf(begin), last = lineOf(end - 1); li <= last; ++li) {
        const Line& line = lines_[li];
        const std::uint32_t a = std::max(begin, line.begin), b = std::min(end, line.end);
        Box box{x_[a], textTop(line), x_[b - 1] + w_[b - 1], line.top + line.height};
        if (line.reordered) {
            // Around the cells that take room (a blank where the line wraps stands, without
            // width, at the paragraph's end of the line).
            bool wide = false;
            for (std::uint32_t k = a; k < b; ++k) {
                if (w_[k] == 0) continue;
                box.left = wide ? std::min(box.left, x_[k]) : x_[k];
                box.right = wide ? std::max(box.right, x_[k] + w_[k]) : x_[k] + w_[k];
                wide = true;
            }
        }
        if (line.height > textHeight_) {  // a taller object stands on this line
            for (std::uint32_t k = a; k < b; ++k)
                box = box.united(cellBox(k));
        }
        out.push_back(box);
    }
    return out;
}

Box Layout::caret(std::uint32_t p) const {
    const auto& s = tree_.stream();
    if (p < s.size()) {
        const Line& line = lines_[lineOf(p)];
        const int x = level(p) % 2 != 0 ? x_[p] + w_[p] : x_[p];
        return {x, textTop(line), x, line.top + line.height};
    }
    if (lines_.empty()) return {kMargin, kMargin, kMargin, kMargin + textHeight_};
    const Line& last = lines_.back();
    const int bottom = last.top + last.height;
    if (s.isBreak(p - 1)) return {kMargin, bottom, kMargin, bottom + textHeight_};
    const int x = x_[p - 1] + w_[p - 1];
    return {x, textTop(last), x, bottom};
}

Box Layout::blockBox(const Node& e) const {
    const std::uint32_t first = lineOf(e.cellBegin), last = lineOf(e.cellEnd - 1);
    int right = std::max(kMargin + 1, width_ - kMargin);
    for (std::uint32_t li = first; li <= last; ++li)
        right = std::max(right, lines_[li].right);
    return {kMargin, lines_[first].top, right, lines_[last].top + lines_[last].height};
}

Box Layout::elementBox(NodeId element) const {
    const Node& e = tree_.node(element);
    if (element == tree_.root() || element == tree_.body()) {
        for (const auto& [id, box] : framesets_)
            if (id == element) return box;
        return {0, 0, pageWidth(), pageHeight()};
    }
    for (const auto& [id, box] : framesets_)
        if (id == element) return box;
    if (!e.rendered) return {};
    if (e.flow == Flow::Object || e.flow == Flow::LineBreak) return cellBox(e.cellBegin);
    const bool block = e.flow == Flow::Block || e.flow == Flow::Preformatted;
    if (e.cellBegin == e.cellEnd) {
        const Box at = caret(e.cellBegin);
        if (!block) return {at.left, at.top, at.left, at.top};
        return {kMargin, at.top, std::max(kMargin + 1, width_ - kMargin), at.top};
    }
    if (block) return blockBox(e);
    const auto parts = fragments(e.cellBegin, e.cellEnd);
    Box box = parts.front();
    for (const Box& part : parts)
        box = box.united(part);
    return box;
}

std::optional<std::uint32_t> Layout::lineAt(double y) const {
    const auto it = std::upper_bound(lines_.begin(), lines_.end(), y,
                                     [](double v, const Line& line) { return v < line.top; });
    if (it == lines_.begin()) return std::nullopt;
    const Line& line = *(it - 1);
    if (y >= line.top + line.height) return std::nullopt;
    return std::uint32_t(it - 1 - lines_.begin());
}

std::optional<std::uint32_t> Layout::cellFrom(const Line& line, double x) const {
    if (line.reordered) {
        std::optional<std::uint32_t> found;
        for (std::uint32_t k = line.begin; k < line.end; ++k) {
            if (x_[k] > x) continue;
            const bool holds = x < x_[k] + w_[k];
            if (!found || x_[k] > x_[*found] ||
                (x_[k] == x_[*found] && (holds || x >= x_[*found] + w_[*found])))
                found = k;
        }
        return found;
    }
    const auto first = x_.begin() + line.begin, end = x_.begin() + line.end;
    const auto it = std::upper_bound(first, end, x, [](double v, int left) { return v < left; });
    if (it == first) return std::nullopt;
    return std::uint32_t(it - x_.begin() - 1);
}

std::optional<std::uint32_t> Layout::frameAt(double x, double y) const {
    for (std::uint32_t c = 0; c < tree_.stream().size(); ++c)
        if (cellBox(c).contains(x, y)) return c;
    return std::nullopt;
}

std::optional<std::uint32_t> Layout::caretAt(double x, double y) const {
    if (x < 0 || y < 0 || x >= pageWidth() || y >= pageHeight()) return std::nullopt;
    if (frameset_) return frameAt(x, y);
    const auto li = lineAt(y);
    if (!li) return std::nullopt;
    const Line& line = lines_[*li];
    const auto c = cellFrom(line, x);
    if (c && x < x_[*c] + w_[*c]) return c;
    // Beyond the text: before the line's first cell on the side its reading starts from.
    const bool beforeText = !c;
    if (beforeText != line.rightToLeft) return line.begin;
    const std::uint32_t last = line.end - 1;
    const auto& s = tree_.stream();
    if (s.isBreak(last) || (line.wrapped && s.cells[last].kind == CellKind::Blank)) return last;
    return line.end;
}

std::optional<std::uint32_t> Layout::cellAt(double x, double y) const {
    if (frameset_) return frameAt(x, y);
    const auto li = lineAt(y);
    if (!li) return std::nullopt;
    const auto c = cellFrom(lines_[*li], x);
    if (!c || !cellBox(*c).contains(x, y)) return std::nullopt;
    return c;
}

std::optional<NodeId> Layout::elementAt(double x, double y) const {
    if (x < 0 || y < 0 || x >= pageWidth() || y >= pageHeight()) return std::nullopt;
    const auto& s = tree_.stream();
    if (const auto c = cellAt(x, y)) return s.cells[*c].node;
    const NodeId page = tree_.body() != kNoNode ? tree_.body() : tree_.root();
    if (frameset_) {
        NodeId deepest = page;
        for (const auto& [id, box] : framesets_)
            if (box.contains(x, y) && tree_.contains(deepest, id)) deepest = id;
        return deepest;
    }
    // The deepest block around the point: one of the blocks around the line at or above it.
    const auto above = std::upper_bound(lines_.begin(), lines_.end(), y,
                                        [](double v, const Line& line) { return v < line.top; });
    if (above == lines_.begin()) return page;
    const Cell& cell = s.cells[(above - 1)->begin];
    NodeId id = cell.kind == CellKind::Object || cell.kind == CellKind::LineBreak
                    ? tree_.parentOf(cell.node)
                    : cell.node;
    for (; id != kNoNode && id != page; id = tree_.parentOf(id)) {
        const Node& e = tree_.node(id);
        const bool block = e.flow == Flow::Block || e.flow == Flow::Preformatted;
        if (block && e.rendered && e.cellBegin < e.cellEnd && blockBox(e).contains(x, y)) return id;
    }
    return page;
}

}  // namespace vl::html::detail
