// The shape control: a rectangle drawn by the window it sits in, with no window and no events of
// its own. The pointer passes through it to what lies below.
#pragma once

#include "platform/forms/control.h"

namespace vl::forms {

class Shape : public Control {
public:
    explicit Shape(const ControlSite& site);
    void Paint(gdi::DC& dc) const override;
    std::unique_ptr<Control> MakeSibling() const override;

    OLE_COLOR BorderColor() const { return borderColor_; }
    void BorderColor(OLE_COLOR colour);
    // Pixels; at least 1.
    int BorderWidth() const { return borderWidth_; }
    void BorderWidth(int width);
    int BorderStyle() const { return borderStyle_; }  // 0 no outline, 1 solid
    void BorderStyle(int style);
    int BackStyle() const { return backStyle_; }  // 0 transparent, 1 filled with BackColor
    void BackStyle(int style);

protected:
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;

private:
    OLE_COLOR borderColor_ = 0x80000012u;  // the system's window text
    int borderWidth_ = 1;
    int borderStyle_ = 1;
    int backStyle_ = 0;
};

}  // namespace vl::forms
