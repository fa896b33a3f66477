// The text box: one or several lines of text the user types into.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/control.h"

namespace vl::forms {

class TextBox : public Control {
public:
    void Paint(gdi::DC& dc) const override;
    explicit TextBox(const ControlSite& site);
    std::unique_ptr<Control> MakeSibling() const override;

    // Setting Text raises Change when the text differs, nothing when it is the same; the
    // insertion point goes to the start. A text longer than a non-zero MaxLength is cut.
    const std::u16string& Text() const { return text_; }
    void Text(std::u16string_view text);
    // Locked: the user cannot change the text (code still can).
    bool Locked() const { return locked_; }
    void Locked(bool locked) { locked_ = locked; }
    bool MultiLine() const { return multiLine_; }
    void MultiLine(bool multiLine) { multiLine_ = multiLine; }
    int MaxLength() const { return maxLength_; }
    void MaxLength(int length);  // 0: no limit; error 380 when negative
    // The selection in UTF-16 units. SelStart beyond the text goes to its end and empties the
    // selection; SelLength is cut at the text's end; negative values raise error 380.
    int SelStart() const { return selStart_; }
    void SelStart(int start);
    int SelLength() const { return selLength_; }
    void SelLength(int length);
    std::u16string SelText() const;
    // Replaces the selection (Change when that changes the text); the insertion point follows it.
    void SelText(std::u16string_view text);
    // 0 none, 1 fixed single.
    int BorderStyle() const { return borderStyle_; }
    void BorderStyle(int style) { borderStyle_ = style; }
    // Whether the selection is drawn only while the box has the focus.
    bool HideSelection() const { return hideSelection_; }
    void HideSelection(bool on) { hideSelection_ = on; }
    // 0 left, 1 right, 2 centre.
    int Alignment() const { return alignment_; }
    void Alignment(int alignment) { alignment_ = alignment; }

    // A multi-line box wraps its text after blanks to its width (a run without blanks wider than
    // that keeps a line of its own and is cut at the edge) and, as the platform's edit box does
    // when code selects, scrolls by whole lines so that the insertion point (the selection's
    // end) is in view. Its lines in UTF-16 units, line breaks left out; a single-line box has one.
    struct Line {
        int start = 0;
        int length = 0;
    };
    std::vector<Line> Lines() const;
    // The line shown at the top, from 0, after scrolling the insertion point into view.
    int FirstVisibleLine() const;

    std::function<void()> Change, Click, DblClick;

    bool UserChar(int keyAscii) override;
    bool UserKey(int keyCode, int shift) override;
    bool WantsReturn() const override { return multiLine_; }
    void UserClick(win::POINT) override;
    bool UserDoubleClick(win::POINT) override;

protected:
    // A stretch of text drawn on a background colour of its own (the rich text box's marks).
    struct BackMark {
        int start = 0;
        int length = 0;
        OLE_COLOR colour = 0;
    };
    virtual std::vector<BackMark> BackMarks() const { return {}; }
    // Runs after every change of the text, from code or from the user.
    virtual void TextChanged() {}
    // The box shows a caret while it has the focus (platform/win/caret.h).
    void FocusChanged(bool has) override;

    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;
    win::StyleBits WindowStyle() const override;
    std::u16string WindowTitle() const override { return text_; }

private:
    void Replace(int start, int length, std::u16string_view with);
    int FirstVisibleLine(const std::vector<Line>& lines) const;
    // Pixels between the window's edge and the text, left and right.
    int Inset() const { return borderStyle_ == 1 ? 4 : 1; }

    std::u16string text_;
    bool locked_ = false;
    bool multiLine_ = false;
    int maxLength_ = 0;
    int selStart_ = 0;
    int selLength_ = 0;
    int alignment_ = 0;
    int borderStyle_ = 1;
    bool hideSelection_ = true;
    // The scroll position: kept between paints, moved only as far as the insertion point needs.
    mutable int firstLine_ = 0;
};

}  // namespace vl::forms
