// frmProns: the pronunciation editor. It shows the personal pronunciation list (userprons.ini)
// as the speech manager's list object holds it, hands every Save and Delete to that object at
// once (the object writes the file), and speaks either box through the speech manager. OK and
// Cancel only close it: there is nothing to apply or roll back.
//
// The replacements live in the hidden list lstNewPron, index for index with the shown lstPron.
// Its load, list and handlers are app/options/frmProns.cpp.
#pragma once

#include <string>
#include <string_view>

#include "app/shell/ProgramForm.h"
#include "platform/forms/buttons.h"
#include "platform/forms/lists.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/text_box.h"

namespace vl::app {

class frmMainAct;

class frmProns : public ProgramForm {
public:
    frmProns() : ProgramForm(u"frmProns") {}

    // The designed size of the client area, in twips.
    static constexpr int kDesignedWidth = 4332;
    static constexpr int kDesignedHeight = 5652;
    // Both entry boxes take at most this many characters.
    static constexpr int kMaxEntryLength = 30;
    // Shown when Save lacks one of the texts (and no localised text replaces it).
    static constexpr std::u16string_view kEnterTextMessage = u"Please enter text for pronunciation";

    forms::Ref<forms::ListBox> lstPron{*this, u"lstPron"};
    forms::Ref<forms::ListBox> lstNewPron{*this, u"lstNewPron"};
    forms::Ref<forms::TextBox> txtOriginal{*this, u"txtOriginal"};
    forms::Ref<forms::TextBox> txtReplace{*this, u"txtReplace"};
    forms::Ref<forms::CommandButton> cmdAdd{*this, u"cmdAdd"};
    forms::Ref<forms::CommandButton> cmdDel{*this, u"cmdDel"};
    forms::Ref<forms::CommandButton> cmdNew{*this, u"cmdNew"};
    forms::Ref<forms::CommandButton> cmdSpeakL{*this, u"cmdSpeakL"};
    forms::Ref<forms::CommandButton> cmdSpeakO{*this, u"cmdSpeakO"};
    forms::Ref<forms::CommandButton> cmdOK{*this, u"cmdOK"};
    forms::Ref<forms::CommandButton> cmdCancel{*this, u"cmdCancel"};

    // The options dialog that opens the editor and speaks its tests; it owns the editor.
    void SetOptionsDialog(frmMainAct& dialog) { main_ = &dialog; }

    void cmdAdd_Click();
    void cmdDel_Click();
    void cmdNew_Click();
    void cmdSpeakL_Click();
    void cmdSpeakO_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    // Design's parts, all in the frame: the column captions, the two lists (the hidden one holds
    // the replacements), the entry boxes with their test buttons, the list's buttons and OK and
    // Cancel below the frame.
    void DesignCaptions(forms::Frame& frame);
    void DesignLists(forms::Frame& frame);
    void DesignEntries(forms::Frame& frame);
    void DesignButtons(forms::Frame& frame);
    void LoadPronList();
    // The personal list object, fetched again from the speech manager into oCurrentPronFile.
    void FetchPronFile();
    // The shown list's selection copied to the hidden one, then both boxes filled from them.
    void SyncSelection();
    void FillBoxesFromLists();
    // Speaks a box's trimmed text as written, without pronunciations; nothing for a blank text.
    void SpeakBox(std::u16string_view text);

    frmMainAct* main_ = nullptr;
};

}  // namespace vl::app
