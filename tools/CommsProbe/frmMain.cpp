/*
 * Builds the monitor's window, connects it to the settings bus and shows what the bus reports.
 * Design creates the controls, then Form_Load creates the receiver and registers a callback object
 * that leads back to the On... methods. Most of these methods change a control first and then
 * print a line read back from it, so the output reflects the form rather than the raw argument.
 * Form_Unload undoes the registration and cuts the callback's pointer to the form. A failed start
 * raises no error: it leaves a reason in startError_ and listening_ false.
 */
#include "tools/CommsProbe/frmMain.h"

#include <cstdio>
#include <functional>
#include <string>

#include "platform/base/text.h"
#include "platform/com/creation.h"
#include "platform/desktop/message_box.h"
#include "platform/vb/error.h"
#include "tools/CommsProbe/ReceiverCallback.h"
#include "tools/ProbeConsole/ProbeConsole.h"

namespace vl::commsprobe {

namespace {

using forms::CheckBox;
using forms::Label;
using text::ToUtf8;

// HRESULT is signed, so it is cast to unsigned for %X: E_FAIL gives "0x80004005". Those ten
// characters and the terminator fit in the 16-byte buffer.
std::string HexCode(HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return code;
}

// Prints its line when the handler ends, also when it ends in an error: the line says what the
// form shows, which a failed handler left as it was.
class LineAtEnd {
public:
    // Only stores the function; it runs in the destructor, so it reads the controls as they are at
    // the end of the scope.
    explicit LineAtEnd(std::function<std::string()> line) : line_(std::move(line)) {}
    ~LineAtEnd() {
        // The destructor may run while a handler's error is already unwinding the stack. A second
        // exception leaving it would terminate the program, so a failure to print is dropped.
        try {
            probe::PrintLine(line_());
        } catch (...) {
        }
    }
    // A copy would print the same line a second time when it is destroyed.
    LineAtEnd(const LineAtEnd&) = delete;
    LineAtEnd& operator=(const LineAtEnd&) = delete;

private:
    std::function<std::string()> line_;
};

}  // namespace

// The names given to Add are the strings that the Ref members in the header carry, so a control
// must be renamed in both places.
void frmMain::Design() {
    Caption(u"Receiver");
    Width(6615);
    Height(6450);
    // Placed where the window system puts new windows (no start-up position of its own).

    Add<Label>(u"LblVoice", {240, 360, 735, 255}).Caption(u"Voice");
    Add<Label>(u"lblVoiceValue", {960, 360, 4215, 375});
    Add<Label>(u"LblSpeedHeading", {240, 960, 615, 255}).Caption(u"Speed");
    auto& speed = Add<forms::Slider>(u"HScrollSpeed", {960, 960, 4215, 255});
    speed.Max(100);
    speed.Min(1);
    // The handler writes to LblSpeed, which is added just below, so it is attached only after the
    // range has been set.
    speed.Change = [this] { HScrollSpeed_Change(); };
    Add<Label>(u"LblSpeed", {5400, 960, 735, 255});
    Add<CheckBox>(u"chkSpeechEnabled", {240, 1440, 2415, 375}).Caption(u"Speech Enabled");
    Add<Label>(u"lblGenOut", {3840, 1560, 2655, 495});
    Add<CheckBox>(u"chkCustomPointers", {240, 1920, 3135, 255}).Caption(u"Enable custom pointers");
    Add<CheckBox>(u"chkColouring", {240, 2280, 3255, 375}).Caption(u"Enable colouring");
    Add<CheckBox>(u"chkTextreader", {240, 2760, 3375, 375}).Caption(u"Enable the text reader");
    Add<CheckBox>(u"chkTransColouring", {240, 3240, 3855, 255})
        .Caption(u"Enabled translucent colouring in the  text reader");
    Add<CheckBox>(u"chkContinuousReading", {240, 3600, 3855, 255})
        .Caption(u"Enabled continuous reading");
    Add<CheckBox>(u"chkWatchSelections", {240, 3960, 3855, 255})
        .Caption(u"Enabled watch for selections");
    Add<CheckBox>(u"chkIdentifyHyperlinks", {240, 4320, 3855, 255})
        .Caption(u"Enabled identify hyperlinks");
    Add<CheckBox>(u"chkSpeakingState", {240, 4680, 3855, 255}).Caption(u"Speaking state");
    Add<Label>(u"lblTextReaderMode", {240, 5160, 4095, 255});
    Add<Label>(u"lblFGColor", {480, 5640, 1455, 495}).Caption(u"FG Color");
    Add<Label>(u"lblBGColor", {2520, 5640, 1455, 495}).Caption(u"BG Color");
}

void frmMain::Form_Load() {
    // Returning here leaves callback_ null and listening_ false, a state that Form_Unload allows
    // for.
    if (const HRESULT hr = com::CoCreate(CLSID_qlCommunicationReceiver, oCommunicationReciever);
        FAILED(hr)) {
        startError_ = "cannot create the settings bus receiver (" + HexCode(hr) +
                      "); is qlCommunicationControl registered?";
        return;
    }
    // Fills the empty speed label from the slider's starting value, before any broadcast can
    // arrive.
    HScrollSpeed_Change();
    callback_ = com::Make<ReceiverCallback>(*this);
    // The cookie received here identifies this registration and is needed to remove it on unload.
    if (const HRESULT hr = oCommunicationReciever->AddCallback(callback_.get(), &cookie_);
        FAILED(hr)) {
        startError_ = "cannot register with the settings bus (" + HexCode(hr) + ")";
        // The callback holds a plain pointer to the form, so it is cut off in case something else
        // still holds a reference to the object.
        callback_->Detach();
        oCommunicationReciever.reset();
        return;
    }
    listening_ = true;
}

void frmMain::Form_Unload(int& /*cancel*/) {
    // Removal needs the live receiver, so it comes before the resets, and only if registration
    // succeeded. Detach then covers a callback object that outlives the form through a reference
    // held elsewhere.
    if (listening_) oCommunicationReciever->RemoveCallback(cookie_);
    listening_ = false;
    if (callback_) callback_->Detach();
    callback_.reset();
    oCommunicationReciever.reset();
}

// Runs on the slider's Change event and once directly from Form_Load. A run-time error is shown in
// a message box and goes no further, so neither caller sees it.
void frmMain::HScrollSpeed_Change() {
    try {
        LblSpeed->Caption(text::U16(std::to_string(HScrollSpeed->Value())));
    } catch (const vb::RuntimeError& e) {
        desktop::ShowMessageBox(e.description(), desktop::kOkOnly, u"");
    }
}

void frmMain::ShowSwitch(CheckBox& box, VARIANT_BOOL value) {
    box.Value(value != 0 ? CheckBox::kChecked : CheckBox::kUnchecked);
    // Prints the box's own value, not the argument, which is -1 for VARIANT_TRUE.
    probe::PrintLine(ToUtf8(box.Caption()) + ": " + std::to_string(box.Value()));
}

// The commands share one label, so each replaces the text of the one before.
void frmMain::ShowCommand(std::u16string_view text) {
    lblGenOut->Caption(text);
    probe::PrintLine(ToUtf8(text));
}

void frmMain::ShowColour(Label& label, OLE_COLOR colour) {
    label.BackColor(colour);
    // The colour is printed in decimal. OLE_COLOR keeps red in the lowest byte, so pure blue is
    // 0xFF0000 and prints as 16711680.
    probe::PrintLine(ToUtf8(label.Caption()) + ": " + std::to_string(label.BackColor()));
}

void frmMain::OnVoiceChanged(std::u16string_view bstrNewVoice) {
    lblVoiceValue->Caption(bstrNewVoice);
    probe::PrintLine("Voice: " + ToUtf8(lblVoiceValue->Caption()));
}

void frmMain::OnSpeedChanged(LONG lSpeed) {
    // Declared before the slider is set, so it prints afterwards, even on an error. With the
    // slider at 50, a broadcast of 70 relies on the Change event to update the label and prints
    // "Speed: 70"; a broadcast of 150 raises a run-time error, prints "Speed: 50" and returns to
    // the bus as a failing result.
    const LineAtEnd line([this] { return "Speed: " + ToUtf8(LblSpeed->Caption()); });
    HScrollSpeed->Value(lSpeed);
}

void frmMain::OnSpeechEnabledChanged(VARIANT_BOOL vbEnabled) {
    ShowSwitch(*chkSpeechEnabled, vbEnabled);
}
void frmMain::OnCustomPointerEnabledChanged(VARIANT_BOOL vbEnabled) {
    ShowSwitch(*chkCustomPointers, vbEnabled);
}
void frmMain::OnColouringEnabled(VARIANT_BOOL vbEnabled) {
    ShowSwitch(*chkColouring, vbEnabled);
}
void frmMain::OnPronunciationsChanged() {
    ShowCommand(u"Pronunciations have changed");
}
void frmMain::OnTextReaderEnabledChanged(VARIANT_BOOL vbEnabled) {
    ShowSwitch(*chkTextreader, vbEnabled);
}
void frmMain::OnTranslucentTextReaderEnabledChanged(VARIANT_BOOL vbEnabled) {
    ShowSwitch(*chkTransColouring, vbEnabled);
}
void frmMain::OnFGColorChanged(OLE_COLOR oFGColor) {
    ShowColour(*lblFGColor, oFGColor);
}
void frmMain::OnBGColorChanged(OLE_COLOR oBGColor) {
    ShowColour(*lblBGColor, oBGColor);
}

void frmMain::OnTextReaderModeChanged(qlTextReaderMode eTextReaderMode) {
    switch (eTextReaderMode) {
        case trmTicker:
            lblTextReaderMode->Caption(u"Text Reader mode =  Ticker");
            break;
        case trmFloating:
            lblTextReaderMode->Caption(u"Text Reader mode =  Floating window");
            break;
        // Any mode other than ticker or floating, including a value the enum does not name, is
        // shown as Word.
        default:
            lblTextReaderMode->Caption(u"Text Reader mode =  Word");
            break;
    }
    probe::PrintLine(ToUtf8(lblTextReaderMode->Caption()));
}

void frmMain::OnContinuousReadingChanged(VARIANT_BOOL newVal) {
    ShowSwitch(*chkContinuousReading, newVal);
}
void frmMain::OnWatchSelectionsChanged(VARIANT_BOOL newVal) {
    ShowSwitch(*chkWatchSelections, newVal);
}
void frmMain::OnIdentifyHyperlinksChanged(VARIANT_BOOL newVal) {
    ShowSwitch(*chkIdentifyHyperlinks, newVal);
}
void frmMain::OnSpeakingStateChanged(VARIANT_BOOL newVal) {
    ShowSwitch(*chkSpeakingState, newVal);
}
void frmMain::OnSpeechShortcutStateChanged() {
    ShowCommand(u"Stop shortcut pressed");
}
void frmMain::OnDictionaryLookup() {
    ShowCommand(u"Lookup dictionary");
}
void frmMain::OnTranslate() {
    ShowCommand(u"Translate");
}
void frmMain::OnSaveToMp3() {
    ShowCommand(u"Save to MP3");
}

void frmMain::OnSpeakSelection(OLE_HANDLE ohWinHandle) {
    probe::PrintLine("Speak selection: " + std::to_string(ohWinHandle));
}
void frmMain::OnSpeakingChanged(VARIANT_BOOL newVal) {
    // Prints the raw VARIANT_BOOL, so true appears as -1, unlike the lines for the check boxes.
    probe::PrintLine("Speaking: " + std::to_string(newVal));
}
void frmMain::OnStopSpeech() {
    probe::PrintLine("Stop speech");
}

}  // namespace vl::commsprobe
