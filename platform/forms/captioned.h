// The part that every control with a Caption shares: the caption itself, its access key ("&Play"
// makes Alt+P reach the control) and its window title.
#pragma once

#include <string>
#include <string_view>

#include "platform/forms/control.h"

namespace vl::forms {

class CaptionedControl : public Control {
public:
    const std::u16string& Caption() const { return caption_; }
    void Caption(std::u16string_view caption);
    char16_t AccessKey() const override;
    // After the caption changed (a label that sizes itself to it).
    virtual void CaptionChanged() {}

protected:
    CaptionedControl(const ControlSite& site, ControlKind kind) : Control(site, kind) {}
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;
    std::u16string WindowTitle() const override { return caption_; }

private:
    std::u16string caption_;
};

// The access key of a caption: the character after the first "&" that is not "&&"; 0 when none.
char16_t AccessKeyOf(std::u16string_view caption);

}  // namespace vl::forms
