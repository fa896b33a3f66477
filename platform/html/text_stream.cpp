#include "platform/html/text_stream.h"

namespace vl::html::detail {
namespace {

constexpr std::uint8_t kWordBit = 1;
constexpr std::uint8_t kSentenceBit = 2;
constexpr std::uint32_t kPositionsPerByte = 4;  // two bits each

// Letters and digits of any script; the punctuation and symbol blocks are not.
bool IsAlnum(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x2000 && c < 0x2070) return false;  // general punctuation
    if (c >= 0x2190 && c < 0x2C00) return false;  // arrows, mathematical and technical symbols
    if (c >= 0x3000 && c < 0x3040) return false;  // CJK punctuation
    return true;
}

bool IsApostrophe(char32_t c) {
    return c == U'\'' || c == U'\u2019';
}
bool IsHyphen(char32_t c) {
    return c == U'-' || c == U'\u2010' || c == U'\u2011';
}
bool IsTerminator(char32_t c) {
    return c == U'.' || c == U'!' || c == U'?';
}
bool IsCloser(char32_t c) {
    switch (c) {
        case U'"':
        case U'\'':
        case U')':
        case U']':
        case U'}':
        case U'\u2019':
        case U'\u201D':
        case U'\u00BB':
        case U'\u203A':
            return true;
        default:
            return false;
    }
}

void AppendCodePoint(char32_t c, std::u16string& out) {
    if (c < 0x10000) {
        out.push_back(char16_t(c));
    } else {
        c -= 0x10000;
        out.push_back(char16_t(0xD800 + (c >> 10)));
        out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    }
}

}  // namespace

char16_t CellList::Encode(const Cell& cell) {
    if (cell.kind == CellKind::PreBreak) return cell.ch == 0 ? u'\n' : 0;
    if ((cell.kind != CellKind::Char && cell.kind != CellKind::Blank) || cell.ch == 0 ||
        cell.ch > 0xFFFF)
        return 0;
    const auto unit = char16_t(cell.ch);
    return KindOf(unit) == cell.kind ? unit : 0;
}

void CellList::reserve(std::size_t cells) {
    units_.reserve(cells);
    blockRuns_.reserve((cells >> kBlockShift) + 1);
}

void CellList::push_back(const Cell& cell) {
    const std::uint32_t c = size();
    const char16_t unit = Encode(cell);
    if (runs_.empty() || unit == 0 || units_.back() == 0 || runs_.back().node != cell.node ||
        runs_.back().tagPos != cell.tagPos) {
        Run run{.first = c, .node = cell.node, .tagPos = cell.tagPos};
        if (unit == 0) run.ch = cell.ch, run.kind = cell.kind;
        runs_.push_back(run);
    }
    if ((c & ((1u << kBlockShift) - 1)) == 0) blockRuns_.push_back(std::uint32_t(runs_.size() - 1));
    units_.push_back(unit);
}

void CellList::fit() {
    FitToSize(units_);
    FitToSize(runs_);
    FitToSize(blockRuns_);
}

PageArray<std::uint32_t> CellList::firstCellAfterTags(std::uint32_t tags) const {
    PageArray<std::uint32_t> out(std::size_t(tags) + 1);
    std::size_t r = 0;
    for (std::uint32_t t = 0; t <= tags; ++t) {
        while (r < runs_.size() && runs_[r].tagPos <= t)
            ++r;
        out[t] = r < runs_.size() ? runs_[r].first : size();
    }
    return out;
}

bool TextStream::isBreak(std::uint32_t c) const {
    const auto k = cells.kind(c);
    return k == CellKind::BlockBreak || k == CellKind::LineBreak || k == CellKind::PreBreak;
}

// Word units: a run of characters with the blanks after it; a break or an object is a unit of
// its own (with the blanks after it). Inside a run, an apostrophe between letters starts a new
// unit ("can" + "'t") and a hyphen between letters ends one ("well-" + "known").
// Sentence units: everything up to a terminator (". ! ?", then any closing quotes or
// brackets) that is followed by blanks, or up to a break, together with those blanks or breaks.
void TextStream::computeUnits() {
    const std::uint32_t n = size();
    boundaries_.assign(std::size_t(n) / kPositionsPerByte + 1, 0);
    const auto mark = [&](std::uint32_t p, std::uint8_t bits) {
        boundaries_[p / kPositionsPerByte] |= std::uint8_t(bits << (p % kPositionsPerByte * 2));
    };
    mark(0, kWordBit | kSentenceBit);
    mark(n, kWordBit | kSentenceBit);
    // Each cell's kind and character read once, in a window of the cells around p.
    struct Seen {
        CellKind kind = CellKind::Blank;
        char32_t ch = 0;
        bool isBreak() const {
            return kind == CellKind::BlockBreak || kind == CellKind::LineBreak ||
                   kind == CellKind::PreBreak;
        }
    };
    const auto at = [&](std::uint32_t c) {
        return c < n ? Seen{cells.kind(c), cells.ch(c)} : Seen{};
    };
    Seen a2, a, b = at(0), next = at(1);

    bool contentSeen = false, terminated = false, breakInRun = false;
    for (std::uint32_t p = 0; p < n; ++p) {
        const bool bTrailing = b.kind == CellKind::Blank || b.isBreak();
        if (p > 0) {
            bool word = false;
            if (b.kind == CellKind::Blank) {
                word = false;
            } else if (a.kind == CellKind::Blank || a.isBreak() || b.isBreak() ||
                       a.kind == CellKind::Object || b.kind == CellKind::Object) {
                word = true;
            } else if (IsApostrophe(b.ch) && IsAlnum(a.ch) && p + 1 < n &&
                       next.kind == CellKind::Char && IsAlnum(next.ch)) {
                word = true;
            } else if (IsHyphen(a.ch) && p >= 2 && a2.kind == CellKind::Char && IsAlnum(a2.ch) &&
                       IsAlnum(b.ch)) {
                word = true;
            }
            const bool aTrailing = a.kind == CellKind::Blank || a.isBreak();
            const bool sentence =
                !bTrailing && aTrailing && contentSeen && (breakInRun || terminated);
            mark(p, (word ? kWordBit : 0) | (sentence ? kSentenceBit : 0));
        }
        if (bTrailing) {
            breakInRun = breakInRun || b.isBreak();
        } else {
            breakInRun = false;
            contentSeen = true;
            if (b.kind == CellKind::Object)
                terminated = false;
            else if (IsTerminator(b.ch))
                terminated = true;
            else if (!IsCloser(b.ch))
                terminated = false;
        }
        a2 = a, a = b, b = next, next = at(p + 2);
    }
}

bool TextStream::isBoundary(Unit unit, std::uint32_t p) const {
    if (unit == Unit::Character) return true;
    const std::uint8_t bits = boundaries_[p / kPositionsPerByte] >> (p % kPositionsPerByte * 2);
    return bits & (unit == Unit::Word ? kWordBit : kSentenceBit);
}

std::uint32_t TextStream::nextBoundary(Unit unit, std::uint32_t p) const {
    do
        ++p;
    while (!isBoundary(unit, p));
    return p;
}

std::uint32_t TextStream::prevBoundary(Unit unit, std::uint32_t p) const {
    do
        --p;
    while (!isBoundary(unit, p));
    return p;
}

void TextStream::appendText(std::uint32_t c, std::u16string& out) const {
    const CellKind kind = cells.kind(c);
    switch (kind) {
        case CellKind::Char:
            AppendCodePoint(cells.ch(c), out);
            break;
        case CellKind::Blank: {
            const char32_t ch = cells.ch(c);
            out.push_back(ch == U'\u00A0' ? u' ' : char16_t(ch));
            break;
        }
        case CellKind::BlockBreak:
        case CellKind::LineBreak:
        case CellKind::PreBreak:
            out += u"\r\n";
            break;
        case CellKind::Object:
            break;
    }
}

std::u16string TextStream::text(std::uint32_t begin, std::uint32_t end) const {
    std::u16string out;
    out.reserve(end - begin);
    for (std::uint32_t c = begin; c < end; ++c)
        appendText(c, out);
    return out;
}

Gap TextStream::ownBegin(std::uint32_t c) const {
    return {cells[c].tagPos, c};
}

Gap TextStream::ownEnd(std::uint32_t c) const {
    const Cell cell = cells[c];
    const bool ownTag = cell.kind == CellKind::Object || cell.kind == CellKind::LineBreak;
    return {cell.tagPos + (ownTag ? 1u : 0u), c + 1};
}

Gap TextStream::beginOf(std::uint32_t c) const {
    if (cells.kind(c) == CellKind::BlockBreak && c > 0 && cells.kind(c - 1) != CellKind::BlockBreak)
        return ownEnd(c - 1);
    return ownBegin(c);
}

Gap TextStream::endOf(std::uint32_t c) const {
    if (cells.kind(c) == CellKind::BlockBreak && c + 1 < size() &&
        cells.kind(c + 1) != CellKind::BlockBreak)
        return ownBegin(c + 1);
    return ownEnd(c);
}

}  // namespace vl::html::detail
