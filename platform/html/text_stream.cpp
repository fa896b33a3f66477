#include "platform/html/text_stream.h"

#include <bit>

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

// The bits of one unit in a byte of four positions: its bit at every position.
std::uint8_t UnitBits(Unit unit) {
    return unit == Unit::Word ? 0x55 : 0xAA;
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

void CellList::reserve(std::size_t cells) {
    units_.reserve(cells);
    blockRuns_.reserve((cells >> kBlockShift) + 1);
}

void CellList::StartRun(const Cell& cell, char16_t unit) {
    Run run{.first = size(), .node = cell.node, .tagPos = cell.tagPos};
    if (unit == 0) run.ch = cell.ch, run.kind = cell.kind;
    runs_.push_back(run);
}

void CellList::AppendSpecial(std::uint32_t c, std::u16string& out) const {
    const Run& run = runs_[RunOf(c)];
    switch (run.kind) {
        case CellKind::Char:
            AppendCodePoint(run.ch, out);
            break;
        case CellKind::Blank:
            out.push_back(run.ch == U'\u00A0' ? u' ' : char16_t(run.ch));
            break;
        case CellKind::BlockBreak:
        case CellKind::LineBreak:
        case CellKind::PreBreak:
            out += u"\r\n";
            break;
        case CellKind::Object:
            break;
    }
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
        if (c >= n) return Seen{};
        const auto [kind, ch] = cells.read(c);
        return Seen{kind, ch};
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
    if (unit == Unit::Character) return p + 1;
    // Byte by byte from p + 1; the end of the stream is a boundary of every unit.
    const std::uint32_t from = p + 1;
    std::size_t i = from / kPositionsPerByte;
    auto bits =
        std::uint8_t(boundaries_[i] & UnitBits(unit) & (0xFF << (from % kPositionsPerByte * 2)));
    while (bits == 0)
        bits = boundaries_[++i] & UnitBits(unit);
    return std::uint32_t(i * kPositionsPerByte + std::countr_zero(bits) / 2);
}

std::uint32_t TextStream::prevBoundary(Unit unit, std::uint32_t p) const {
    if (unit == Unit::Character) return p - 1;
    // Byte by byte from p - 1; the start of the stream is a boundary of every unit.
    const std::uint32_t from = p - 1;
    std::size_t i = from / kPositionsPerByte;
    auto bits = std::uint8_t(boundaries_[i] & UnitBits(unit) &
                             (0xFF >> ((kPositionsPerByte - 1 - from % kPositionsPerByte) * 2)));
    while (bits == 0)
        bits = boundaries_[--i] & UnitBits(unit);
    return std::uint32_t(i * kPositionsPerByte + (7 - std::countl_zero(bits)) / 2);
}

void TextStream::appendText(std::uint32_t c, std::u16string& out) const {
    cells.appendText(c, c + 1, out);
}

std::u16string TextStream::text(std::uint32_t begin, std::uint32_t end) const {
    std::u16string out;
    out.reserve(end - begin);
    cells.appendText(begin, end, out);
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
