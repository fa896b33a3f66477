/*
 * Measures text in the page font for the layout and supplies that font at any zoom. Widths are
 * taken at zoom 1, either a character at a time through a cached table or a whole run at once
 * through the shaper. The table and the shaping font are built on first use and published by an
 * atomic exchange, so that threads racing to build one end up with the same object. A static
 * initialiser registers an instance as the layout's default.
 */
#include "platform/html/browser/page_font.h"

#include <array>
#include <cmath>
#include <string>

#include "platform/gdi/shaper.h"

namespace vl::html {
namespace {

constexpr int kPageFontPixels = 16;
constexpr std::size_t kBasicPlane = 0x10000;

// Loading the browser part makes the page font the layout's default (font_metrics.h).
const bool kPageFontIsTheDefault = [] {
    detail::SetDefaultFontMetrics(std::make_shared<PageFontMetrics>());
    return true;
}();

}  // namespace

gdi::Font PageFont(double zoom) {
    // The height is negative because GDI then reads it as the character height, not the cell
    // height with its internal leading; a zoom of 1.25 gives -20.
    return {u"Times New Roman", -int(std::lround(kPageFontPixels * zoom))};
}

std::atomic<int>* PageFontMetrics::advances() const {
    if (auto* table = table_.load(std::memory_order_acquire)) return table;
    auto* made = new std::atomic<int>[kBasicPlane];
    for (std::size_t i = 0; i < kBasicPlane; ++i)
        made[i].store(-1, std::memory_order_relaxed);
    // A failed exchange writes the winner's pointer into this variable, which is then what the
    // loser returns.
    std::atomic<int>* none = nullptr;
    if (table_.compare_exchange_strong(none, made, std::memory_order_acq_rel)) return made;
    delete[] made;  // another thread's came first
    return none;
}

PageFontMetrics::~PageFontMetrics() {
    delete[] table_.load();
    delete shaper_.load();
}

const gdi::TEXTMETRIC& PageFontMetrics::metrics() const {
    std::call_once(measured_, [&] { metrics_ = gdi::GetTextMetrics(PageFont()); });
    return metrics_;
}

int PageFontMetrics::advance(char32_t c) const {
    std::u16string text;
    if (c < kBasicPlane) {
        const int known = advances()[c].load(std::memory_order_relaxed);
        if (known >= 0) return known;
        text.push_back(char16_t(c));
    } else {
        // A surrogate pair: U+1F600 leaves 0xF600, whose high bits give 0xD83D and low ten bits
        // 0xDE00.
        c -= 0x10000;
        text = {char16_t(0xD800 + (c >> 10)), char16_t(0xDC00 + (c & 0x3FF))};
    }
    const int width = std::max(0, gdi::GetTextExtentPoint(font_, text).cx);
    // Only a single unit has a slot in the table; a surrogate pair is measured again on each call.
    // The clamp above keeps -1 free to mean not yet measured.
    if (text.size() == 1) advances()[text[0]].store(width, std::memory_order_relaxed);
    return width;
}

const gdi::ShapingFont& PageFontMetrics::shaper() const {
    if (const auto* shaper = shaper_.load(std::memory_order_acquire)) return *shaper;
    auto* made = new gdi::ShapingFont(font_);
    gdi::ShapingFont* none = nullptr;
    if (shaper_.compare_exchange_strong(none, made, std::memory_order_acq_rel)) return *made;
    delete made;  // another thread's came first
    return *none;
}

void PageFontMetrics::advances(std::u32string_view text, bool rightToLeft,
                               std::span<int> widths) const {
    // A word's units and their advances on the stack; a longer text (the layout hands over at
    // most 512 characters) on the heap.
    constexpr std::size_t kOnStack = 1024;
    std::array<char16_t, kOnStack> unitsOnStack;
    std::array<int, kOnStack> shapedOnStack;
    std::u16string unitsOnHeap;
    std::vector<int> shapedOnHeap;
    std::span<char16_t> units(unitsOnStack);
    std::span<int> shaped(shapedOnStack);
    // Room for two units a character, the worst case: 512 characters just fit the stack arrays,
    // 513 go to the heap.
    if (2 * text.size() > kOnStack) {
        unitsOnHeap.resize(2 * text.size());
        shapedOnHeap.resize(2 * text.size());
        units = unitsOnHeap;
        shaped = shapedOnHeap;
    }
    std::size_t length = 0;
    for (char32_t c : text) {
        if (c >= kBasicPlane) {
            c -= 0x10000;
            units[length++] = char16_t(0xD800 + (c >> 10));
            units[length++] = char16_t(0xDC00 + (c & 0x3FF));
        } else {
            units[length++] = char16_t(c);
        }
    }
    shaper().ClusterAdvances(std::u16string_view(units.data(), length),
                             rightToLeft ? gdi::Reading::RightToLeft : gdi::Reading::LeftToRight,
                             shaped.first(length));
    std::size_t unit = 0;
    // Folds the widths per unit back into widths per character: one past the basic plane takes the
    // sum of its two units.
    for (std::size_t i = 0; i < text.size() && i < widths.size(); ++i) {
        widths[i] = 0;
        const std::size_t count = text[i] >= kBasicPlane ? 2 : 1;
        for (std::size_t k = 0; k < count && unit < length; ++k)
            widths[i] += std::max(0, shaped[unit++]);
    }
}

bool PageFontMetrics::shapesAlone(char32_t c) const {
    return gdi::ShapesAlone(c);
}

int PageFontMetrics::lineHeight() const {
    return std::max(1, metrics().tmHeight + metrics().tmExternalLeading);
}

int PageFontMetrics::averageCharWidth() const {
    return std::max(1, metrics().tmAveCharWidth);
}

}  // namespace vl::html
