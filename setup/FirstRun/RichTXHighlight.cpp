/*
 * Finds a word in a rich text box from a remembered position and colours its background. That
 * position is one value for the whole program, which HighlightText sets to each hit and SearchFrom
 * can move, so successive calls walk on through the text.
 */
#include "setup/FirstRun/RichTXHighlight.h"

namespace vl::firstrun {

namespace {
int searchStart = 0;
}  // namespace

void HighlightText(forms::RichTextBox& box, std::u16string_view word, OLE_COLOR colour,
                   bool matchCase, bool wholeWord, bool displayOption, bool reset) {
    const int options = (matchCase ? forms::RichTextBox::kMatchCase : 0) |
                        (wholeWord ? forms::RichTextBox::kWholeWord : 0);
    if (reset) searchStart = 0;
    // Find selects the match, and SelBackColor below colours that selection.
    int found = box.Find(word, searchStart, -1, options);
    box.HideSelection(!displayOption);
    if (found >= 0)
        box.SelBackColor(colour);
    else
        found = 0;
    searchStart = found;
    box.SelStart(found);
}

void ClearHighlight(forms::RichTextBox& box) {
    box.ClearBackColors();
}

int SearchStart() {
    return searchStart;
}

void SearchFrom(int position) {
    searchStart = position;
}

}  // namespace vl::firstrun
