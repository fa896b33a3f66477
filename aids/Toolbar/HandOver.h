// The hand-over file RivedoRodaVudu.ini in the user's data folder: [ScreenRead] Text holds the
// tooltip the main program is to speak, or nothing when the user hid the toolbar. The toolbar
// writes it just before raising Hide and never reads it.
#pragma once

#include <string>
#include <string_view>

namespace vl::toolbar {

// <the user's application-data folder>\Quillon Systems\Vocaline\6.0\RivedoRodaVudu.ini
std::u16string HandOverFile();
// Writes the text (in the ANSI code page); false when the file could not be written (its folder
// is missing, say): a tooltip is then not handed over at all, while the hide button's Hide is
// raised all the same.
bool HandOver(std::u16string_view text);

}  // namespace vl::toolbar
