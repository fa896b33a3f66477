// The font pages are painted in, and its metrics, which the layout uses by default once this
// part of the module is loaded: "Times New Roman" of 16 pixels, as browsers set text unless a
// page says otherwise, measured by the painting module (platform/gdi), so that text fills the
// boxes the layout gives it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/gdi/fonts.h"
#include "platform/gdi/shaper.h"
#include "platform/html/font_metrics.h"

namespace vl::html {

// The page font at a zoom (its height scaled, rounded).
gdi::Font PageFont(double zoom = 1.0);

class PageFontMetrics : public FontMetrics {
public:
    PageFontMetrics() = default;
    PageFontMetrics(const PageFontMetrics&) = delete;
    PageFontMetrics& operator=(const PageFontMetrics&) = delete;
    ~PageFontMetrics() override;
    int advance(char32_t c) const override;
    void advances(std::u32string_view text, bool rightToLeft, std::span<int> widths) const override;
    bool shapesAlone(char32_t c) const override;
    int lineHeight() const override;
    int averageCharWidth() const override;

private:
    const gdi::TEXTMETRIC& metrics() const;
    std::atomic<int>* advances() const;
    const gdi::ShapingFont& shaper() const;

    const gdi::Font font_ = PageFont();
    mutable std::once_flag measured_;
    mutable gdi::TEXTMETRIC metrics_;
    // Advances of the basic plane, measured when first asked for (-1: not yet); the table is made
    // when first needed.
    mutable std::atomic<std::atomic<int>*> table_ = nullptr;
    // The page font ready for the shaper, made when first needed (not as the library loads).
    mutable std::atomic<gdi::ShapingFont*> shaper_ = nullptr;
};

}  // namespace vl::html
