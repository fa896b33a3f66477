/*
 * Measures text by turning the forms font into a GDI font and asking GDI for extent and height.
 */
#include "platform/forms/text_metrics.h"

#include "platform/forms/drawing.h"
#include "platform/gdi/fonts.h"

namespace vl::forms {

win::SIZE MeasureText(const Font& font, std::u16string_view text) {
    return gdi::GetTextExtentPoint(drawing::GdiFont(font), text);
}

int LineHeight(const Font& font) {
    return gdi::GetTextMetrics(drawing::GdiFont(font)).tmHeight;
}

}  // namespace vl::forms
