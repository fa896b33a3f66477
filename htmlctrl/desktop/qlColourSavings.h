// What colour highlighting changes outside the page's text and must give back: the inline
// colours of the element last coloured, and whether the control itself switched the browser's
// selection activity button off. One copy for the whole control, as colouring and restoring
// may be done by different objects.
#pragma once

#include <optional>
#include <string>

namespace vl::htmlctrl {

struct qlColourSavings {
    std::optional<std::u16string> backgroundColor, color, fontSize;
    bool buttonFlag = false;  // the control set "SelectionActivityButtonDisable" to 1
};

qlColourSavings& colourSavings();

// The current user's "SelectionActivityButtonDisable" under the browser's "Services" key: set to
// 1 when missing or 0 (answers whether it was), and back to 0. Where the browser has no such key
// nothing is written.
bool disableSelectionButton();
void enableSelectionButton();

}  // namespace vl::htmlctrl
