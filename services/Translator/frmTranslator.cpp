/*
 * Builds the translator's window and keeps its two language boxes in step. Design creates the
 * controls and connects their handlers, Form_Load puts in the localised captions and the final
 * size, and SetTranslationOptions fills the boxes and stores the lists, the default languages and
 * the text. Choosing a source language rebuilds the target box from those stored lists. Pressing a
 * translate button passes the chosen pair and the stored text to the Translate callback, so the
 * options must be set before a press can carry a text.
 */
#include "services/Translator/frmTranslator.h"

#include "platform/forms/screen_object.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace vl::translator {
namespace {

constexpr int kArrowPointer = 1;
constexpr int kDeleteKey = 46;

// A missing file or key gives the empty default, so the caption concerned turns blank and does not
// keep its designed English text.
std::u16string LocaleText(std::u16string_view key) {
    const auto file = win::JoinPath(win::Machine::ProgramFolder(), u"VL6LocaleSettings.ini");
    return win::profile::GetStringW(file, u"Locale", key, u"", 1024);
}

}  // namespace

void frmTranslator::Design() {
    Caption(u"Translator");
    BorderStyle(forms::kBorderFixedSingle);

    auto& lang = Add<forms::Frame>(u"fraLang", {120, 120, 7095, 855});
    lang.Caption(u"Language Preferences");
    AddTo<forms::Label>(&lang, u"lblFrom", {360, 360, 1215, 255}).Caption(u"Translate &From:");
    auto& from = AddTo<forms::ComboBox>(&lang, u"cmbFrom", {1680, 360, 1575, 315});
    AddTo<forms::Label>(&lang, u"lblTo", {3480, 360, 1335, 375}).Caption(u"T&ranslate To:");
    auto& to = AddTo<forms::ComboBox>(&lang, u"cmbToo", {4800, 360, 1815, 315});
    auto& text1 = AddTo<forms::TextBox>(&lang, u"Text1", {3480, 360, 1215, 315});
    text1.Text(u"Translate To:");
    // This box lies on the form, not in the frame, yet it covers lblFrom exactly: the frame's 120
    // plus the label's 360 is 480 both ways. Text1 covers lblTo inside the frame in the same
    // manner.
    auto& current = Add<forms::TextBox>(u"txtCurrent", {480, 480, 1215, 315});
    current.Text(u"Translate From:");
    for (forms::TextBox* box : {&text1, &current}) {
        box->Locked(true);
        box->BorderStyle(0);
        box->BackColor(0x8000000F);  // the button face
    }

    auto& trans = Add<forms::Frame>(u"fraTrans", {7320, 120, 2055, 855});
    trans.Caption(u"Translate");
    auto& button = AddTo<forms::CommandButton>(&trans, u"btnTrans", {240, 360, 1575, 375});
    button.Caption(u"&Translate");
    Add<forms::WebBrowser>(u"WebBrowser1", {120, 1080, 9255, 6735});

    // Beyond the right edge, never seen: the second way to ask for a translation.
    Add<forms::ListBox>(u"List1", {10000, 120, 1215, 1000});
    Add<forms::ListBox>(u"List2", {10000, 1200, 1215, 1000});
    Add<forms::CommandButton>(u"Command1", {10000, 2280, 1215, 375});

    // Languages are chosen from the lists only.
    from.KeyPress = [](int& keyAscii) { keyAscii = 0; };
    to.KeyPress = [](int& keyAscii) { keyAscii = 0; };
    // The Delete key produces no KeyPress, so the handler above cannot stop it; it has to be
    // cancelled on key down.
    from.KeyDown = [](int& keyCode, int) {
        if (keyCode == kDeleteKey) keyCode = 0;
    };
    from.Click = [this] { cmbFrom_Click(); };
    button.Click = [this] { RaiseTranslate(cmbFrom->Text(), cmbToo->Text()); };
    // Both lists hold the target languages in full, so this way does not leave out the source
    // language as cmbToo does.
    Command1->Click = [this] { RaiseTranslate(List1->Text(), List2->Text()); };
    WireLanguageCaption(text1, to);
    WireLanguageCaption(current, from);
}

// The captions over the labels behave as labels: the selection stays at the start, the pointer
// is the arrow, and the focus goes on to the language box they caption.
void frmTranslator::WireLanguageCaption(forms::TextBox& box, forms::ComboBox& focusTo) {
    // The handlers capture the controls by reference, so both controls must live as long as the
    // handlers do; they belong to the same form.
    const auto still = [&box] { box.SelStart(0); };
    const auto arrow = [&box] {
        box.SelStart(0);
        forms::Screen().MousePointer(kArrowPointer);
    };
    box.Click = arrow;
    box.DblClick = arrow;
    box.MouseMove = [arrow](int, int, double, double) { arrow(); };
    box.MouseDown = [still](int, int, double, double) { still(); };
    box.KeyDown = [still](int&, int) { still(); };
    box.KeyUp = [still](int&, int) { still(); };
    box.KeyPress = [still](int&) { still(); };
    box.GotFocus = [still, &focusTo] {
        still();
        focusTo.SetFocus();
    };
}

void frmTranslator::Form_Load() {
    WebBrowser1->Navigate(u"about:blank");
    const std::u16string translate = LocaleText(u"Translate");
    btnTrans->Caption(translate);
    fraTrans->Caption(translate);
    fraLang->Caption(LocaleText(u"LanguagePreferences"));
    const std::u16string to = LocaleText(u"TranslateTo");
    lblTo->Caption(to);
    Text1->Text(to);
    const std::u16string from = LocaleText(u"TranslateFrom");
    lblFrom->Caption(from);
    txtCurrent->Text(from);
    // The main program finds the window by this title.
    Caption(LocaleText(u"Translator") + u"    ");
    // The designed size is the client area's, where the controls lie.
    Move(Left(), Top(), kTranslatorWidth + Width() - ScaleWidth(),
         kTranslatorHeight + Height() - ScaleHeight());
}

void frmTranslator::SetTranslationOptions(const std::u16string& SourceLanguages,
                                          const std::u16string& DestLanguages,
                                          const std::u16string& WordIn,
                                          const std::u16string& DefaultSource,
                                          const std::u16string& DefaultDest) {
    const auto sources = vb::Split(SourceLanguages, u",");
    const auto targets = vb::Split(DestLanguages, u",");
    cmbFrom->Clear();
    cmbToo->Clear();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        cmbFrom->AddItem(sources[i]);
        // The two lists are paired by index and the source list sets the count; surplus targets
        // are ignored. The error leaves here before the members below are assigned, so they keep
        // their earlier values although the boxes have already changed.
        if (i >= targets.size()) vb::Raise(vb::kSubscriptOutOfRange);
        // The comparison is by text, so the source is left out only when both lists spell the
        // language alike.
        if (targets[i] != DefaultSource) cmbToo->AddItem(targets[i]);
        List1->AddItem(targets[i]);
        List2->AddItem(targets[i]);
    }
    cmbFrom->Text(DefaultSource);
    cmbToo->Text(DefaultDest);
    word_ = WordIn;
    sources_ = sources;
    targets_ = targets;
    defaultSource_ = DefaultSource;
    defaultDest_ = DefaultDest;
}

void frmTranslator::cmbFrom_Click() {
    const std::u16string chosen = cmbFrom->Text();
    cmbToo->Clear();
    for (std::size_t i = 0; i < sources_.size() && i < targets_.size(); ++i)
        if (targets_[i] != chosen) cmbToo->AddItem(targets_[i]);
    // The kept target has just been left out of the list when it equals the chosen source, so the
    // first remaining language stands in, or nothing if none remains. With French kept, choosing
    // French shows English; choosing German afterwards brings French back, because defaultDest_
    // itself is not changed.
    if (chosen == defaultDest_)
        cmbToo->Text(cmbToo->ListCount() > 0 ? cmbToo->List(0) : u"");
    else
        cmbToo->Text(defaultDest_);
}

void frmTranslator::RaiseTranslate(const std::u16string& source, const std::u16string& dest) {
    // Without a handler the request is dropped silently. The word sent is the one stored by the
    // last SetTranslationOptions.
    if (Translate) Translate(source, dest, word_, win::LocalNow().second);
}

void frmTranslator::CentreDialog() {
    // A window larger than the screen gets a negative position and overhangs equally on both
    // sides.
    Move((forms::Screen().Width() - Width()) / 2, (forms::Screen().Height() - Height()) / 2);
}

}  // namespace vl::translator
