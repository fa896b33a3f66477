// The settings-bus monitor's only form: it registers itself with a receiver of the settings bus
// and shows every value and command that any process of the user broadcasts. Each callback also
// prints one line saying what the form now shows ("Voice: Adult Male", "Speed: 50",
// "Text Reader mode =  Word", "FG Color: 255", "Save to MP3", ...). It sends nothing.
#pragma once

#include <string>
#include <string_view>

#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "platform/com/com_ptr.h"
#include "platform/forms/buttons.h"
#include "platform/forms/common_controls.h"
#include "platform/forms/form.h"
#include "platform/forms/static_controls.h"
#include "tools/CommsProbe/ReceiverCallback.h"

namespace vl::commsprobe {

class frmMain : public forms::Form {
public:
    frmMain() : Form(u"frmMain") {}

    forms::Ref<forms::Label> LblVoice{*this, u"LblVoice"};
    forms::Ref<forms::Label> lblVoiceValue{*this, u"lblVoiceValue"};
    forms::Ref<forms::Label> LblSpeedHeading{*this, u"LblSpeedHeading"};
    forms::Ref<forms::Slider> HScrollSpeed{*this, u"HScrollSpeed"};
    forms::Ref<forms::Label> LblSpeed{*this, u"LblSpeed"};
    forms::Ref<forms::CheckBox> chkSpeechEnabled{*this, u"chkSpeechEnabled"};
    forms::Ref<forms::Label> lblGenOut{*this, u"lblGenOut"};
    forms::Ref<forms::CheckBox> chkCustomPointers{*this, u"chkCustomPointers"};
    forms::Ref<forms::CheckBox> chkColouring{*this, u"chkColouring"};
    forms::Ref<forms::CheckBox> chkTextreader{*this, u"chkTextreader"};
    forms::Ref<forms::CheckBox> chkTransColouring{*this, u"chkTransColouring"};
    forms::Ref<forms::CheckBox> chkContinuousReading{*this, u"chkContinuousReading"};
    forms::Ref<forms::CheckBox> chkWatchSelections{*this, u"chkWatchSelections"};
    forms::Ref<forms::CheckBox> chkIdentifyHyperlinks{*this, u"chkIdentifyHyperlinks"};
    forms::Ref<forms::CheckBox> chkSpeakingState{*this, u"chkSpeakingState"};
    forms::Ref<forms::Label> lblTextReaderMode{*this, u"lblTextReaderMode"};
    forms::Ref<forms::Label> lblFGColor{*this, u"lblFGColor"};
    forms::Ref<forms::Label> lblBGColor{*this, u"lblBGColor"};

    // Whether the load registered the form with the bus; when not, why.
    bool Listening() const { return listening_; }
    const std::string& StartError() const { return startError_; }

    // The bus's calls, in the order of the two callback interfaces. They run on the form's
    // thread; a value the form cannot show raises a run-time error (a speed outside 1..100).
    void OnVoiceChanged(std::u16string_view bstrNewVoice);
    void OnSpeedChanged(LONG lSpeed);
    void OnSpeechEnabledChanged(VARIANT_BOOL vbEnabled);
    void OnCustomPointerEnabledChanged(VARIANT_BOOL vbEnabled);
    void OnColouringEnabled(VARIANT_BOOL vbEnabled);
    void OnPronunciationsChanged();
    void OnTextReaderEnabledChanged(VARIANT_BOOL vbEnabled);
    void OnTranslucentTextReaderEnabledChanged(VARIANT_BOOL vbEnabled);
    void OnFGColorChanged(OLE_COLOR oFGColor);
    void OnBGColorChanged(OLE_COLOR oBGColor);
    void OnTextReaderModeChanged(qlTextReaderMode eTextReaderMode);
    void OnContinuousReadingChanged(VARIANT_BOOL newVal);
    void OnWatchSelectionsChanged(VARIANT_BOOL newVal);
    void OnIdentifyHyperlinksChanged(VARIANT_BOOL newVal);
    void OnSpeakingStateChanged(VARIANT_BOOL newVal);
    void OnSpeechShortcutStateChanged();
    void OnDictionaryLookup();
    void OnTranslate();
    void OnSaveToMp3();
    // Commands the form has no place for: only their line is printed.
    void OnSpeakSelection(OLE_HANDLE ohWinHandle);
    void OnSpeakingChanged(VARIANT_BOOL newVal);
    void OnStopSpeech();

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void HScrollSpeed_Change();
    // A check box ticked for any value but 0, and its line: the caption and the box's value.
    void ShowSwitch(forms::CheckBox& box, VARIANT_BOOL value);
    void ShowCommand(std::u16string_view text);
    void ShowColour(forms::Label& label, OLE_COLOR colour);

    com::ComPtr<IqlCommunicationReceiver> oCommunicationReciever;
    com::ComPtr<ReceiverCallback> callback_;
    LONG cookie_ = 0;
    bool listening_ = false;
    std::string startError_;
};

}  // namespace vl::commsprobe
