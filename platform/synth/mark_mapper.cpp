/*
 * Hands out marks as word reports advance through the text, and converts text positions between
 * the synthesiser's code points and UTF-16. MarkMapper sorts once and only moves next_ forward, so
 * no mark is answered twice. SynthText::OffsetOf gives offsets in the units that AtWord compares.
 */
#include "platform/synth/mark_mapper.h"

#include <algorithm>

#include "platform/base/text.h"

namespace vl::synth {

MarkMapper::MarkMapper(const std::vector<Mark>& marks) {
    order_.reserve(marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i)
        order_.push_back({i, marks[i], 0});
    // Stable, so marks at the same offset keep the caller's order.
    std::stable_sort(order_.begin(), order_.end(), [](const PlacedMark& a, const PlacedMark& b) {
        return a.mark.offset < b.mark.offset;
    });
}

std::vector<PlacedMark> MarkMapper::AtWord(std::size_t offset, std::uint64_t sample) {
    return PlaceUpTo(offset, sample);
}

std::vector<PlacedMark> MarkMapper::AtEnd(std::uint64_t sample) {
    return PlaceUpTo(SIZE_MAX, sample);
}

std::vector<PlacedMark> MarkMapper::PlaceUpTo(std::size_t offset, std::uint64_t sample) {
    std::vector<PlacedMark> placed;
    // Keeps placements from going backwards: after a word at sample 500, one reported at 400 still
    // places its marks at 500.
    lastSample_ = std::max(lastSample_, sample);
    while (next_ < order_.size() && order_[next_].mark.offset <= offset) {
        order_[next_].sample = lastSample_;
        placed.push_back(order_[next_++]);
    }
    return placed;
}

SynthText::SynthText(std::u16string_view text) {
    std::u16string clean(text);
    for (std::size_t i = 0; i < clean.size(); ++i) {
        // For "a", a surrogate pair and "b", offsets_ is 0, 1, 3, 4; position 3 gives offset 3 and
        // position 9 gives the length, 4.
        offsets_.push_back(i);
        const bool pair = clean[i] >= 0xD800 && clean[i] <= 0xDBFF && i + 1 < clean.size() &&
                          clean[i + 1] >= 0xDC00 && clean[i + 1] <= 0xDFFF;
        if (pair) ++i;                       // one code point in two units
        if (clean[i] == 0) clean[i] = u' ';  // the synthesiser would end the text there
    }
    offsets_.push_back(clean.size());
    // Lone surrogates become one U+FFFD each, so the code points still line up.
    utf8_ = text::ToUtf8(clean);
}

std::size_t SynthText::OffsetOf(int position) const {
    if (position < 1) return 0;
    const auto i = static_cast<std::size_t>(position - 1);
    return i < offsets_.size() ? offsets_[i] : offsets_.back();
}

}  // namespace vl::synth
