// The toolbar's dictionary window: the dictionary's page for the word, and Close, which only
// hides it. One window per process, reused by every look-up.
#pragma once

#include "platform/forms/browser/web_browser.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"

namespace vl::dictionary {

// Designed sizes of the window's client area, twips.
inline constexpr int kDictionaryWidth = 7260;
inline constexpr int kDictionaryHeight = 6210;

class frmDictionaryForm : public forms::Form {
public:
    frmDictionaryForm() : Form(u"frmDictionaryForm") {}

    forms::Ref<forms::WebBrowser> WebBrowser1{*this, u"WebBrowser1"};
    forms::Ref<forms::CommandButton> btnClose{*this, u"btnClose"};

    // Keeps the window above the others and sends its browser to the address.
    void NavigateTopmost(const std::u16string& address);
    void CentreDialog();

protected:
    void Design() override;
    void Form_Load() override;
    void Form_KeyDown(int& keyCode, int shift) override;
};

// The process's one dictionary window.
frmDictionaryForm& DictionaryWindow();

}  // namespace vl::dictionary
