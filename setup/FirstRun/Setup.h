// The first-run wizard's window: a licence to accept, a read-me and a closing page, one frame
// each, with localised captions. Finish records the marker; Cancel records nothing.
#pragma once

#include <string>

#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/rich_text_box.h"
#include "platform/forms/static_controls.h"

namespace vl::firstrun {

class Setup : public forms::Form {
public:
    Setup() : Form(u"Setup") {}

    forms::Ref<forms::Frame> Frame1{*this, u"Frame1"}, Frame2{*this, u"Frame2"},
        Frame3{*this, u"Frame3"};
    forms::Ref<forms::Label> Label1{*this, u"Label1"}, Label2{*this, u"Label2"},
        Label3{*this, u"Label3"}, Label4{*this, u"Label4"}, Label5{*this, u"Label5"},
        Label6{*this, u"Label6"}, Label7{*this, u"Label7"}, Label8{*this, u"Label8"},
        Label9{*this, u"Label9"}, Label11{*this, u"Label11"}, Label12{*this, u"Label12"};
    forms::Ref<forms::RichTextBox> Text1{*this, u"Text1"}, Readme{*this, u"Readme"};
    forms::Ref<forms::TextBox> txtOnlineHelp{*this, u"txtOnlineHelp"};
    forms::Ref<forms::OptionButton> Option1{*this, u"Option1"}, Option2{*this, u"Option2"};
    forms::Ref<forms::CommandButton> Reset{*this, u"Reset"}, Next{*this, u"Next"},
        Cancel{*this, u"Cancel"}, Speak1{*this, u"Speak1"}, Back{*this, u"Back"},
        Next2{*this, u"Next2"}, Cancel2{*this, u"Cancel2"}, Speak2{*this, u"Speak2"},
        Back2{*this, u"Back2"}, Finish{*this, u"Finish"}, Cancel3{*this, u"Cancel3"},
        Speak3{*this, u"Speak3"};

    // Captions from "\LauncherLocale.ini" of the program folder, and the two pages' texts.
    void Prepare(const std::u16string& programFolder);
    bool WizardDone() const { return wizardDone_; }
    bool WizardCancelled() const { return wizardCancelled_; }
    int Page() const { return page_; }
    const std::u16string& HelpAddress() const { return helpAddress_; }

protected:
    void Design() override;

private:
    void LocaliseWizard(const std::u16string& localeFile);
    void ShowPage(int page);
    void CancelWizard();
    void FinishWizard();

    int page_ = 1;
    bool wizardDone_ = false;
    bool wizardCancelled_ = false;
    std::u16string speakCaption_, stopCaption_;
    std::u16string helpAddress_, helpText_;
};

}  // namespace vl::firstrun
