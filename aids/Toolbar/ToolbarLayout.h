// Where the toolbar's buttons go and which skin lies under them, for the buttons the window has
// (Translate and Dictionary may be left out) and the screen's resolution.
//
// The bar is designed at 96 dots per inch. At any other resolution every button, the gaps that
// removed buttons leave and the window are scaled by 96 / DPI in twips, which keeps them at their
// designed size in pixels; the skin picture is shown at its own size in pixels. So the bar looks
// the same in pixels at every resolution, and the buttons always sit over their places in the
// skin.
//
// A removed button takes no room: the buttons after it move one place (960 twips) to the left
// and the window becomes one place narrower. With only Translate removed, Dictionary moves into
// its place too, so that it is not left under the Mask button; the bar then has the same seven
// buttons in the same places as with only Dictionary removed, and takes the same skin.
#pragma once

#include <array>
#include <string_view>

#include "platform/forms/form.h"

namespace vl::toolbar {

// The eight buttons in their designed order (and tab order).
enum ButtonId : int {
    kHover,
    kPlay,
    kTranslate,
    kDictionary,
    kMask,
    kMp3,
    kOptions,
    kHide,
    kButtonCount
};

inline constexpr int kDesignWidth = 9588;  // twips at 96 dots per inch
inline constexpr int kDesignHeight = 1536;
inline constexpr int kButtonPitch = 960;  // from one button's left to the next one's

struct ToolbarLayout {
    std::u16string_view skin;  // the picture file in the program folder
    std::array<forms::Placement, kButtonCount> buttons;
    std::array<bool, kButtonCount> present;
    int width = 0, height = 0;  // the window, twips
};

ToolbarLayout LayoutFor(bool showDict, bool showTrans, int pixelsPerInch);

// A design length in twips at another resolution (96 / DPI of it, to the nearest twip).
int ScaleTwips(int designTwips, int pixelsPerInch);

}  // namespace vl::toolbar
