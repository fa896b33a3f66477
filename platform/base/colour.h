// OLE colours: 0x00BBGGRR for plain colours; with the top bit set, the low byte is a system-colour
// index whose value comes from a table that the desktop model (and tests) can change.
#pragma once

#include <cstdint>
#include <optional>

using COLORREF = std::uint32_t;
using OLE_COLOR = std::uint32_t;

constexpr COLORREF RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
}
constexpr std::uint8_t GetRValue(COLORREF c) {
    return std::uint8_t(c & 0xFF);
}
constexpr std::uint8_t GetGValue(COLORREF c) {
    return std::uint8_t(c >> 8 & 0xFF);
}
constexpr std::uint8_t GetBValue(COLORREF c) {
    return std::uint8_t(c >> 16 & 0xFF);
}

namespace vl::colour {

constexpr OLE_COLOR kSystemColourFlag = 0x80000000u;
constexpr int kSystemColourCount = 31;

// System-colour indexes used by the components.
enum SystemColour : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_WINDOW = 5,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
};

constexpr bool IsSystemColour(OLE_COLOR c) {
    return (c & kSystemColourFlag) != 0;
}
constexpr OLE_COLOR SystemColour(int index) {
    return kSystemColourFlag | OLE_COLOR(index);
}

COLORREF GetSysColor(int index);  // 0 for an index out of range
void SetSysColor(int index, COLORREF value);
void ResetSysColors();  // back to the default scheme

// The platform's OleTranslateColor without a palette: a plain colour stays as it is (its top
// byte must be 0), a system colour is looked up; anything else cannot be translated.
std::optional<COLORREF> TranslateColor(OLE_COLOR c);

}  // namespace vl::colour
