// Twips, the unit in which forms and controls are placed (1/1440 inch), and the pixels of the
// model screen's resolution (desktop::TwipsPerPixelX/Y: 15 at 96 dots per inch). Pixels are
// rounded to the nearest whole pixel, halves away from zero.
#pragma once

namespace vl::forms {

int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

}  // namespace vl::forms
