/*
 * Keeps one process-wide table of system colours, filled with the default scheme on first use, and
 * resolves OLE colours against it. Reading, setting and resetting share that table, whose entries
 * are atomics. A reset stores them one by one, so a reader on another thread may meet old and new
 * colours side by side.
 */
#include "platform/base/colour.h"

#include <array>
#include <atomic>

namespace vl::colour {
namespace {

// The default desktop scheme of the platform's later versions.
constexpr std::array<COLORREF, kSystemColourCount> kDefaults = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
    RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
    RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255), RGB(240, 240, 240),
    RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234),
    RGB(215, 228, 242), RGB(0, 120, 215),   RGB(240, 240, 240)};

struct Scheme {
    std::array<std::atomic<COLORREF>, kSystemColourCount> colours;
    Scheme() { Reset(); }
    void Reset() {
        for (int i = 0; i < kSystemColourCount; ++i)
            colours[i] = kDefaults[i];
    }
};

Scheme& Table() {
    static Scheme scheme;
    return scheme;
}

}  // namespace

COLORREF GetSysColor(int index) {
    if (index < 0 || index >= kSystemColourCount) return 0;
    return Table().colours[index].load();
}

void SetSysColor(int index, COLORREF value) {
    // The mask clears the top byte, so a stored value stays a plain colour and cannot read as
    // another system index.
    if (index >= 0 && index < kSystemColourCount) Table().colours[index] = value & 0x00FFFFFFu;
}

void ResetSysColors() {
    Table().Reset();
}

std::optional<COLORREF> TranslateColor(OLE_COLOR c) {
    if (IsSystemColour(c)) {
        const OLE_COLOR index = c & 0x7FFFFFFFu;
        // Only the top bit was removed, so other bits above the index make it too large:
        // 0x80000100 gives 256 and fails.
        if (index >= OLE_COLOR(kSystemColourCount)) return std::nullopt;
        return GetSysColor(int(index));
    }
    if ((c & 0xFF000000u) != 0) return std::nullopt;
    return c;
}

}  // namespace vl::colour
