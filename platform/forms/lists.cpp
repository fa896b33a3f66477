/*
 * Keeps the items and selection of list and combo boxes and answers the user's clicks, keys and
 * wheel on them. Changes of selection by program or user go through ListControl::ListIndex, which
 * calls the derived class's Selected to bring the view or text up to date and then raises Click.
 * The combo box adds an edit text and a drop-down window, whose procedure finds its box through
 * the window's user data; that link is set on opening and cut on closing. Event handlers can
 * change the list or unload the form, so events are raised last or the state is checked again
 * after them.
 */
#include "platform/forms/lists.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/late_binding.h"
#include "platform/forms/text_metrics.h"
#include "platform/forms/twips.h"
#include "platform/gdi/window_paint.h"
#include "platform/vb/error.h"
#include "platform/win/hooks.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"

namespace vl::forms {

namespace {
constexpr OLE_COLOR kListBackground = colour::kSystemColourFlag | colour::COLOR_WINDOW;
constexpr OLE_COLOR kListText = colour::kSystemColourFlag | colour::COLOR_WINDOWTEXT;
constexpr int kWheelRows = 3;  // rows a notch of the wheel scrolls, as the platform's default

// How many rows a turn of the wheel scrolls a list down (negative: up).
int WheelRows(win::WPARAM wParam) {
    // One notch away from the user, 120, gives -120 / 120 * 3 = -3, three rows up. The division
    // drops what is short of a whole notch.
    return -win::HighWord(win::LPARAM(wParam)) / win::WHEEL_DELTA * kWheelRows;
}
}  // namespace

// The shared list.

void ListControl::CheckIndex(int index) const {
    if (index < 0 || index >= ListCount()) vb::Raise(vb::kInvalidPropertyArrayIndex);
}

void ListControl::AddItem(std::u16string_view item, int index) {
    // An index equal to the count is allowed and appends; a negative one leaves the place to the
    // list.
    if (index > ListCount()) vb::Raise(vb::kInvalidPropertyArrayIndex);
    if (index < 0) {
        index = ListCount();
        if (sorted_) {
            // The item goes before the first one that sorts after it, without regard to case, so
            // equal items keep the order they were added in: "b" added to "A", "B", "c" lands at
            // 2. This relies on the list being in order already, which an item added at an
            // explicit index can upset.
            const std::u16string key = text::Lower(item);
            index = 0;
            while (index < ListCount() && text::Lower(items_[index].text) <= key)
                ++index;
        }
    }
    items_.insert(items_.begin() + index, Item{std::u16string(item), 0});
    newIndex_ = index;
    // The selection stays with its item: with item 2 selected, an insertion at 1 makes it 3. No
    // selection, -1, is below every index and stays as it is.
    if (listIndex_ >= index) ++listIndex_;
    Invalidate();
}

void ListControl::RemoveItem(int index) {
    CheckIndex(index);
    items_.erase(items_.begin() + index);
    // Removing the selected item leaves nothing selected, and a selection further down moves up
    // with its item. Neither raises Click.
    if (listIndex_ == index)
        listIndex_ = -1;
    else if (listIndex_ > index)
        --listIndex_;
    newIndex_ = -1;
    Invalidate();
}

void ListControl::Clear() {
    items_.clear();
    listIndex_ = -1;
    newIndex_ = -1;
    Invalidate();
}

std::u16string ListControl::List(int index) const {
    // Reading beyond the list gives an empty text, as the language does.
    if (index < 0 || index >= ListCount()) return {};
    return items_[index].text;
}

void ListControl::List(int index, std::u16string_view item) {
    CheckIndex(index);
    items_[index].text = item;
    // Selected runs again because a combo box shows a copy of the item's text, which would
    // otherwise stay the old one.
    if (index == listIndex_) Selected();
    Invalidate();
}

std::int32_t ListControl::ItemData(int index) const {
    CheckIndex(index);
    return items_[index].data;
}

void ListControl::ItemData(int index, std::int32_t data) {
    CheckIndex(index);
    items_[index].data = data;
}

void ListControl::ListIndex(int index) {
    // -1 is valid and clears the selection.
    if (index < -1 || index >= ListCount()) vb::Raise(vb::kInvalidPropertyValue);
    // Click is for a change of selection: selecting the selected item again raises nothing.
    if (index == listIndex_) return;
    listIndex_ = index;
    // The view and text are brought up to date before Click, so the handler sees the new selection
    // in both. Click comes last, because the handler may change the list again.
    Selected();
    Invalidate();
    Raise(Click);
}

int ListControl::RowHeight() const {
    return LineHeight(GetFont());
}

bool ListControl::UserKey(int keyCode, int) {
    // False tells the caller that the key was not used here.
    if (ListCount() == 0) return false;
    switch (keyCode) {
        case vbKeyUp:
            // With nothing selected, Up gives max(-2, 0) and Down gives min(0, count - 1), so both
            // choose the first item. At either end the index does not change and no Click is
            // raised.
            ListIndex(std::max(listIndex_ - 1, 0));
            return true;
        case vbKeyDown:
            ListIndex(std::min(listIndex_ + 1, ListCount() - 1));
            return true;
        case vbKeyHome:
            ListIndex(0);
            return true;
        case vbKeyEnd:
            ListIndex(ListCount() - 1);
            return true;
        default:
            return false;
    }
}

bool ListControl::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (IsMember(name, u"ListIndex")) {
        out = com::Variant(LONG(listIndex_));
    } else if (IsMember(name, u"ListCount")) {
        out = com::Variant(LONG(ListCount()));
    } else if (IsMember(name, u"NewIndex")) {
        out = com::Variant(LONG(newIndex_));
    } else if (IsMember(name, u"Sorted")) {
        out = com::Variant(sorted_);
    } else {
        return false;
    }
    return true;
}

bool ListControl::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (!IsMember(name, u"ListIndex")) return false;
    ListIndex(LongOf(value));
    return true;
}

// List box.

ListBox::ListBox(const ControlSite& site) : ListControl(site, ControlKind::ListBox) {
    BackColor(kListBackground);
    ForeColor(kListText);
}

std::unique_ptr<Control> ListBox::MakeSibling() const {
    return std::unique_ptr<ListBox>(new ListBox(*this));
}

std::u16string ListBox::Text() const {
    return List(ListIndex());
}

void ListBox::TopIndex(int index) {
    // An empty list has no valid index, so even 0 raises the error there.
    CheckIndex(index);
    topIndex_ = index;
    Invalidate();
}

void ListBox::Selected() {
    // Keep the selected row in view.
    const int rows = std::max(1, TwipsToPixelsY(Height()) / std::max(1, RowHeight()));
    if (ListIndex() < 0) return;
    if (ListIndex() < topIndex_) topIndex_ = ListIndex();
    // With 5 rows in view and the top at 0, choosing item 7 sets the top to 7 - 5 + 1 = 3, and
    // rows 3 to 7 show.
    if (ListIndex() >= topIndex_ + rows) topIndex_ = ListIndex() - rows + 1;
}

void ListBox::UserPress(win::POINT point) {
    // With the top at 3 and rows 16 pixels high, a press at y = 40 falls on item 3 + 2 = 5. A
    // press below the last item chooses nothing.
    const int row = topIndex_ + point.y / std::max(1, RowHeight());
    if (row >= 0 && row < ListCount()) ListIndex(row);
}

bool ListBox::UserDoubleClick(win::POINT) {
    Raise(DblClick);
    return true;
}

bool ListBox::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (IsMember(name, u"Text")) {
        out = com::Variant(std::u16string_view(Text()));
    } else if (IsMember(name, u"TopIndex")) {
        out = com::Variant(LONG(topIndex_));
    } else {
        return ListControl::GetOwn(name, out);
    }
    return true;
}

bool ListBox::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (IsMember(name, u"TopIndex")) {
        TopIndex(LongOf(value));
        return true;
    }
    return ListControl::LetOwn(name, value);
}

// Combo box.

ComboBox::ComboBox(const ControlSite& site) : ListControl(site, ControlKind::ComboBox) {
    BackColor(kListBackground);
    ForeColor(kListText);
}

ComboBox::ComboBox(const ComboBox& model)
    : ListControl(model), style_(model.style_), text_(model.text_), dropDown_(0) {
    Change = model.Change;
    DropDown = model.DropDown;
}

ComboBox::~ComboBox() {
    // The list window's user data points at this box, so the window must not outlive it.
    CloseDropDown();
}

std::unique_ptr<Control> ComboBox::MakeSibling() const {
    return std::unique_ptr<ComboBox>(new ComboBox(*this));
}

int ComboBox::FittedHeight(int height) const {
    if (style_ == kSimpleCombo) return height;
    // Except in the simple style the height follows the font, whatever was asked for: a 13-pixel
    // row makes 21 pixels, which is 315 twips at 15 to the pixel.
    return PixelsToTwipsY(RowHeight() + 8);
}

void ComboBox::Style(int style) {
    if (style < kDropdownCombo || style > kDropdownList) vb::Raise(vb::kInvalidPropertyValue);
    // The style is stored before Move, because FittedHeight depends on it.
    style_ = style;
    Move(Left(), Top(), Width(), Height());
}

void ComboBox::Text(std::u16string_view text) {
    // A drop-down list can only show one of its items, so setting its text chooses the first
    // match, without regard to case, and raises Click if the selection changes; a text not in the
    // list is an error.
    if (style_ == kDropdownList) {
        for (int i = 0; i < ListCount(); ++i) {
            if (text::EqualsNoCase(items()[i].text, text)) {
                ListIndex(i);
                return;
            }
        }
        vb::Raise(383, {}, u"'Text' property is read-only");
    }
    // The other styles take any text. An item that matches exactly, case included, becomes the
    // selection without a Click, and no match leaves -1. This comes before SetText, so a Change
    // handler already sees the right ListIndex.
    int match = -1;
    for (int i = 0; i < ListCount() && match < 0; ++i)
        if (items()[i].text == text) match = i;
    SetListIndexQuietly(match);
    SetText(text);
}

void ComboBox::SetText(std::u16string_view text) {
    // Setting the text already shown raises no Change.
    if (text_ == text) return;
    text_ = text;
    if (hWnd()) win::SetWindowText(hWnd(), text_);
    Invalidate();
    if (style_ != kDropdownList) Raise(Change);
}

void ComboBox::Selected() {
    // The edit part shows the selected item; choosing from the list raises Click, not Change.
    const std::u16string item = List(ListIndex());
    // The list is scrolled and repainted before the texts are compared, since two rows may hold
    // the same text and the highlight must still move between them.
    KeepSelectionInDropDown();
    if (dropDown_) gdi::InvalidateRect(dropDown_, std::nullopt, false);
    if (text_ == item) return;
    text_ = item;
    if (hWnd()) win::SetWindowText(hWnd(), text_);
}

bool ComboBox::UserChar(int keyAscii) {
    if (style_ == kDropdownList && keyAscii > 32 && ListCount() > 0) {
        // The next item after the selected one, round to the start, whose first letter it is.
        const char16_t typed = text::Lower(char16_t(keyAscii));
        for (int step = 1; step <= ListCount(); ++step) {
            // With 5 items and item 3 selected, the search visits 4, 0, 1, 2 and then 3 itself.
            // With none selected it starts at 0. Coming back to the selected item changes nothing.
            const int i = (ListIndex() + step) % ListCount();
            const std::u16string& item = items()[i].text;
            if (!item.empty() && text::Lower(item[0]) == typed) {
                ListIndex(i);
                break;
            }
        }
        return true;
    }
    // What arrives here is a control character, or in a drop-down list also a blank or any key
    // while the list is empty. Backspace shortens an editable text by its last character; Enter,
    // Escape and other control characters are returned as not used.
    if (style_ == kDropdownList || keyAscii < 32) {
        if (keyAscii == vbKeyBack && style_ != kDropdownList && !text_.empty())
            SetText(std::u16string_view(text_).substr(0, text_.size() - 1));
        return keyAscii >= 32 || keyAscii == vbKeyBack;
    }
    std::u16string next = text_;
    next.push_back(static_cast<char16_t>(keyAscii));
    // A typed text is no longer the chosen item, so the selection is dropped, without a Click,
    // before Change is raised.
    SetListIndexQuietly(-1);
    SetText(next);
    return true;
}

// The drop-down list: a window of its own ("ComboLBox") below the box, owned by the form's
// window, listing up to eight rows, scrolled; a click on a row picks it and closes the list.
void ComboBox::UserClick(win::POINT) {
    if (style_ == kSimpleCombo) return;
    if (dropDown_)
        CloseDropDown();
    else
        OpenDropDown();
}

namespace {
win::LRESULT DropDownProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                          win::LPARAM lParam) {
    // The user data is 0 until OpenDropDown sets it and again once CloseDropDown has begun, so
    // messages sent during creation and destruction go to the default procedure.
    auto* combo = reinterpret_cast<ComboBox*>(win::GetWindowUserData(hwnd));
    if (combo && message == gdi::WM_PAINT) {
        gdi::PAINTSTRUCT paint;
        if (auto dc = gdi::BeginPaint(hwnd, paint))
            combo->PaintDropDown(*dc, win::GetClientRect(hwnd));
        gdi::EndPaint(hwnd, paint);
        return 0;
    }
    if (combo && message == kMsgLButtonUp) {
        // A row is picked when the button comes up. Its Click handler may do away with the box, so
        // combo is not used after this call.
        combo->DropDownClick({win::LowWord(lParam), win::HighWord(lParam)},
                             win::GetClientRect(hwnd));
        return 0;
    }
    if (combo && message == win::WM_MOUSEWHEEL) {
        combo->ScrollDropDown(combo->DropDownTopIndex() + WheelRows(wParam));
        return 0;
    }
    return win::DefWindowProc(hwnd, message, wParam, lParam);
}
}  // namespace

int ComboBox::DropDownRows() const {
    // An empty list still opens with the height of one row.
    return std::clamp(ListCount(), 1, kDropDownRows);
}

void ComboBox::ScrollDropDown(int topIndex) {
    // With 20 items and 8 rows shown the top goes no further than 12, so no blank rows appear
    // below the last item. Callers can therefore pass any index, even a negative one.
    const int top = std::clamp(topIndex, 0, std::max(0, ListCount() - DropDownRows()));
    if (top == dropTop_) return;
    dropTop_ = top;
    if (dropDown_) gdi::InvalidateRect(dropDown_, std::nullopt, false);
}

void ComboBox::KeepSelectionInDropDown() {
    const int selected = ListIndex();
    if (selected < 0) return ScrollDropDown(dropTop_);  // the list may have become shorter
    if (selected < dropTop_)
        ScrollDropDown(selected);
    else if (selected >= dropTop_ + DropDownRows())
        ScrollDropDown(selected - DropDownRows() + 1);
}

ComboBox::ScrollBarParts ComboBox::DropDownScrollBar(const win::RECT& area) const {
    const int left = area.right - kScrollBarWidth;
    // Each arrow takes at most half the height, so the two never overlap in a low list.
    const int arrow = std::min(kScrollBarWidth, area.height() / 2);
    const win::RECT up{left, area.top, area.right, area.top + arrow};
    const win::RECT down{left, area.bottom - arrow, area.right, area.bottom};
    const win::RECT track{left, up.bottom, area.right, down.top};
    // The thumb is as long as the share of the list shown, at least 8 pixels, and stands where
    // the first row shown stands in the list.
    const int count = std::max(1, ListCount());
    // A track of 100 pixels with 8 of 20 items shown has a thumb of 40. The track's own height
    // caps it, so the minimum of 8 cannot push it past the end.
    const int length =
        std::min(track.height(), std::max(8, track.height() * DropDownRows() / count));
    // Here the range is 12, so with the top at 6 the thumb stands (100 - 40) * 6 / 12 = 30 pixels
    // down the track. At least 1 avoids dividing by zero when all items fit.
    const int range = std::max(1, ListCount() - DropDownRows());
    const int top = track.top + (track.height() - length) * dropTop_ / range;
    return {up, track, {left, top, area.right, top + length}, down};
}

void ComboBox::DropDownClick(win::POINT point, const win::RECT& area) {
    // An arrow moves one row and the track above or below the thumb a whole page; a click on the
    // thumb does nothing. In each case the list stays open.
    if (DropDownScrolls() && point.x >= area.right - kScrollBarWidth) {
        const ScrollBarParts bar = DropDownScrollBar(area);
        if (point.y < bar.up.bottom)
            ScrollDropDown(dropTop_ - 1);
        else if (point.y >= bar.down.top)
            ScrollDropDown(dropTop_ + 1);
        else if (point.y < bar.thumb.top)
            ScrollDropDown(dropTop_ - DropDownRows());
        else if (point.y >= bar.thumb.bottom)
            ScrollDropDown(dropTop_ + DropDownRows());
        return;
    }
    const int row = dropTop_ + point.y / std::max(1, RowHeight());
    // The list closes even when the click hit no item. ListIndex comes last, so the Click handler
    // runs with the list already closed and nothing here follows it.
    CloseDropDown();
    if (point.y >= 0 && row < ListCount()) ListIndex(row);
}

win::LRESULT ComboBox::OnMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // The list window is shown without being activated, so the wheel can reach the box instead;
    // while the list is open it scrolls the list and leaves the selection alone.
    if (message == win::WM_MOUSEWHEEL && dropDown_) {
        ScrollDropDown(dropTop_ + WheelRows(wParam));
        return 0;
    }
    return ListControl::OnMessage(message, wParam, lParam);
}

void ComboBox::OpenDropDown() {
    if (!hWnd() || dropDown_) return;
    // The handler often fills the list, so it runs before the rows are counted and the window is
    // sized. It may also unload the form, which is why the box's window is checked again.
    Raise(DropDown);
    if (!hWnd()) return;
    win::RegisterClass({.name = std::u16string(kComboListClass), .proc = DropDownProc});
    const win::RECT box = win::GetWindowRect(hWnd());
    // The 2 extra pixels are for the border, one above and one below the rows.
    const win::RECT list{box.left, box.bottom, box.right,
                         box.bottom + DropDownRows() * RowHeight() + 2};
    dropTop_ = 0;
    // Taken after the DropDown event, so Escape goes back to a selection that the handler made.
    selectedAtOpen_ = ListIndex();
    // The scroll position is settled before the window exists, so its first painting already shows
    // the selected row.
    KeepSelectionInDropDown();
    dropDown_ = win::CreateWindow({.className = std::u16string(kComboListClass),
                                   .style = win::WS_POPUP | win::WS_BORDER,
                                   .exStyle = win::WS_EX_TOPMOST | win::WS_EX_TOOLWINDOW,
                                   .rect = list,
                                   .owner = form_.hWnd()});
    if (!dropDown_) return;
    // The window needs its box before it is shown, or the first WM_PAINT would go to the default
    // procedure and no rows would be drawn.
    win::SetWindowUserData(dropDown_, reinterpret_cast<std::intptr_t>(this));
    win::ShowWindow(dropDown_, win::SW_SHOWNA);
    gdi::UpdateWindow(dropDown_);  // its rows show at once, not once something touches it
    Invalidate();                  // the arrow button shows pushed in
}

bool ComboBox::UserKey(int keyCode, int shift) {
    if (dropDown_ && (keyCode == vbKeyReturn || keyCode == vbKeyEscape)) {
        CloseDropDown();
        // Arrow keys change the selection while the list is open, and Escape takes that back,
        // raising Click if it had changed. The bound is checked because the list may have become
        // shorter since; -1 passes and clears the selection.
        if (keyCode == vbKeyEscape && selectedAtOpen_ < ListCount()) ListIndex(selectedAtOpen_);
        return true;
    }
    return ListControl::UserKey(keyCode, shift);
}

void ComboBox::CloseDropDown() {
    if (!dropDown_) return;
    // The handle and the link to this box are cleared before the window is destroyed, so messages
    // sent during its destruction no longer reach the box, and a nested call finds nothing to
    // close.
    const win::HWND list = std::exchange(dropDown_, 0);
    win::SetWindowUserData(list, 0);
    win::DestroyWindow(list);
    Invalidate();
}

bool ComboBox::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (IsMember(name, u"Text")) {
        out = com::Variant(std::u16string_view(text_));
    } else if (IsMember(name, u"Style")) {
        out = com::Variant(LONG(style_));
    } else {
        return ListControl::GetOwn(name, out);
    }
    return true;
}

bool ComboBox::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (IsMember(name, u"Text")) {
        Text(TextOf(value));
        return true;
    }
    return ListControl::LetOwn(name, value);
}

}  // namespace vl::forms
