// The translator's window: the two language boxes, the Translate button and the page of the
// translation. Its Translate request goes to the class that owns it (TranslatorClass.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/browser/web_browser.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/text_box.h"

namespace vl::translator {

// Designed sizes of the window's client area, twips.
inline constexpr int kTranslatorWidth = 9450;
inline constexpr int kTranslatorHeight = 7905;

class frmTranslator : public forms::Form {
public:
    frmTranslator() : Form(u"frmTranslator") {}

    forms::Ref<forms::Frame> fraLang{*this, u"fraLang"}, fraTrans{*this, u"fraTrans"};
    forms::Ref<forms::Label> lblFrom{*this, u"lblFrom"}, lblTo{*this, u"lblTo"};
    forms::Ref<forms::TextBox> txtCurrent{*this, u"txtCurrent"}, Text1{*this, u"Text1"};
    forms::Ref<forms::ComboBox> cmbFrom{*this, u"cmbFrom"}, cmbToo{*this, u"cmbToo"};
    forms::Ref<forms::CommandButton> btnTrans{*this, u"btnTrans"}, Command1{*this, u"Command1"};
    forms::Ref<forms::ListBox> List1{*this, u"List1"}, List2{*this, u"List2"};
    forms::Ref<forms::WebBrowser> WebBrowser1{*this, u"WebBrowser1"};

    // Fills the language boxes from the two comma-separated lists and keeps what the next
    // Translate request needs. Error 9 when the target list is shorter than the source list.
    void SetTranslationOptions(const std::u16string& SourceLanguages,
                               const std::u16string& DestLanguages, const std::u16string& WordIn,
                               const std::u16string& DefaultSource,
                               const std::u16string& DefaultDest);
    // Centred on the screen (CentreDialog).
    void CentreDialog();

    // The window's own request: the two languages chosen, the text and the second of the minute.
    std::function<void(const std::u16string& SourceLang, const std::u16string& DestLang,
                       const std::u16string& Word, int Time)>
        Translate;

protected:
    void Design() override;
    void Form_Load() override;

private:
    void cmbFrom_Click();
    void RaiseTranslate(const std::u16string& source, const std::u16string& dest);
    void WireLanguageCaption(forms::TextBox& box, forms::ComboBox& focusTo);

    std::u16string word_, defaultSource_, defaultDest_;
    std::vector<std::u16string> sources_, targets_;
};

}  // namespace vl::translator
