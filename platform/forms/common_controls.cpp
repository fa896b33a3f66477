/*
 * Keeps the state behind a slider, a tab strip and a progress bar and turns input into changes of
 * it. Pointer and keys on a slider end in UserMove, which clamps, while code goes through Value,
 * which raises an error outside the range. The strip owns its tabs and points at the selected one,
 * and each tab refers back to the strip for its rectangle and selected state. Tab numbers start at
 * 1 but vector slots at 0, so Renumber must follow an insertion or removal. GetOwn and LetOwn
 * serve late binding and return false for a name they do not know.
 */
#include "platform/forms/common_controls.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/forms/keys.h"
#include "platform/forms/late_binding.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/text_metrics.h"
#include "platform/forms/twips.h"
#include "platform/vb/error.h"
#include "platform/win/window_input.h"

namespace vl::forms {
namespace {

constexpr int kSliderMargin = 12;  // from the control's edge to the thumb's centre at either end
constexpr int kThumbHalfWidth = 5;

}  // namespace

// Slider.

std::unique_ptr<Control> Slider::MakeSibling() const {
    // The copy takes the range, the value and the slider's own handlers along; Control's copy
    // constructor decides what is taken of the shared part.
    return std::unique_ptr<Slider>(new Slider(*this));
}

void Slider::Value(int value) {
    if (value < min_ || value > max_) vb::Raise(vb::kInvalidPropertyValue);
    // Change is for a change: the same value again raises nothing.
    if (value == value_) return;
    // Stored before Change is raised, so that a handler reading Value sees the new number.
    value_ = value;
    Invalidate();
    Raise(Change);
}

// An end moved past the other drags it along, and a value left outside is brought in through
// Value, which raises Change. With 0..10 and value 3, Min(20) first makes the range 20..20, so
// Value(20) then passes its check.
void Slider::Min(int min) {
    min_ = min;
    if (max_ < min_) max_ = min_;
    if (value_ < min_) Value(min_);
    Invalidate();
}

// With 0..10 and value 7, Max(5) lowers the value to 5 and raises Change. min_ is adjusted before
// Value is called because Value checks both ends.
void Slider::Max(int max) {
    max_ = max;
    if (min_ > max_) min_ = max_;
    if (value_ > max_) Value(max_);
    Invalidate();
}

int SliderThumbX(int width, int min, int max, int position) {
    // A range of one position would divide by zero, and a narrow control has no track between its
    // margins; the thumb then sits in the middle.
    if (max == min || width <= 2 * kSliderMargin) return width / 2;
    // Multiplying before dividing keeps the fraction: a width of 124 leaves 100 pixels of track,
    // so position 3 of 0..10 lies at 12 + 100 * 3 / 10 = 42.
    return kSliderMargin + (width - 2 * kSliderMargin) * (position - min) / (max - min);
}

int Slider::ThumbX() const {
    return SliderThumbX(TwipsToPixelsX(Width()), min_, max_, value_);
}

int Slider::PositionAt(int x) const {
    const int usable = TwipsToPixelsX(Width()) - 2 * kSliderMargin;
    // Without a range or a track there is nothing to map, and returning the current value makes a
    // drag change nothing.
    if (max_ == min_ || usable <= 0) return value_;
    const int span = max_ - min_;
    // The nearest position: half a step rounds away from the start.
    const int offset = std::clamp(x - kSliderMargin, 0, usable);
    // Adding usable to the doubled product adds half a step before the division truncates. With
    // usable 100 and span 10, offset 34 gives 780 / 200 = 3 and offset 35 gives 800 / 200 = 4.
    return min_ + (offset * span * 2 + usable) / (usable * 2);
}

void Slider::UserMove(int to) {
    // Clamping comes before the comparison, so a step beyond an end already reached raises no
    // events.
    to = std::clamp(to, min_, max_);
    if (to == value_) return;
    value_ = to;
    Invalidate();
    Raise(Scroll);
    Raise(Change);
}

void Slider::UserPress(win::POINT point) {
    const int thumb = ThumbX();
    if (point.x < thumb - kThumbHalfWidth) {
        UserMove(value_ - largeChange_);
    } else if (point.x > thumb + kThumbHalfWidth) {
        UserMove(value_ + largeChange_);
    } else {
        // The offset keeps the thumb from jumping to the pointer: taken 3 pixels right of its
        // centre, it is later placed for point.x - 3.
        grip_ = point.x - thumb;
        win::SetCapture(hWnd());
    }
}

void Slider::UserDrag(win::POINT point) {
    // The optional tells a grip at the exact centre, offset 0, from no grip at all.
    if (grip_) UserMove(PositionAt(point.x - *grip_));
}

void Slider::UserRelease(win::POINT point) {
    if (!grip_) return;
    // The final position is applied while grip_ is still set, since UserDrag does nothing without
    // it.
    UserDrag(point);
    grip_.reset();
    win::ReleaseCapture();
}

void Slider::UserClick(win::POINT) {
    Raise(Click);
}

// The result says whether the slider uses the key, not whether it moved: Right at the upper end
// still returns true.
bool Slider::UserKey(int keyCode, int) {
    switch (keyCode) {
        case vbKeyLeft:
        case vbKeyUp:
            UserMove(value_ - smallChange_);
            return true;
        case vbKeyRight:
        case vbKeyDown:
            UserMove(value_ + smallChange_);
            return true;
        case vbKeyPageUp:
            UserMove(value_ - largeChange_);
            return true;
        case vbKeyPageDown:
            UserMove(value_ + largeChange_);
            return true;
        case vbKeyHome:
            UserMove(min_);
            return true;
        case vbKeyEnd:
            UserMove(max_);
            return true;
        default:
            return false;
    }
}

bool Slider::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (IsMember(name, u"Value")) {
        out = com::Variant(LONG(value_));
    } else if (IsMember(name, u"Min")) {
        out = com::Variant(LONG(min_));
    } else if (IsMember(name, u"Max")) {
        out = com::Variant(LONG(max_));
    } else if (IsMember(name, u"SmallChange")) {
        out = com::Variant(LONG(smallChange_));
    } else if (IsMember(name, u"LargeChange")) {
        out = com::Variant(LONG(largeChange_));
    } else if (IsMember(name, u"TickFrequency")) {
        out = com::Variant(LONG(tickFrequency_));
    } else {
        return false;
    }
    return true;
}

bool Slider::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (IsMember(name, u"Value")) {
        // Going through the setter gives a late-bound write the same range check, repaint and
        // Change as a direct call.
        Value(LongOf(value));
    } else if (IsMember(name, u"Min")) {
        Min(LongOf(value));
    } else if (IsMember(name, u"Max")) {
        Max(LongOf(value));
    } else if (IsMember(name, u"SmallChange")) {
        SmallChange(LongOf(value));
    } else if (IsMember(name, u"LargeChange")) {
        LargeChange(LongOf(value));
    } else if (IsMember(name, u"TickFrequency")) {
        TickFrequency(LongOf(value));
    } else {
        return false;
    }
    return true;
}

// Tabs.

void Tab::Caption(std::u16string_view caption) {
    caption_ = caption;
    // The caption sets the tab's width and so shifts the tabs after it, which is why the whole
    // strip is redrawn.
    strip_.TabChanged();
}

bool Tab::Selected() const {
    // SelectedItem raises an error without a selection, but Add and Remove keep one as long as the
    // strip has tabs.
    return &strip_.SelectedItem() == this;
}

void Tab::Selected(bool selected) {
    // Setting False leaves the selection alone; a tab is deselected by selecting another.
    if (selected) strip_.SelectedItem(*this);
}

win::RECT Tab::Rect() const {
    // A tab's left edge depends on the captions before it, so the whole row is laid out to find
    // one rectangle.
    return strip_.TabRects().at(index_ - 1);
}

int Tab::Left() const {
    return strip_.Left() + PixelsToTwipsX(Rect().left);
}

int Tab::Top() const {
    return strip_.Top() + PixelsToTwipsY(Rect().top);
}

int Tab::Width() const {
    return PixelsToTwipsX(Rect().width());
}

int Tab::Height() const {
    return PixelsToTwipsY(Rect().height());
}

com::Variant Tab::Get(std::u16string_view property) const {
    if (IsMember(property, u"Caption")) return com::Variant(std::u16string_view(caption_));
    if (IsMember(property, u"Key")) return com::Variant(std::u16string_view(key_));
    if (IsMember(property, u"Index")) return com::Variant(LONG(index_));
    if (IsMember(property, u"Tag")) return com::Variant(std::u16string_view(tag_));
    if (IsMember(property, u"ToolTipText")) return com::Variant(std::u16string_view(toolTip_));
    if (IsMember(property, u"Selected")) return com::Variant(Selected());
    if (IsMember(property, u"Left")) return com::Variant(LONG(Left()));
    if (IsMember(property, u"Top")) return com::Variant(LONG(Top()));
    if (IsMember(property, u"Width")) return com::Variant(LONG(Width()));
    if (IsMember(property, u"Height")) return com::Variant(LONG(Height()));
    vb::Raise(vb::kObjectDoesNotSupportMember);
}

// Key, Index and the four measures can be read by name but not written, and end in the same error
// as an unknown name.
void Tab::Let(std::u16string_view property, const com::Variant& value) {
    if (IsMember(property, u"Caption")) {
        Caption(TextOf(value));
    } else if (IsMember(property, u"Tag")) {
        Tag(TextOf(value));
    } else if (IsMember(property, u"ToolTipText")) {
        ToolTipText(TextOf(value));
    } else if (IsMember(property, u"Selected")) {
        Selected(BoolOf(value));
    } else {
        vb::Raise(vb::kObjectDoesNotSupportMember);
    }
}

// Tab strip.

Tab& TabStrip::Add(int index, std::u16string_view key, std::u16string_view caption) {
    // Tabs without a key are not compared, so several may lack one, while keys differing only in
    // case count as duplicates.
    if (!key.empty())
        for (const auto& tab : tabs_)
            if (text::EqualsNoCase(tab->Key(), key)) RaiseCollectionError(35602);
    if (index < 0 || index > Count() + 1) RaiseCollectionError(35600);
    // With 3 tabs, index 0 and index 4 both append at slot 3, and index 2 inserts at slot 1.
    const int at = index == 0 ? Count() : index - 1;
    auto tab = std::unique_ptr<Tab>(new Tab(*this, std::u16string(key), std::u16string(caption)));
    // The reference outlives the move and later insertions, because the vector shifts pointers and
    // not the tabs themselves.
    Tab& made = *tab;
    tabs_.insert(tabs_.begin() + at, std::move(tab));
    Renumber();
    // Set directly and not through Select, so the first tab becomes selected without a Click.
    if (!selected_) selected_ = &made;
    Invalidate();
    return made;
}

Tab& TabStrip::Tabs(int index) const {
    if (index < 1 || index > Count()) RaiseCollectionError(35600);
    return *tabs_[index - 1];
}

Tab& TabStrip::Tabs(std::u16string_view key) const {
    for (const auto& tab : tabs_)
        if (text::EqualsNoCase(tab->Key(), key)) return *tab;
    RaiseCollectionError(35601);
}

void TabStrip::Remove(int index) {
    Tab& tab = Tabs(index);
    // Cleared before erase destroys the tab, or selected_ would point at freed memory.
    if (selected_ == &tab) selected_ = nullptr;
    tabs_.erase(tabs_.begin() + (index - 1));
    Renumber();
    // The first remaining tab takes over, again without a Click. Removing an unselected tab leaves
    // the selection as it is.
    if (!selected_ && !tabs_.empty()) selected_ = tabs_.front().get();
    Invalidate();
}

void TabStrip::Clear() {
    tabs_.clear();
    selected_ = nullptr;
    Invalidate();
}

Tab& TabStrip::SelectedItem() const {
    if (!selected_) vb::Raise(vb::kObjectVariableNotSet);
    return *selected_;
}

void TabStrip::SelectedItem(Tab& tab) {
    Select(&tab);
}

void TabStrip::Select(Tab* tab) {
    // Click is for another tab: selecting the selected one raises nothing.
    if (!tab || tab == selected_) return;
    selected_ = tab;
    Invalidate();
    Raise(Click);
}

void TabStrip::Renumber() {
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        tabs_[i]->index_ = static_cast<int>(i) + 1;
}

std::vector<win::RECT> TabStrip::TabRects() const {
    // Tabs sit side by side along the top, each as wide as its caption plus a margin.
    std::vector<win::RECT> rects;
    const int height = LineHeight(GetFont()) + 8;
    int x = 2;
    for (const auto& tab : tabs_) {
        std::u16string shown;
        // Ampersands do not count towards the width: "&File" is measured as "File".
        for (char16_t ch : tab->Caption())
            if (ch != u'&') shown.push_back(ch);
        const int width = MeasureText(GetFont(), shown).cx + 12;
        // A caption 40 pixels wide makes a tab of 52, so the first spans 2 to 54 and the next
        // begins at 54.
        rects.push_back({x, 2, x + width, 2 + height});
        x += width;
    }
    return rects;
}

void TabStrip::UserClick(win::POINT point) {
    const auto rects = TabRects();
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Contains(point)) Select(tabs_[i].get());
}

bool TabStrip::UserKey(int keyCode, int) {
    if (!selected_) return false;
    // This number is 1-based, so the previous tab is in slot at - 2 and the next in slot at. At
    // either end the key is reported as unused.
    const int at = selected_->Index();
    if (keyCode == vbKeyLeft && at > 1) {
        Select(tabs_[at - 2].get());
        return true;
    }
    if (keyCode == vbKeyRight && at < Count()) {
        Select(tabs_[at].get());
        return true;
    }
    return false;
}

// Progress bar.

std::unique_ptr<Control> ProgressBar::MakeSibling() const {
    return std::unique_ptr<ProgressBar>(new ProgressBar(*this));
}

void ProgressBar::Value(double value) {
    if (value < min_ || value > max_) vb::Raise(vb::kInvalidPropertyValue);
    value_ = value;
    Invalidate();
}

void ProgressBar::Min(double min) {
    // Unlike the slider, the bar refuses an end that would exclude the value or cross the other
    // end. To go from 0..100 at value 0 to 10..100, set Value to 10 first and Min after it.
    if (min > max_ || value_ < min) vb::Raise(vb::kInvalidPropertyValue);
    min_ = min;
    Invalidate();
}

void ProgressBar::Max(double max) {
    // The check precedes the store, so a refused Max leaves the bar unchanged: at value 60,
    // Max(50) raises the error and the old end stays.
    if (max < min_ || value_ > max) vb::Raise(vb::kInvalidPropertyValue);
    max_ = max;
    Invalidate();
}

bool ProgressBar::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (IsMember(name, u"Value")) {
        out = com::Variant(value_);
    } else if (IsMember(name, u"Min")) {
        out = com::Variant(min_);
    } else if (IsMember(name, u"Max")) {
        out = com::Variant(max_);
    } else {
        return false;
    }
    return true;
}

bool ProgressBar::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (IsMember(name, u"Value")) {
        Value(DoubleOf(value));
    } else if (IsMember(name, u"Min")) {
        Min(DoubleOf(value));
    } else if (IsMember(name, u"Max")) {
        Max(DoubleOf(value));
    } else {
        return false;
    }
    return true;
}

}  // namespace vl::forms
