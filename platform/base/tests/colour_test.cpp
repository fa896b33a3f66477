/*
 * Checks the byte order of packed colours, the lookup of system colours in the settable table, and
 * the values that translation refuses.
 */
#include "platform/base/colour.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::colour;

TEST(Colour, RgbOrderIsBlueGreenRed) {
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x00563412u);
    EXPECT_EQ(GetRValue(0x00563412u), 0x12);
    EXPECT_EQ(GetBValue(0x00563412u), 0x56);
}

TEST(Colour, SystemColoursResolveThroughTheSettableTable) {
    // The table outlives each test, so this one starts from the defaults and puts them back
    // afterwards.
    ResetSysColors();
    EXPECT_EQ(TranslateColor(SystemColour(COLOR_WINDOW)), RGB(255, 255, 255));
    SetSysColor(COLOR_HIGHLIGHT, RGB(1, 2, 3));
    // 0x8000000D is the system flag with index 13, COLOR_HIGHLIGHT.
    EXPECT_EQ(TranslateColor(0x8000000Du), RGB(1, 2, 3));
    ResetSysColors();
    EXPECT_EQ(TranslateColor(0x8000000Du), RGB(0, 120, 215));
}

TEST(Colour, TranslationFailsForValuesThatAreNoColour) {
    EXPECT_EQ(TranslateColor(0x00FFFF00u), 0x00FFFF00u);
    EXPECT_FALSE(TranslateColor(0x800000FFu));  // index out of range
    EXPECT_FALSE(TranslateColor(0x01000000u));  // palette-relative forms are not colours here
}

}  // namespace
