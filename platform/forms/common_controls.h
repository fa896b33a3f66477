// The slider, the tab strip and the progress bar.
//
// Slider.Value and ProgressBar.Value must lie within Min..Max (error 380 otherwise). A slider
// raises Change when its Value is set from code to another value (nothing for the same value),
// and Scroll then Change each time the user moves it to another value: the left button going
// down beside the thumb moves it by LargeChange towards the pointer; going down on the thumb, the
// thumb follows the pointer to the nearest position while the button is held (the slider holds
// the mouse meanwhile, so the pointer may leave it) and settles where the button comes up, before
// MouseUp is raised; the arrow keys move it by SmallChange, Home and End to its ends. A tab strip
// raises Click when another tab becomes selected, from code or by the user's click; selecting the
// selected tab raises nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/control.h"

namespace vl::forms {

// Where a slider `width` pixels wide, of positions `min` to `max`, has its thumb's centre at
// `position`, in pixels from its left edge.
int SliderThumbX(int width, int min, int max, int position);

class Slider : public Control {
public:
    void Paint(gdi::DC& dc) const override;
    explicit Slider(const ControlSite& site) : Control(site, ControlKind::Slider) {}
    std::unique_ptr<Control> MakeSibling() const override;
    int Value() const { return value_; }
    void Value(int value);
    int Min() const { return min_; }
    void Min(int min);
    int Max() const { return max_; }
    void Max(int max);
    int SmallChange() const { return smallChange_; }
    void SmallChange(int change) { smallChange_ = change; }
    int LargeChange() const { return largeChange_; }
    void LargeChange(int change) { largeChange_ = change; }
    int TickFrequency() const { return tickFrequency_; }
    void TickFrequency(int frequency) { tickFrequency_ = frequency; }

    std::function<void()> Change, Scroll, Click;

    // The thumb's centre, in pixels from the control's left edge; and the position whose thumb
    // lies nearest a point that far from the edge.
    int ThumbX() const;
    int PositionAt(int x) const;
    void UserPress(win::POINT point) override;
    void UserDrag(win::POINT point) override;
    void UserRelease(win::POINT point) override;
    void UserClick(win::POINT point) override;
    bool UserKey(int keyCode, int shift) override;

protected:
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;

private:
    void UserMove(int to);
    int value_ = 0, min_ = 0, max_ = 10;
    int smallChange_ = 1, largeChange_ = 5, tickFrequency_ = 1;
    // While the thumb is dragged: where on it the pointer took it, from its centre.
    std::optional<int> grip_;
};

class TabStrip;

// One tab of a tab strip; Index counts from 1.
class Tab {
public:
    int Index() const { return index_; }
    const std::u16string& Key() const { return key_; }
    const std::u16string& Caption() const { return caption_; }
    void Caption(std::u16string_view caption);
    const std::u16string& ToolTipText() const { return toolTip_; }
    void ToolTipText(std::u16string_view text) { toolTip_ = text; }
    const std::u16string& Tag() const { return tag_; }
    void Tag(std::u16string_view tag) { tag_ = tag; }
    bool Selected() const;
    void Selected(bool selected);
    // The tab's rectangle in the strip, pixels.
    win::RECT Rect() const;
    // Its place in twips, in the tab strip's container (as the form's controls are placed).
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    // Late binding, as the localisation loops reach Tabs(i).Caption (error 438 otherwise).
    com::Variant Get(std::u16string_view property) const;
    void Let(std::u16string_view property, const com::Variant& value);

private:
    friend class TabStrip;
    Tab(TabStrip& strip, std::u16string key, std::u16string caption)
        : strip_(strip), key_(std::move(key)), caption_(std::move(caption)) {}
    TabStrip& strip_;
    int index_ = 0;
    std::u16string key_;
    std::u16string caption_;
    std::u16string toolTip_;
    std::u16string tag_;
};

class TabStrip : public Control {
public:
    void Paint(gdi::DC& dc) const override;
    explicit TabStrip(const ControlSite& site) : Control(site, ControlKind::TabStrip) {}

    // The Tabs collection. Add puts a tab at `index` (1..Count+1; 0 the end); error 35602 when
    // the key is not unique, 35600 when an index is out of bounds, 35601 when a key is not found.
    // The first tab added is selected.
    Tab& Add(int index, std::u16string_view key, std::u16string_view caption);
    int Count() const { return static_cast<int>(tabs_.size()); }
    Tab& Tabs(int index) const;
    Tab& Tabs(std::u16string_view key) const;
    void Remove(int index);
    void Clear();
    // The selected tab; error 91 when there is none.
    Tab& SelectedItem() const;
    void SelectedItem(Tab& tab);

    std::function<void()> Click;

    void UserClick(win::POINT point) override;
    bool UserKey(int keyCode, int shift) override;
    void TabChanged() { Invalidate(); }
    // The tabs' rectangles, pixels, left to right.
    std::vector<win::RECT> TabRects() const;

private:
    void Select(Tab* tab);
    void Renumber();
    std::vector<std::unique_ptr<Tab>> tabs_;
    Tab* selected_ = nullptr;
};

class ProgressBar : public Control {
public:
    void Paint(gdi::DC& dc) const override;
    explicit ProgressBar(const ControlSite& site) : Control(site, ControlKind::ProgressBar) {}
    std::unique_ptr<Control> MakeSibling() const override;
    double Value() const { return value_; }
    void Value(double value);
    double Min() const { return min_; }
    void Min(double min);
    double Max() const { return max_; }
    void Max(double max);

protected:
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;

private:
    double value_ = 0, min_ = 0, max_ = 100;
};

}  // namespace vl::forms
