/*
 * Keeps the process-wide text metrics in one mutex-guarded record, along with the built-in table
 * they fall back to. Each setter replaces one slot, and the getter takes the first filled slot at
 * the time of the call. Callers get a shared pointer, so metrics already fetched stay alive when
 * another thread sets new ones.
 */
#include "platform/html/font_metrics.h"

#include <mutex>
#include <string_view>

namespace vl::html {
namespace {

// Upper bounds are exclusive; the last range has none, so everything from 0x20000 up is wide.
bool IsIdeograph(char32_t c) {
    return (c >= 0x2E80 && c < 0xA000) || (c >= 0xAC00 && c < 0xD7B0) ||
           (c >= 0xF900 && c < 0xFB00) || (c >= 0xFF01 && c < 0xFF61) || c >= 0x20000;
}

struct Current {
    std::mutex mutex;
    std::shared_ptr<const FontMetrics> chosen;  // by SetFontMetrics
    std::shared_ptr<const FontMetrics> painting;
    const std::shared_ptr<const FontMetrics> fixed = std::make_shared<FixedFontMetrics>();
};

Current& TheCurrent() {
    static auto* current = new Current;  // threads may outlive static destruction
    return *current;
}

}  // namespace

int FixedFontMetrics::advance(char32_t c) const {
    constexpr std::u32string_view kNarrow = U"ijltfrI.,;:'!|";
    if (c == U' ' || c == U'\u00A0' || kNarrow.find(c) != std::u32string_view::npos) return 4;
    if (c == U'm' || c == U'w' || c == U'M' || c == U'W') return 12;
    if (c >= U'A' && c <= U'Z') return 10;
    if (IsIdeograph(c)) return 16;
    return 8;
}

void FontMetrics::advances(std::u32string_view text, bool, std::span<int> widths) const {
    // Stops at the shorter of the two, so entries of widths beyond the text keep their old values.
    for (std::size_t i = 0; i < text.size() && i < widths.size(); ++i)
        widths[i] = advance(text[i]);
}

void SetFontMetrics(std::shared_ptr<const FontMetrics> metrics) {
    auto& current = TheCurrent();
    std::lock_guard lock(current.mutex);
    current.chosen = std::move(metrics);
}

std::shared_ptr<const FontMetrics> CurrentFontMetrics() {
    auto& current = TheCurrent();
    std::lock_guard lock(current.mutex);
    return current.chosen ? current.chosen : current.painting ? current.painting : current.fixed;
}

namespace detail {
void SetDefaultFontMetrics(std::shared_ptr<const FontMetrics> metrics) {
    auto& current = TheCurrent();
    std::lock_guard lock(current.mutex);
    current.painting = std::move(metrics);
}
}  // namespace detail

}  // namespace vl::html
