#include "platform/html/browser/page_font.h"

#include <cmath>
#include <string>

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
    return {u"Times New Roman", -int(std::lround(kPageFontPixels * zoom))};
}

std::atomic<int>* PageFontMetrics::advances() const {
    std::call_once(tabled_, [&] {
        advances_.reset(new std::atomic<int>[kBasicPlane]);
        for (std::size_t i = 0; i < kBasicPlane; ++i)
            advances_[i].store(-1, std::memory_order_relaxed);
    });
    return advances_.get();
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
        c -= 0x10000;
        text = {char16_t(0xD800 + (c >> 10)), char16_t(0xDC00 + (c & 0x3FF))};
    }
    const int width = std::max(0, gdi::GetTextExtentPoint(PageFont(), text).cx);
    if (text.size() == 1) advances()[text[0]].store(width, std::memory_order_relaxed);
    return width;
}

std::vector<int> PageFontMetrics::advances(std::u32string_view text, bool rightToLeft) const {
    std::u16string units;
    units.reserve(text.size());
    for (char32_t c : text) {
        if (c >= kBasicPlane) {
            c -= 0x10000;
            units.push_back(char16_t(0xD800 + (c >> 10)));
            units.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(char16_t(c));
        }
    }
    const std::vector<int> shaped = gdi::ClusterAdvances(
        PageFont(), units, rightToLeft ? gdi::Reading::RightToLeft : gdi::Reading::LeftToRight);
    std::vector<int> widths(text.size(), 0);
    std::size_t unit = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t count = text[i] >= kBasicPlane ? 2 : 1;
        for (std::size_t k = 0; k < count && unit < shaped.size(); ++k)
            widths[i] += std::max(0, shaped[unit++]);
    }
    return widths;
}

int PageFontMetrics::lineHeight() const {
    return std::max(1, metrics().tmHeight + metrics().tmExternalLeading);
}

int PageFontMetrics::averageCharWidth() const {
    return std::max(1, metrics().tmAveCharWidth);
}

}  // namespace vl::html
