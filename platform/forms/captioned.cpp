/*
 * Keeps a control's caption in step with its window title and its look, and finds the access key
 * in it.
 */
#include "platform/forms/captioned.h"

#include "platform/forms/late_binding.h"
#include "platform/win/window.h"

namespace vl::forms {

// A pair "&&" is stepped over whole, so "A && &B" gives "B". The loop stops one short of the end,
// so a lone "&" there gives 0.
char16_t AccessKeyOf(std::u16string_view caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1];
    }
    return 0;
}

void CaptionedControl::Caption(std::u16string_view caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    if (hWnd()) win::SetWindowText(hWnd(), caption_);
    // Runs before the repaint request, so a control that resizes itself here is painted at its new
    // size.
    CaptionChanged();
    Invalidate();
}

char16_t CaptionedControl::AccessKey() const {
    return AccessKeyOf(caption_);
}

bool CaptionedControl::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (!IsMember(name, u"Caption")) return false;
    out = com::Variant(std::u16string_view(caption_));
    return true;
}

bool CaptionedControl::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (!IsMember(name, u"Caption")) return false;
    Caption(TextOf(value));
    return true;
}

}  // namespace vl::forms
