/*
 * Searches the box's text and keeps a list of coloured stretches for painting. Find leaves its
 * match selected, so a caller can follow it with SelBackColor to mark what was found.
 */
#include "platform/forms/rich_text_box.h"

#include <algorithm>

namespace vl::forms {

namespace {

// Everything from 0xC0 up counts as part of a word, so an accented letter such as 0xE9 does, while
// a no-break space (0xA0) ends one.
bool IsWordCharacter(char16_t ch) {
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
           ch == u'_' || ch >= 0xC0;
}

// Folds A to Z only; accented capitals stay distinct from their small letters.
char16_t FoldCase(char16_t ch) {
    return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch - u'A' + u'a') : ch;
}

// Does no bounds check: the caller must ensure that at + word.size() stays within the text.
bool SameAt(std::u16string_view text, std::size_t at, std::u16string_view word, bool matchCase) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char16_t a = text[at + i], b = word[i];
        if (matchCase ? a != b : FoldCase(a) != FoldCase(b)) return false;
    }
    return true;
}

}  // namespace

RichTextBox::RichTextBox(const ControlSite& site) : TextBox(site) {
    MultiLine(true);
}

std::unique_ptr<Control> RichTextBox::MakeSibling() const {
    return std::unique_ptr<RichTextBox>(new RichTextBox(*this));
}

int RichTextBox::Find(std::u16string_view word, int start, int end, int options) {
    const std::u16string_view text = Text();
    const int size = static_cast<int>(text.size());
    start = std::clamp(start, 0, size);
    end = end < 0 ? size : std::min(end, size);
    const int length = static_cast<int>(word.size());
    // The control keeps each line break as one CR: a word holding the line feed of a CR LF
    // taken from Text, such as two words joined by a line break, is never found.
    if (length == 0 || word.find(u'\n') != std::u16string_view::npos) return -1;
    const bool matchCase = (options & kMatchCase) != 0;
    const bool wholeWord = (options & kWholeWord) != 0;
    for (int at = start; at + length <= end; ++at) {
        if (!SameAt(text, at, word, matchCase)) continue;
        // Neighbours come from the whole text, not just the searched range: "cat" sought in
        // "concat" from position 3 is refused because of the "n" at 2.
        if (wholeWord && ((at > 0 && IsWordCharacter(text[at - 1])) ||
                          (at + length < size && IsWordCharacter(text[at + length]))))
            continue;
        SelStart(at);
        SelLength(length);
        return at;
    }
    return -1;
}

void RichTextBox::SelBackColor(OLE_COLOR colour) {
    if (SelLength() == 0) return;
    // A mark stores positions, not characters, which is why TextChanged drops them all.
    marks_.push_back({SelStart(), SelLength(), colour});
    Invalidate();
}

void RichTextBox::ClearBackColors() {
    if (marks_.empty()) return;
    marks_.clear();
    Invalidate();
}

}  // namespace vl::forms
