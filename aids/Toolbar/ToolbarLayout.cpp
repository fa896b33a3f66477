/*
 * Works out where the buttons stand once the left-out ones are gone, and the skin and window size
 * to match. LayoutFor does its shifting in design twips and scales last, so each value is rounded
 * just once.
 */
#include "aids/Toolbar/ToolbarLayout.h"

#include <cmath>

namespace vl::toolbar {
namespace {

constexpr forms::Placement kDesigned[kButtonCount] = {
    {1680, 540, 855, 855}, {2640, 540, 855, 855}, {3600, 540, 855, 855}, {4560, 540, 855, 855},
    {5520, 540, 855, 855}, {6480, 540, 855, 855}, {7440, 540, 855, 855}, {8400, 540, 255, 255}};

}  // namespace

// At 120 DPI, 855 twips become 684; a pixel there is 12 twips instead of 15, so both are 57
// pixels.
int ScaleTwips(int designTwips, int pixelsPerInch) {
    return static_cast<int>(std::lround(designTwips * 96.0 / pixelsPerInch));
}

ToolbarLayout LayoutFor(bool showDict, bool showTrans, int pixelsPerInch) {
    ToolbarLayout layout;
    layout.present.fill(true);
    layout.present[kDictionary] = showDict;
    layout.present[kTranslate] = showTrans;
    const int removed = !showDict + !showTrans;
    layout.skin = removed == 0   ? u"ToolbarFull.gif"
                  : removed == 1 ? u"ToolbarMed.gif"
                                 : u"ToolbarSm.gif";
    int shift = 0;  // places lost by the buttons before this one
    for (int b = 0; b < kButtonCount; ++b) {
        forms::Placement p = kDesigned[b];
        // With Translate and Dictionary both out, Mask has shift 2 and goes from 5520 to 3600,
        // Translate's designed place, and the window's width drops from 9588 to 7668.
        p.left -= shift * kButtonPitch;
        if (!layout.present[b]) {
            p.width = p.height = 0;
            ++shift;
        }
        layout.buttons[b] = {ScaleTwips(p.left, pixelsPerInch), ScaleTwips(p.top, pixelsPerInch),
                             ScaleTwips(p.width, pixelsPerInch),
                             ScaleTwips(p.height, pixelsPerInch)};
    }
    layout.width = ScaleTwips(kDesignWidth - removed * kButtonPitch, pixelsPerInch);
    layout.height = ScaleTwips(kDesignHeight, pixelsPerInch);
    return layout;
}

}  // namespace vl::toolbar
