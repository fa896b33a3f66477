/*
 * Shows the desktop's font dialog for a control and keeps the font the user picks. The same
 * members are input and output: ShowFont fills a request from them, waits for the dialog and
 * writes the choice back only if there is one. GetOwn and LetOwn reach those members by name, and
 * a value written there has no effect on the dialog until the next ShowFont.
 */
#include "platform/forms/common_dialog.h"

#include "platform/desktop/common_dialogs.h"
#include "platform/forms/form.h"
#include "platform/forms/late_binding.h"
#include "platform/vb/error.h"

namespace vl::forms {

std::unique_ptr<Control> CommonDialog::MakeSibling() const {
    return std::unique_ptr<CommonDialog>(new CommonDialog(*this));
}

void CommonDialog::ShowFont() {
    // flags_ starts at 0, so a caller has to set a font source first. cdlCFEffects alone is not
    // enough: 0x100 & 0x3 is 0 and the error is raised.
    if ((flags_ & cdlCFBoth) == 0) vb::Raise(kCommonDialogNoFonts, {}, u"No fonts exist.");
    desktop::FontDialogRequest request;
    // The control has no window of its own, so the form's window owns the dialog.
    request.owner = form_.WindowOf(nullptr);
    request.initial = {.name = fontName_,
                       .size = fontSize_,
                       .bold = bold_,
                       .italic = italic_,
                       .underline = underline_,
                       .strikethrough = strikethru_};
    request.flags = static_cast<std::uint32_t>(flags_);
    const std::optional<desktop::FontChoice> choice = desktop::ShowFontDialog(request);
    if (!choice) {
        // Either way out comes before the members are written, so cancelling keeps the old font
        // with or without the error.
        if (cancelError_) vb::Raise(kCommonDialogCancel, {}, u"Cancel was selected.");
        return;
    }
    fontName_ = choice->name;
    fontSize_ = choice->size;
    bold_ = choice->bold;
    italic_ = choice->italic;
    underline_ = choice->underline;
    strikethru_ = choice->strikethrough;
}

// False sends Control::Get on to the shared members, and out is then left untouched.
bool CommonDialog::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (IsMember(name, u"FontName")) {
        out = com::Variant(std::u16string_view(fontName_));
    } else if (IsMember(name, u"FontSize")) {
        out = com::Variant(fontSize_);
    } else if (IsMember(name, u"FontBold")) {
        out = com::Variant(bold_);
    } else if (IsMember(name, u"FontItalic")) {
        out = com::Variant(italic_);
    } else if (IsMember(name, u"FontUnderline")) {
        out = com::Variant(underline_);
    } else if (IsMember(name, u"FontStrikethru")) {
        out = com::Variant(strikethru_);
    } else if (IsMember(name, u"Flags")) {
        out = com::Variant(LONG(flags_));
    } else if (IsMember(name, u"CancelError")) {
        out = com::Variant(cancelError_);
    } else {
        return false;
    }
    return true;
}

bool CommonDialog::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (IsMember(name, u"FontName")) {
        fontName_ = TextOf(value);
    } else if (IsMember(name, u"FontSize")) {
        fontSize_ = DoubleOf(value);
    } else if (IsMember(name, u"FontBold")) {
        bold_ = BoolOf(value);
    } else if (IsMember(name, u"FontItalic")) {
        italic_ = BoolOf(value);
    } else if (IsMember(name, u"FontUnderline")) {
        underline_ = BoolOf(value);
    } else if (IsMember(name, u"FontStrikethru")) {
        strikethru_ = BoolOf(value);
    } else if (IsMember(name, u"Flags")) {
        flags_ = LongOf(value);
    } else if (IsMember(name, u"CancelError")) {
        cancelError_ = BoolOf(value);
    } else {
        return false;
    }
    return true;
}

}  // namespace vl::forms
