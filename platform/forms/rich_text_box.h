// The rich text box: a text box whose text can carry background colours on stretches of it, and
// which finds words in its text, as the language's rich text control does.
#pragma once

#include <string_view>
#include <vector>

#include "platform/forms/text_box.h"

namespace vl::forms {

class RichTextBox : public TextBox {
public:
    explicit RichTextBox(const ControlSite& site);
    std::unique_ptr<Control> MakeSibling() const override;

    // Find options, as the control's constants: whole words only, letter case as given.
    static constexpr int kWholeWord = 2;
    static constexpr int kMatchCase = 4;
    // The first occurrence of word at or after start, before end (-1: the text's end); it
    // selects what it finds and answers its position, or -1 with the selection left as it was
    // when there is none (an empty word, or one holding a line feed, is never found: the control
    // keeps each line break as a single CR). A whole word has no letter, digit or underscore
    // right before or after it.
    int Find(std::u16string_view word, int start = 0, int end = -1, int options = 0);

    // Draws the selection on a background colour; the mark stays on those characters until it
    // is cleared or the text changes. Marking an empty selection does nothing.
    void SelBackColor(OLE_COLOR colour);
    void ClearBackColors();
    std::vector<BackMark> BackMarks() const override { return marks_; }

protected:
    void TextChanged() override { marks_.clear(); }

private:
    std::vector<BackMark> marks_;
};

}  // namespace vl::forms
