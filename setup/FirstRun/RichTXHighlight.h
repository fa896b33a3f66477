// Marks the word being spoken in one of the wizard's rich text boxes with a background colour,
// and removes the mark. The marks go through the box, so its text is never edited.
#pragma once

#include <string_view>

#include "platform/forms/rich_text_box.h"

namespace vl::firstrun {

// Marks the next occurrence of word, searching from the shared search start (one position for
// every box, back to 0 when reset is set) to the end of the text. The search start and the
// caret then stand at the start of the word marked, so the next search starts there: a word
// repeated right after itself marks the same occurrence twice, and a word not found (an empty
// one, or two words joined by a line break) sends the next search back to the start of the text.
// The box shows its selection only while focused unless displayOption is set.
void HighlightText(forms::RichTextBox& box, std::u16string_view word, OLE_COLOR colour,
                   bool matchCase, bool wholeWord, bool displayOption, bool reset);
void ClearHighlight(forms::RichTextBox& box);

// Where the next search starts.
int SearchStart();
// The next search starts at position (for the words that are spoken without being marked).
void SearchFrom(int position);

}  // namespace vl::firstrun
