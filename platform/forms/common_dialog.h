// The common-dialog control: the platform's font dialog as the forms language's control offers
// it. It has no window and is not seen on the form. ShowFont opens the dialog (desktop's
// common_dialogs.h), owned by the form's window, with the control's font members, and takes the
// user's choice back into them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/forms/control.h"

namespace vl::forms {

// The control's errors, with the language's texts.
constexpr std::int32_t kCommonDialogCancel = 32755;   // "Cancel was selected."
constexpr std::int32_t kCommonDialogNoFonts = 24574;  // "No fonts exist."

// Flags of the font dialog, as the language numbers them.
enum CommonDialogFontFlags : std::int32_t {
    cdlCFScreenFonts = 0x1,
    cdlCFPrinterFonts = 0x2,
    cdlCFBoth = 0x3,
    cdlCFEffects = 0x100,  // underline, strikethrough and colour offered
};

class CommonDialog : public Control {
public:
    explicit CommonDialog(const ControlSite& site) : Control(site, ControlKind::CommonDialog) {}
    std::unique_ptr<Control> MakeSibling() const override;

    const std::u16string& FontName() const { return fontName_; }
    void FontName(std::u16string_view name) { fontName_ = name; }
    double FontSize() const { return fontSize_; }  // points; 0 when none was chosen
    void FontSize(double points) { fontSize_ = points; }
    bool FontBold() const { return bold_; }
    void FontBold(bool on) { bold_ = on; }
    bool FontItalic() const { return italic_; }
    void FontItalic(bool on) { italic_ = on; }
    bool FontUnderline() const { return underline_; }
    void FontUnderline(bool on) { underline_ = on; }
    bool FontStrikethru() const { return strikethru_; }
    void FontStrikethru(bool on) { strikethru_ = on; }
    std::int32_t Flags() const { return flags_; }
    void Flags(std::int32_t flags) { flags_ = flags; }
    // Whether Cancel raises error 32755; without it a cancelled dialog leaves the members as
    // they were.
    bool CancelError() const { return cancelError_; }
    void CancelError(bool on) { cancelError_ = on; }

    // Shows the font dialog, modal: the thread's messages run while it is up. Error 24574 when
    // Flags asks for neither screen nor printer fonts. Without cdlCFEffects the dialog offers no
    // underline or strikethrough, and the choice comes back without them.
    void ShowFont();

protected:
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;

private:
    std::u16string fontName_;
    double fontSize_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    bool strikethru_ = false;
    std::int32_t flags_ = 0;
    bool cancelError_ = false;
};

}  // namespace vl::forms
