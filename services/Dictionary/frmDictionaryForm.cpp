#include "services/Dictionary/frmDictionaryForm.h"

#include "platform/forms/screen_object.h"

namespace vl::dictionary {
namespace {
constexpr int kKeyN = 78;
}

frmDictionaryForm& DictionaryWindow() {
    // Lives as long as the process, as the language's default instance of a form does.
    static auto* const window =
        new std::shared_ptr<frmDictionaryForm>(forms::New<frmDictionaryForm>());
    return **window;
}

void frmDictionaryForm::Design() {
    Caption(u"Definition");
    BorderStyle(forms::kBorderFixedSingle);
    KeyPreview(true);
    Add<forms::WebBrowser>(u"WebBrowser1", {120, 120, 7095, 5535});
    auto& close = Add<forms::CommandButton>(u"btnClose", {5520, 5760, 1575, 375});
    close.Caption(u"&Close");
    close.Click = [this] { Hide(); };
}

void frmDictionaryForm::Form_Load() {
    // The designed size is the client area's, where the controls lie.
    Move(Left(), Top(), kDictionaryWidth + Width() - ScaleWidth(),
         kDictionaryHeight + Height() - ScaleHeight());
}

// Ctrl+N would open a new browser window; a plain "n" still reaches the page.
void frmDictionaryForm::Form_KeyDown(int& keyCode, int shift) {
    if (keyCode == kKeyN && (shift & forms::kCtrlMask)) keyCode = 0;
}

void frmDictionaryForm::NavigateTopmost(const std::u16string& address) {
    Topmost(true);
    WebBrowser1->Navigate(address);
}

void frmDictionaryForm::CentreDialog() {
    Move((forms::Screen().Width() - Width()) / 2, (forms::Screen().Height() - Height()) / 2);
}

}  // namespace vl::dictionary
