/*
 * Drives the engine plug-in from one form, holding the same plug-in object under three interfaces.
 * The load builds the connection step by step and keeps the first failure as the start error; only
 * a complete start sets started_. From then on the button and slider handlers make their calls
 * through Guarded, which prints a failed result. Speaking copies the list into words_, and the
 * word events that come back carry indices into that copy.
 */
#include "tools/EngineProbe/Form1.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/connection_point.h"
#include "platform/com/creation.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"
#include "platform/desktop/message_box.h"
#include "tools/EngineProbe/EngineEvents.h"
#include "tools/ProbeConsole/ProbeConsole.h"

namespace vl::engineprobe {

namespace {

using forms::ComboBox;
using forms::CommandButton;
using forms::Label;
using forms::ListBox;
using forms::Slider;
using text::ToUtf8;

// Seven entries, as many as words_ holds: TakeWords reads one list row for each element of that
// array.
constexpr const char16_t* kWords[] = {u"This", u"is", u"a", u"test", u"sample", u"of", u"speech."};
constexpr std::u16string_view kMp3Refusal = u"ECI voices do not support saving to Mp3.";
constexpr std::u16string_view kMp3RefusalTitle = u"Eci voices";

// A call into the plug-in that failed: what was called and its result.
class CallFailed : public std::runtime_error {
public:
    CallFailed(const std::string& call, HRESULT hr) : std::runtime_error(Describe(call, hr)) {}

private:
    static std::string Describe(const std::string& call, HRESULT hr) {
        // Ten characters and the terminator fit: E_FAIL gives "0x80004005".
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        return call + " failed (" + code + ")";
    }
};

// Tests with FAILED, so success codes other than S_OK, such as S_FALSE, pass. The throw leaves the
// rest of the caller's steps undone.
void Check(HRESULT hr, const std::string& call) {
    if (FAILED(hr)) throw CallFailed(call, hr);
}

// A number as the forms language's Str shows it: a leading blank unless it is negative.
std::string Str(long value) {
    return (value < 0 ? "" : " ") + std::to_string(value);
}

}  // namespace

void Form1::Design() {
    Caption(u"Form1");
    Width(6825);
    Height(7260);
    // Placed where the window system puts new windows (no start-up position of its own).

    Add<Label>(u"Label1", {240, 120, 2295, 255}).Caption(u"Selected voice:");
    auto& voices = Add<ComboBox>(u"cboVoiceBox", {240, 360, 4335, 315});
    voices.Style(ComboBox::kDropdownList);
    voices.Click = [this] { cboVoiceBox_Click(); };
    Add<Label>(u"Label2", {4800, 120, 1335, 255}).Caption(u"Bookmarks:");
    Add<ComboBox>(u"cboBookmarks", {4800, 360, 1455, 315}).Style(ComboBox::kDropdownList);
    Add<ListBox>(u"lstWord", {240, 960, 3015, 3375});
    Add<ListBox>(u"lstEvents", {3480, 960, 2775, 3375});
    auto button = [this](const char16_t* name, forms::Placement place, const char16_t* caption,
                         void (Form1::*click)()) {
        auto& b = Add<CommandButton>(name, place);
        b.Caption(caption);
        // `click` is captured by value because the handler runs long after this lambda's
        // parameters are gone.
        b.Click = [this, click] { (this->*click)(); };
    };
    button(u"Command1", {240, 4440, 1215, 495}, u"Speak", &Form1::Command1_Click);
    button(u"Command2", {1560, 4440, 1215, 495}, u"Stop", &Form1::Command2_Click);
    button(u"Command3", {2880, 4440, 1215, 495}, u"Pause", &Form1::Command3_Click);
    button(u"btnSaveMp3", {4200, 4440, 1215, 495}, u"Save as Mp3", &Form1::btnSaveMp3_Click);
    auto bar = [this](const char16_t* label, forms::Placement labelPlace, const char16_t* name,
                      forms::Placement barPlace, void (Form1::*change)()) {
        Add<Label>(label, labelPlace);
        auto& s = Add<Slider>(name, barPlace);
        // The range is set before Change is connected, so setting it cannot run the handler.
        s.Max(100);
        s.Change = [this, change] { (this->*change)(); };
    };
    bar(u"lblRate", {240, 5160, 5655, 255}, u"hsRate", {240, 5520, 6015, 255},
        &Form1::hsRate_Change);
    bar(u"lblVolume", {240, 5880, 5535, 255}, u"hsVolume", {240, 6120, 6015, 255},
        &Form1::hsVolume_Change);
    bar(u"lblPitch", {240, 6480, 5655, 255}, u"hsPitch", {240, 6720, 6015, 255},
        &Form1::hsPitch_Change);
}

// Catches CallFailed alone; other exceptions pass through. Handlers can also run while StartEngine
// is selecting a voice or setting the bars, and started_ tells the two situations apart.
template <typename Body>
void Form1::Guarded(Body body) {
    try {
        body();
    } catch (const CallFailed& e) {
        if (!started_) throw;  // the load reports it as the start's failure
        probe::PrintLine(e.what());
    }
}

// The exception ends here, so the load itself completes and the failure is left in startError_.
// Whatever was acquired before it stays in the members for Form_Unload to take down.
void Form1::Form_Load() {
    try {
        StartEngine();
    } catch (const std::exception& e) {
        startError_ = e.what();
    }
}

void Form1::StartEngine() {
    com::ComPtr<IUnknown> engine;
    if (const HRESULT hr = com::CoCreate(CLSID_qlECISpeechManager, engine); FAILED(hr))
        throw CallFailed(
            "Creating the ECI engine plug-in (is it registered, and the ECI engine installed?)",
            hr);
    Check(engine.As(oEvents), "IqlSpeech");
    Check(engine.As(voiceManager_), "IqlVoiceManagerForPlugins");
    Check(engine.As(config_), "IqlPluginConfig");
    // The form must already be owned by a shared_ptr for shared_from_this. The form owns the sink
    // and the sink keeps only a weak reference, so neither keeps the other alive in a cycle.
    sink_ = com::Make<EngineEvents>(std::static_pointer_cast<Form1>(shared_from_this()));
    com::ComPtr<IConnectionPointContainer> points;
    com::ComPtr<IConnectionPoint> point;
    Check(engine.As(points), "IConnectionPointContainer");
    Check(points->FindConnectionPoint(IID__IqlECISpeechManagerEvents, point.put()),
          "FindConnectionPoint");
    // Connected before Initialise, so the sink is in place for any event from then on. The cookie
    // is what Form_Unload needs to disconnect it.
    Check(point->Advise(sink_.get(), &sinkCookie_), "Advise");
    session_ = 0;
    Check(oEvents->Initialise(), "Initialise");

    com::ComPtr<IqlConfigurationSettings> configuration;
    Check(com::CoCreate(CLSID_qlConfigurationSettings, configuration),
          "Creating qlConfigurationSettings");
    // The path is set before the plug-in gets the settings object, so a failure here names the
    // file and the plug-in is not handed the settings.
    Check(configuration->put_ConfigurationFile(com::Bstr(configurationFile_).get()),
          "Reading the configuration " + ToUtf8(configurationFile_));
    Check(config_->put_ConfigurationSettings(configuration.get()), "ConfigurationSettings");

    com::Variant list;
    Check(voiceManager_->get_Voices(&list), "Voices");
    // A result that is not an array becomes an empty one: the loop adds nothing and the start
    // fails below with "lists no voice". The copy leaves the original array to the variant that
    // holds it.
    const com::SafeArray voices = (list.vt & VT_ARRAY) && list.parray
                                      ? com::SafeArray::CopyOf(list.parray)
                                      : com::SafeArray();
    for (LONG i = 0; voices && i < static_cast<LONG>(voices.Count()); ++i) {
        com::Variant element;
        // Counts from the array's own lower bound: with bound 1 and three voices, i runs 0 to 2
        // and reads elements 1 to 3.
        Check(voices.Get(voices.LowerBound() + i, element), "Voices");
        com::ComPtr<IqlVoice> voice;
        // An element that is no object, or does not offer IqlVoice, is skipped and does not fail
        // the start.
        if (element.vt != VT_DISPATCH || !element.pdispVal ||
            FAILED(element.pdispVal->QueryInterface(IID_IqlVoice, voice.put_void())))
            continue;
        com::Bstr name;
        Check(voice->get_Name(name.put()), "Name");
        voices_.push_back(voice);
        cboVoiceBox->AddItem(name.view());
    }
    if (cboVoiceBox->ListCount() == 0) throw std::runtime_error("the ECI engine lists no voice");
    cboVoiceBox->ListIndex(0);
    probe::PrintLine("Voice: " + ToUtf8(cboVoiceBox->Text()));

    cboBookmarks->AddItem(u"enabled");
    cboBookmarks->AddItem(u"disabled");
    cboBookmarks->ListIndex(0);
    for (const char16_t* word : kWords)
        lstWord->AddItem(word);

    // Set while started_ is still false, so a call that fails in a bar's change handler counts as
    // a failed start.
    hsRate->Value(50);
    hsVolume->Value(80);
    hsPitch->Value(50);
    started_ = true;
}

// Also copes with a start that stopped halfway: oEvents is null if the plug-in was not created,
// and the cookie is zero if the sink was not connected. A nonzero cookie implies oEvents is set,
// as it is obtained first. Clearing the cookie keeps a second unload from disconnecting twice.
void Form1::Form_Unload(int& /*cancel*/) {
    if (oEvents) oEvents->Uninitialise();
    if (sinkCookie_) {
        com::ComPtr<IConnectionPointContainer> points;
        com::ComPtr<IConnectionPoint> point;
        if (SUCCEEDED(oEvents.As(points)) &&
            SUCCEEDED(points->FindConnectionPoint(IID__IqlECISpeechManagerEvents, point.put())))
            point->Unadvise(sinkCookie_);
        sinkCookie_ = 0;
    }
}

void Form1::cboVoiceBox_Click() {
    Guarded(
        [&] { Check(voiceManager_->put_Voice(com::Bstr(cboVoiceBox->Text()).get()), "Voice"); });
}

void Form1::TakeWords() {
    for (std::size_t i = 0; i < words_.size(); ++i)
        words_[i] = lstWord->List(static_cast<int>(i));
}

// Throws CallFailed, so call it inside Guarded. SaveToMp3 is touched only when asked for;
// otherwise the new object keeps its own default.
com::ComPtr<IqlSpeechSettings> Form1::NewSpeechSettings(bool saveToMp3) {
    com::ComPtr<IqlSpeechSettings> settings;
    Check(com::CoCreate(CLSID_qlSpeechSettings, settings), "Creating qlSpeechSettings");
    const bool bookmarks = cboBookmarks->Text() == u"enabled";
    Check(settings->put_BookmarksEnabled(bookmarks ? VARIANT_TRUE : VARIANT_FALSE),
          "BookmarksEnabled");
    if (saveToMp3) Check(settings->put_SaveToMp3(VARIANT_TRUE), "SaveToMp3");
    return settings;
}

namespace {

com::Variant WordsVariant(const std::array<std::u16string, 7>& words) {
    return com::Variant(com::SafeArray::OfStrings({words.begin(), words.end()}));
}

}  // namespace

void Form1::Command1_Click() {
    Guarded([&] {
        // Incremented before use, so the first Speak after a load is session 1, the number
        // OnSpeech shows beside each index.
        ++session_;
        lstEvents->Clear();
        // Must come before Speak, since OnSpeech looks its indices up in words_.
        TakeWords();
        const auto settings = NewSpeechSettings(false);
        Check(oEvents->Speak(WordsVariant(words_), session_, settings.get()), "Speak");
    });
}

void Form1::Command2_Click() {
    Guarded([&] { Check(oEvents->Stop(), "Stop"); });
}

void Form1::Command3_Click() {
    Guarded([&] { Check(oEvents->Pause(), "Pause"); });
}

void Form1::btnSaveMp3_Click() {
    Guarded([&] {
        lstEvents->Clear();
        TakeWords();
        const auto settings = NewSpeechSettings(true);
        // Any failed result is taken as the refusal and shown, not thrown; a success returns
        // silently. A failure while making the settings still goes to Guarded. The session is a
        // fixed 1, and session_ is left alone.
        if (SUCCEEDED(oEvents->Speak(WordsVariant(words_), 1, settings.get()))) return;
        desktop::ShowMessageBox(kMp3Refusal, desktop::kOkOnly | desktop::kInformation,
                                kMp3RefusalTitle);
        probe::PrintLine("Message box \"" + ToUtf8(kMp3RefusalTitle) +
                         "\": " + ToUtf8(kMp3Refusal));
    });
}

// The label and the printed line change before the plug-in is called, so they show the new value
// even when the call fails. `name` serves both as the label's text and as the call's name in the
// failure line, so a failing put_Speed is reported as "Rate failed".
void Form1::BarChanged(Slider& bar, Label& label, const std::string& name, SHORT& stored,
                       HRESULT (IqlVoiceManagerForPlugins::*put)(LONG)) {
    // The bars' maximum of 100 fits easily in a SHORT.
    stored = static_cast<SHORT>(bar.Value());
    label.Caption(text::U16(name + " " + Str(stored)));
    probe::PrintLine(ToUtf8(label.Caption()));
    Guarded([&] { Check((voiceManager_.get()->*put)(stored), name); });
}

void Form1::hsRate_Change() {
    BarChanged(*hsRate, *lblRate, "Rate", rate_, &IqlVoiceManagerForPlugins::put_Speed);
}

void Form1::hsVolume_Change() {
    BarChanged(*hsVolume, *lblVolume, "Volume", volume_, &IqlVoiceManagerForPlugins::put_Volume);
}

void Form1::hsPitch_Change() {
    BarChanged(*hsPitch, *lblPitch, "Pitch", pitch_, &IqlVoiceManagerForPlugins::put_Pitch);
}

// Index 2 in session 1 gives " 2, 1 :      a" and selects the third row of lstWord. Index -2 or 7
// gives just the two numbers and leaves the selection where it was.
void Form1::OnSpeech(LONG nWord, LONG nSession) {
    std::string line = Str(nWord) + "," + Str(nSession);
    // The plug-in reports indices into the words it was given; one beyond them names no word.
    if (nWord >= 0 && nWord < static_cast<LONG>(words_.size())) {
        line += " :      " + ToUtf8(words_[static_cast<std::size_t>(nWord)]);
        lstWord->ListIndex(nWord);
    }
    lstEvents->AddItem(text::U16(line));
    probe::PrintLine(line);
}

}  // namespace vl::engineprobe
