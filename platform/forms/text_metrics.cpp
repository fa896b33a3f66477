#include "platform/forms/text_metrics.h"

#include <cmath>

#include "platform/desktop/screen.h"

namespace vl::forms {

namespace {
double PixelsPerPoint() {
    return desktop::PixelsPerInch() / 72.0;
}
}  // namespace

// Until the painting layer's fonts are here: a line is 1.2 ems high and a character half an em
// wide.
win::SIZE MeasureText(const Font& font, std::u16string_view text) {
    const double em = font.Size * PixelsPerPoint();
    return {static_cast<int>(std::lround(em * 0.5 * static_cast<double>(text.size()))),
            LineHeight(font)};
}

int LineHeight(const Font& font) {
    return static_cast<int>(std::lround(font.Size * PixelsPerPoint() * 1.2));
}

}  // namespace vl::forms
