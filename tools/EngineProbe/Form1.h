// The engine probe's only form: it drives the ECI engine plug-in directly, without the speech
// manager. It lists the plug-in's voices, speaks seven fixed words with word events asked for or
// not, stops, pauses and resumes, changes rate, volume and pitch, shows every word event, and
// shows that the plug-in refuses to save speech as MP3.
//
// Beside what the form shows it prints one line for each word event, in the list's own format
// (" 0, 1 :      This", "-2, 1"), for each message box and for each change of a scroll bar's
// label. A call into the plug-in that fails is printed with its result and the form goes on;
// a failure while the form loads stops it (StartError).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/QLECIPLUGINLib.h"
#include "platform/com/com_ptr.h"
#include "platform/forms/buttons.h"
#include "platform/forms/common_controls.h"
#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/forms/static_controls.h"
#include "tools/EngineProbe/EngineEvents.h"

namespace vl::engineprobe {

class Form1 : public forms::Form {
public:
    Form1() : Form(u"Form1") {}
    // The engine configuration the load hands to the plug-in (a Windows path, or a Linux one);
    // "lang.ini" must be beside it.
    void ConfigurationFile(std::u16string path) { configurationFile_ = std::move(path); }

    forms::Ref<forms::Label> Label1{*this, u"Label1"};
    forms::Ref<forms::ComboBox> cboVoiceBox{*this, u"cboVoiceBox"};
    forms::Ref<forms::Label> Label2{*this, u"Label2"};
    forms::Ref<forms::ComboBox> cboBookmarks{*this, u"cboBookmarks"};
    forms::Ref<forms::ListBox> lstWord{*this, u"lstWord"};
    forms::Ref<forms::ListBox> lstEvents{*this, u"lstEvents"};
    forms::Ref<forms::CommandButton> Command1{*this, u"Command1"};
    forms::Ref<forms::CommandButton> Command2{*this, u"Command2"};
    forms::Ref<forms::CommandButton> Command3{*this, u"Command3"};
    forms::Ref<forms::CommandButton> btnSaveMp3{*this, u"btnSaveMp3"};
    forms::Ref<forms::Label> lblRate{*this, u"lblRate"};
    forms::Ref<forms::Slider> hsRate{*this, u"hsRate"};
    forms::Ref<forms::Label> lblVolume{*this, u"lblVolume"};
    forms::Ref<forms::Slider> hsVolume{*this, u"hsVolume"};
    forms::Ref<forms::Label> lblPitch{*this, u"lblPitch"};
    forms::Ref<forms::Slider> hsPitch{*this, u"hsPitch"};

    // Empty when the load set the plug-in up; else the step that failed.
    const std::string& StartError() const { return startError_; }

    // The plug-in's word event, on the form's thread in the order the plug-in fired them.
    void OnSpeech(LONG nWord, LONG nSession);

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void StartEngine();
    void cboVoiceBox_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void btnSaveMp3_Click();
    void hsRate_Change();
    void hsVolume_Change();
    void hsPitch_Change();
    // A scroll bar's value is stored, shown in its label ("Rate  50") and given to the plug-in.
    void BarChanged(forms::Slider& bar, forms::Label& label, const std::string& name, SHORT& stored,
                    HRESULT (IqlVoiceManagerForPlugins::*put)(LONG));
    // The words of lstWord into the words array, and a speech settings record for them.
    void TakeWords();
    com::ComPtr<IqlSpeechSettings> NewSpeechSettings(bool saveToMp3);
    // Runs a handler's calls; one that fails is printed and the form goes on.
    template <typename Body>
    void Guarded(Body body);

    std::u16string configurationFile_ = u"c:\\config.ini";
    com::ComPtr<IqlSpeech> oEvents;  // the plug-in object, as its speech interface
    com::ComPtr<IqlVoiceManagerForPlugins> voiceManager_;
    com::ComPtr<IqlPluginConfig> config_;
    com::ComPtr<EngineEvents> sink_;
    DWORD sinkCookie_ = 0;
    SHORT session_ = 0;
    std::array<std::u16string, 7> words_;
    std::vector<com::ComPtr<IqlVoice>> voices_;
    SHORT rate_ = 0, volume_ = 0, pitch_ = 0;
    bool started_ = false;
    std::string startError_;
};

}  // namespace vl::engineprobe
