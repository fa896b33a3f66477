// A control's or form's font, as the language describes it. New forms and controls start with
// "MS Sans Serif" at 8 points, as the system's forms were designed.
#pragma once

#include <string>

namespace vl::forms {

struct Font {
    std::u16string Name = u"MS Sans Serif";
    double Size = 8;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace vl::forms
