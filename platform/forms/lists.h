// The list box and the combo box, over one list of items.
//
// Items: AddItem puts an item at the end, or in order when Sorted (letter case ignored), or at an
// index; NewIndex is where the last one went. List(i) and ItemData(i) read and change an item;
// an index outside 0..ListCount-1 raises error 381, as does AddItem's beyond ListCount; RemoveItem
// and Clear raise no event.
//
// ListIndex is the selected item, -1 for none. A set from code to another index raises Click once;
// a set to the index it has raises nothing; an index outside -1..ListCount-1 raises error 380.
// The user's pick (a click on a row, or the arrow keys) sets it the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/control.h"

namespace vl::forms {

class ListControl : public Control {
public:
    void AddItem(std::u16string_view item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return static_cast<int>(items_.size()); }
    std::u16string List(int index) const;
    void List(int index, std::u16string_view item);
    std::int32_t ItemData(int index) const;
    void ItemData(int index, std::int32_t data);
    int NewIndex() const { return newIndex_; }
    bool Sorted() const { return sorted_; }
    void Sorted(bool sorted) { sorted_ = sorted; }
    int ListIndex() const { return listIndex_; }
    void ListIndex(int index);

    std::function<void()> Click, DblClick;

    // The height of one row in pixels, from the control's font.
    int RowHeight() const;

protected:
    ListControl(const ControlSite& site, ControlKind kind) : Control(site, kind) {}
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;
    // The selection moved (before Click): the combo box's text follows it.
    virtual void Selected() {}
    void CheckIndex(int index) const;
    bool UserKey(int keyCode, int shift) override;

    struct Item {
        std::u16string text;
        std::int32_t data = 0;
    };
    const std::vector<Item>& items() const { return items_; }
    void SetListIndexQuietly(int index) { listIndex_ = index; }

private:
    std::vector<Item> items_;
    int newIndex_ = -1;
    int listIndex_ = -1;
    bool sorted_ = false;
};

class ListBox : public ListControl {
public:
    void Paint(gdi::DC& dc) const override;
    explicit ListBox(const ControlSite& site);
    std::unique_ptr<Control> MakeSibling() const override;
    // The selected item's text ("" when none).
    std::u16string Text() const;
    // The first row shown.
    int TopIndex() const { return topIndex_; }
    void TopIndex(int index);
    // The row under the pointer is selected as the button goes down (Click when it changes), as
    // the platform's list box does, before MouseDown is raised.
    void UserPress(win::POINT point) override;
    bool UserDoubleClick(win::POINT) override;

protected:
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;
    void Selected() override;

private:
    int topIndex_ = 0;
};

class ComboBox : public ListControl {
public:
    void Paint(gdi::DC& dc) const override;
    explicit ComboBox(const ControlSite& site);
    ComboBox(const ComboBox& model);  // no drop-down of its own
    ~ComboBox() override;
    std::unique_ptr<Control> MakeSibling() const override;

    enum : int { kDropdownCombo = 0, kSimpleCombo = 1, kDropdownList = 2 };
    int Style() const { return style_; }
    void Style(int style);
    // The edit part's text, or the selected item's for a drop-down list. Setting it on a
    // drop-down list selects the item of that text (letter case ignored), error 383 when there is
    // none; on the other styles it sets the edit text (Change when it differs) and selects the
    // item of exactly that text, if any, without Click.
    const std::u16string& Text() const { return text_; }
    void Text(std::u16string_view text);

    std::function<void()> Change, DropDown;

    // The drop-down list ("ComboLBox") while it is open, else 0. It shows at most kDropDownRows
    // rows; a longer list scrolls, with a scroll bar at its right: its arrows move one row, the
    // track beside the thumb a page, the wheel three rows a notch. It opens scrolled to show the
    // selected item, and the selection the arrow keys move stays in view.
    static constexpr int kDropDownRows = 8;
    static constexpr int kScrollBarWidth = 16;
    win::HWND DropDownWindow() const { return dropDown_; }
    void CloseDropDown();
    // The first row the drop-down list shows; scrolling is clamped to the list.
    int DropDownTopIndex() const { return dropTop_; }
    void ScrollDropDown(int topIndex);
    int DropDownRows() const;
    bool DropDownScrolls() const { return ListCount() > kDropDownRows; }
    // The drop-down list's look: its rows from the first shown, and its scroll bar.
    void PaintDropDown(gdi::DC& dc, const win::RECT& area) const;
    // A click in the drop-down list at a point of its client area: a row picks it and closes the
    // list; the scroll bar scrolls.
    void DropDownClick(win::POINT point, const win::RECT& area);
    // The scroll bar's parts in a drop-down list of `area`: the thumb between the two arrows.
    struct ScrollBarParts {
        win::RECT up, track, thumb, down;
    };
    ScrollBarParts DropDownScrollBar(const win::RECT& area) const;
    void UserClick(win::POINT point) override;
    // In a drop-down list, a character selects the next item that starts with it.
    bool UserChar(int keyAscii) override;
    // While the list is open, Enter closes it keeping the item the arrow keys moved to, and
    // Escape closes it going back to the item selected when it opened (Click when that differs);
    // neither reaches the form's default or cancel button.
    bool UserKey(int keyCode, int shift) override;
    bool WantsReturn() const override { return dropDown_ != 0; }
    bool WantsEscape() const override { return dropDown_ != 0; }

protected:
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;
    void Selected() override;
    // Its height is its font's: a Height set is ignored (and error 383 by name), as the
    // language's combo boxes have it, except for the simple style.
    int FittedHeight(int height) const override;
    // The wheel scrolls the open drop-down list.
    win::LRESULT OnMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    void OpenDropDown();
    void SetText(std::u16string_view text);
    void KeepSelectionInDropDown();

    int style_ = kDropdownCombo;
    std::u16string text_;
    win::HWND dropDown_ = 0;
    int dropTop_ = 0;
    int selectedAtOpen_ = -1;  // the item to go back to when Escape closes the list
};

}  // namespace vl::forms
