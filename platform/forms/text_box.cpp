/*
 * Keeps a box's text, selection and scroll position, and applies edits from code and keys to them.
 * Typed characters, Backspace, Delete and SelText go through Replace, which enforces MaxLength and
 * moves the insertion point; the Text setter does the same job for a whole new text. Both store
 * the text before they update the window, call TextChanged and raise Change, so a handler sees the
 * finished state. The selection must stay inside the text, since SelText and Replace index with
 * it. Lines works out the wrapped layout afresh on each call, and FirstVisibleLine scrolls by it.
 */
#include "platform/forms/text_box.h"

#include <algorithm>

#include "platform/forms/drawing.h"
#include "platform/forms/keys.h"
#include "platform/forms/late_binding.h"
#include "platform/forms/twips.h"
#include "platform/gdi/fonts.h"
#include "platform/vb/error.h"
#include "platform/win/caret.h"
#include "platform/win/window.h"

namespace vl::forms {

namespace {
// The flag marks the rest of the value as a system colour index instead of an RGB colour.
constexpr OLE_COLOR kWindowColour = colour::kSystemColourFlag | colour::COLOR_WINDOW;
constexpr OLE_COLOR kWindowText = colour::kSystemColourFlag | colour::COLOR_WINDOWTEXT;
}  // namespace

TextBox::TextBox(const ControlSite& site) : Control(site, ControlKind::TextBox) {
    BackColor(kWindowColour);
    ForeColor(kWindowText);
}

// The copy takes along text, selection, limits and the handlers in Change, Click and DblClick.
std::unique_ptr<Control> TextBox::MakeSibling() const {
    return std::unique_ptr<TextBox>(new TextBox(*this));
}

// The cut comes before the comparison: with MaxLength 3 and the text "abc", setting "abcdef"
// counts as no change.
void TextBox::Text(std::u16string_view text) {
    if (maxLength_ > 0 && static_cast<int>(text.size()) > maxLength_)
        text = text.substr(0, maxLength_);
    // Reset ahead of the comparison, so that setting the same text still moves the insertion
    // point, and ahead of the assignment, so that a shorter text does not leave the selection past
    // its end.
    selStart_ = 0;
    selLength_ = 0;
    // Change is for a change: setting the text it has raises nothing.
    if (text_ == text) return;
    text_ = text;
    if (hWnd()) win::SetWindowText(hWnd(), text_);
    TextChanged();
    Invalidate();
    Raise(Change);
}

void TextBox::FocusChanged(bool has) {
    if (!has) {
        win::DestroyCaret();
        return;
    }
    // The height is twice the font size, so size 8 gives 16; a font without a size gets a caret of
    // height 1.
    win::CreateCaret(hWnd(), 1, GetFont().Size > 0 ? static_cast<int>(GetFont().Size * 2) : 1);
    win::ShowCaret(hWnd());
}

// A new limit leaves the present text alone; it is applied by the next Text or Replace.
void TextBox::MaxLength(int length) {
    if (length < 0) vb::Raise(vb::kInvalidPropertyValue);
    maxLength_ = length;
}

void TextBox::SelStart(int start) {
    if (start < 0) vb::Raise(vb::kInvalidPropertyValue);
    selStart_ = std::min(start, static_cast<int>(text_.size()));
    selLength_ = 0;
    Invalidate();
}

// Counted from the current SelStart, which therefore has to be set first: with 10 units of text
// and SelStart 7, a length of 5 becomes 3.
void TextBox::SelLength(int length) {
    if (length < 0) vb::Raise(vb::kInvalidPropertyValue);
    selLength_ = std::min(length, static_cast<int>(text_.size()) - selStart_);
    Invalidate();
}

std::u16string TextBox::SelText() const {
    return text_.substr(selStart_, selLength_);
}

void TextBox::SelText(std::u16string_view text) {
    Replace(selStart_, selLength_, text);
}

// Start and length must describe a range inside the text. The edit is built in a copy, so that it
// can be measured against MaxLength before anything is stored.
void TextBox::Replace(int start, int length, std::u16string_view with) {
    std::u16string next = text_;
    next.replace(start, length, with);
    int caret = start + static_cast<int>(with.size());
    if (maxLength_ > 0 && static_cast<int>(next.size()) > maxLength_) {
        // Room is what the limit leaves once the replaced range is gone: limit 10, 8 units of text
        // and 3 of them replaced leave 10 - (8 - 3) = 5, so the first 5 units of a longer
        // insertion go in.
        const int room = maxLength_ - (static_cast<int>(text_.size()) - length);
        if (room <= 0) return;
        next = text_;
        next.replace(start, length, with.substr(0, room));
        caret = start + room;
    }
    // Replacing a selection with identical text still moves the insertion point behind it, but
    // raises no Change.
    const bool changed = next != text_;
    text_ = std::move(next);
    selStart_ = std::min(caret, static_cast<int>(text_.size()));
    selLength_ = 0;
    if (!changed) return;
    if (hWnd()) win::SetWindowText(hWnd(), text_);
    TextChanged();
    Invalidate();
    Raise(Change);
}

// Splits at each CR LF pair, then wraps each paragraph by words. "ab\r\ncd" gives {0, 2} and {4,
// 2}; a text that ends in a line break gets an empty last line, where the insertion point can
// stand.
std::vector<TextBox::Line> TextBox::Lines() const {
    const int size = static_cast<int>(text_.size());
    if (!multiLine_) return {{0, size}};
    const gdi::Font font = drawing::GdiFont(GetFont());
    const int room = TwipsToPixelsX(Width()) - 2 * Inset();
    auto widthOf = [&](int from, int to) {
        return gdi::GetTextExtentPoint(font, std::u16string_view(text_).substr(from, to - from)).cx;
    };
    std::vector<Line> lines;
    int paragraph = 0;
    while (true) {
        const std::size_t found = text_.find(u"\r\n", paragraph);
        const int end = found == std::u16string::npos ? size : static_cast<int>(found);
        int start = paragraph;
        do {
            // Words with the blanks after them, while each word still ends within the width
            // (text is measured without kerning, so widths of pieces add up).
            int at = start, width = 0;
            while (at < end) {
                int wordEnd = at;
                while (wordEnd < end && text_[wordEnd] != u' ')
                    ++wordEnd;
                const int wordWidth = widthOf(at, wordEnd);
                // A line's first word is taken whatever its width; without the test on the start,
                // a word wider than the box would leave the loop no way forward.
                if (at > start && width + wordWidth > room) break;
                int blanksEnd = wordEnd;
                while (blanksEnd < end && text_[blanksEnd] == u' ')
                    ++blanksEnd;
                // Blanks widen the line for the next word's test but cause no break themselves, so
                // they stay at the end of the line they follow.
                width += wordWidth + widthOf(wordEnd, blanksEnd);
                at = blanksEnd;
            }
            lines.push_back({start, at - start});
            start = at;
        } while (start < end);
        if (end == size) break;
        paragraph = end + 2;
    }
    return lines;
}

int TextBox::FirstVisibleLine() const {
    return FirstVisibleLine(Lines());
}

// Moves the stored scroll position, even though the method is const, and takes the lines from the
// caller so that they need not be laid out twice.
int TextBox::FirstVisibleLine(const std::vector<Line>& lines) const {
    if (!multiLine_ || lines.empty()) return 0;
    const int caret = selStart_ + selLength_;
    int caretLine = 0;
    // An insertion point exactly at a wrapped line's start belongs to that line, not to the end of
    // the one before.
    while (caretLine + 1 < static_cast<int>(lines.size()) && lines[caretLine + 1].start <= caret)
        ++caretLine;
    const int lineHeight = gdi::GetTextMetrics(drawing::GdiFont(GetFont())).tmHeight;
    const int shown = std::max(1, (TwipsToPixelsY(Height()) - Inset()) / std::max(lineHeight, 1));
    if (caretLine < firstLine_)
        firstLine_ = caretLine;
    else if (caretLine >= firstLine_ + shown)
        firstLine_ = caretLine - shown + 1;
    firstLine_ = std::min(firstLine_, static_cast<int>(lines.size()) - 1);
    return firstLine_;
}

bool TextBox::UserChar(int keyAscii) {
    if (locked_) return true;
    // Backspace deletes the selection if there is one, otherwise the unit before the insertion
    // point; at the text's start it does nothing.
    if (keyAscii == vbKeyBack) {
        if (selLength_ > 0)
            Replace(selStart_, selLength_, u"");
        else if (selStart_ > 0)
            Replace(selStart_ - 1, 1, u"");
        return true;
    }
    if (keyAscii == vbKeyReturn) {
        if (multiLine_) Replace(selStart_, selLength_, u"\r\n");
        return true;
    }
    if (keyAscii < 32) return false;
    const char16_t ch = static_cast<char16_t>(keyAscii);
    Replace(selStart_, selLength_, std::u16string_view(&ch, 1));
    return true;
}

// Moving goes through SelStart and so drops the selection. Left counts from the selection's start
// and Right from its end: with units 2 to 4 selected, Left goes to 1 and Right to 6. Home and End
// mean the whole text, not the line.
bool TextBox::UserKey(int keyCode, int) {
    const int length = static_cast<int>(text_.size());
    switch (keyCode) {
        case vbKeyLeft:
            SelStart(std::max(selStart_ - 1, 0));
            return true;
        case vbKeyRight:
            SelStart(std::min(selStart_ + selLength_ + 1, length));
            return true;
        case vbKeyHome:
            SelStart(0);
            return true;
        case vbKeyEnd:
            SelStart(length);
            return true;
        case vbKeyDelete:
            if (locked_) return true;
            if (selLength_ > 0)
                Replace(selStart_, selLength_, u"");
            else if (selStart_ < length)
                Replace(selStart_, 1, u"");
            return true;
        default:
            return false;
    }
}

void TextBox::UserClick(win::POINT) {
    Raise(Click);
}

bool TextBox::UserDoubleClick(win::POINT) {
    Raise(DblClick);
    return true;
}

win::StyleBits TextBox::WindowStyle() const {
    return multiLine_ ? win::WS_VSCROLL : 0;
}

bool TextBox::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (IsMember(name, u"Text")) {
        out = com::Variant(std::u16string_view(text_));
    } else if (IsMember(name, u"Locked")) {
        out = com::Variant(locked_);
    } else if (IsMember(name, u"MultiLine")) {
        out = com::Variant(multiLine_);
    } else if (IsMember(name, u"MaxLength")) {
        out = com::Variant(LONG(maxLength_));
    } else if (IsMember(name, u"SelStart")) {
        out = com::Variant(LONG(selStart_));
    } else if (IsMember(name, u"SelLength")) {
        out = com::Variant(LONG(selLength_));
    } else if (IsMember(name, u"SelText")) {
        out = com::Variant(std::u16string_view(SelText()));
    } else if (IsMember(name, u"Alignment")) {
        out = com::Variant(LONG(alignment_));
    } else if (IsMember(name, u"BorderStyle")) {
        out = com::Variant(LONG(borderStyle_));
    } else if (IsMember(name, u"HideSelection")) {
        out = com::Variant(hideSelection_);
    } else {
        return false;
    }
    return true;
}

// Assigns through the public setters, so their range checks and events apply here too. MultiLine
// and HideSelection can be read by name in GetOwn but have no case here, so assigning them returns
// false.
bool TextBox::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (IsMember(name, u"Text")) {
        Text(TextOf(value));
    } else if (IsMember(name, u"Locked")) {
        Locked(BoolOf(value));
    } else if (IsMember(name, u"MaxLength")) {
        MaxLength(LongOf(value));
    } else if (IsMember(name, u"SelStart")) {
        SelStart(LongOf(value));
    } else if (IsMember(name, u"SelLength")) {
        SelLength(LongOf(value));
    } else if (IsMember(name, u"SelText")) {
        SelText(TextOf(value));
    } else if (IsMember(name, u"Alignment")) {
        Alignment(LongOf(value));
    } else if (IsMember(name, u"BorderStyle")) {
        BorderStyle(LongOf(value));
    } else {
        return false;
    }
    return true;
}

}  // namespace vl::forms
