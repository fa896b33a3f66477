// The main form's localisation: message texts, every control of the main form and of the
// pronunciation editor, the tab captions and the further texts.
//
// A control whose entry is missing, or whose entry has no text, keeps its designed text: an
// incomplete translation must not empty the dialog. The further texts stay empty when missing,
// since each of their users has a text of its own.
#include "app/mainform/frmMainAct.h"
#include "app/options/frmProns.h"
#include "app/shell/ComCalls.h"
#include "app/shell/Program.h"
#include "app/shell/ReadWriteINI.h"
#include "app/shell/modLocale.h"
#include "interfaces/prjLocale.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/forms/control_kind.h"
#include "platform/vb/trap.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"

namespace vl::app {
namespace modLocale {

std::u16string LocaleSettingsFile() {
    return win::Machine::ProgramFolder() + u"\\VL6LocaleSettings.ini";
}

std::u16string LocaleFile() {
    return win::Machine::ProgramFolder() + u"\\locale.ini";
}

std::u16string LocalisedText(const Program& program, std::u16string_view first,
                             std::u16string_view second) {
    const auto& texts = program.state.modMain.gLocalisedTexts;
    const auto found = texts.find(std::u16string(first) + u"-" + std::u16string(second));
    return found == texts.end() ? std::u16string() : found->second;
}

}  // namespace modLocale

namespace {

// locale.ini through the localisation class, with the program folder as its folder.
class LocaleReader {
public:
    LocaleReader() : locale_(CreateObject<_clsLocale>(CLSID_clsLocale)) {
        com::Bstr folder(win::Machine::ProgramFolder());
        BSTR raw = folder.get();
        Check(locale_->put_DataFolder(&raw));
    }
    std::u16string Read(std::u16string_view first, std::u16string_view second) const {
        com::Bstr form(first), control(second), text;
        BSTR formRaw = form.get(), controlRaw = control.get();
        Check(locale_->ReadTextFromIni(&formRaw, &controlRaw, text.put()));
        return std::u16string(text.view());
    }

private:
    com::ComPtr<_clsLocale> locale_;
};

// Every control of a form gets its localised text: a text box its Text, any other its Caption.
// Controls without the property are passed over.
void LocaliseForm(forms::Form& form, std::u16string_view formName, const LocaleReader& reader,
                  bool textBoxes, std::initializer_list<std::u16string_view> untouched) {
    vb::ResumeNext next;
    for (forms::Control* control : form.Controls()) {
        const std::u16string name = control->Name();
        bool skip = false;
        for (const auto kept : untouched)
            skip = skip || text::EqualsNoCase(name, kept);
        const bool textBox = control->kind() == forms::ControlKind::TextBox;
        if (skip || (textBox && !textBoxes)) continue;
        next([&] {
            const std::u16string text = reader.Read(formName, name);
            if (!text.empty()) control->Let(textBox ? u"Text" : u"Caption", com::Variant(text));
        });
    }
}

}  // namespace

frmProns& frmMainAct::LoadedPronunciationEditor() {
    frmProns& prons = PronunciationEditor();
    if (!prons.IsLoaded()) prons.Load();
    return prons;
}

void frmMainAct::LoadLocaleStrings() {
    vb::ResumeNext next;
    auto& strings = program().state.frmMainAct.strings;
    for (std::size_t n = 1; n < strings.size(); ++n)
        next([&] {
            const std::u16string key = u"string" + text::FromUtf8(std::to_string(n));
            strings[n] =
                ReadWriteINI::ReadIniValue(modLocale::LocaleSettingsFile(), u"Locale", key, u"");
        });
}

void frmMainAct::LocaliseControls() {
    if (!win::files::IsFile(modLocale::LocaleFile())) return;
    vb::ResumeNext next;
    std::optional<LocaleReader> reader;
    if (!next([&] { reader.emplace(); })) return;
    auto& modMain = program().state.modMain;

    LocaliseForm(*this, u"frmMainAct", *reader, true, {u"txtHyper", u"txtHotKeyAssign"});
    next([&] { LocaliseForm(LoadedPronunciationEditor(), u"frmProns", *reader, false, {}); });

    modMain.gblnTabCaptionsLocalised = false;
    for (int tab = 1; tab <= 6; ++tab)
        next([&] {
            auto& item = tbtab->Tabs(tab);
            const std::u16string text = reader->Read(u"frmMainAct", item.Key());
            if (text.empty()) return;
            if (text != item.Caption()) modMain.gblnTabCaptionsLocalised = true;
            item.Caption(text);
        });
    next([&] {
        const std::u16string first = reader->Read(u"frmMainAct", tbtab->Tabs(1).Key());
        if (!first.empty()) tbTabSpeech->Tabs(1).Caption(first);
    });
    if (modMain.gblnTabCaptionsLocalised)
        for (const auto box : kTabCaptionBoxes)
            next([&] { FindControl(box)->Visible(false); });

    for (const auto& key : modLocale::kFurtherTexts)
        next([&] {
            modMain.gLocalisedTexts[std::u16string(key.first) + u"-" + std::u16string(key.second)] =
                reader->Read(key.first, key.second);
        });

    // The options dialog reads these few by name.
    const std::pair<std::u16string*, std::pair<std::u16string_view, std::u16string_view>>
        dialogTexts[] = {{&modMain.gstrLocColorsMessage, {u"Message", u"Colors"}},
                         {&modMain.gstrLocPronMessage, {u"Message", u"Pronunciation"}},
                         {&modMain.gstrLocAltMessage, {u"Message", u"Alt"}},
                         {&modMain.gstrLocShiftMessage, {u"Message", u"Shift"}},
                         {&modMain.gstrLocCreditsURL, {u"ViewCredits", u"URL"}},
                         {&modMain.gstrLocSiteURL, {u"OpenSite", u"URL"}},
                         {&modMain.gstrLocHelpURL, {u"OnlineHelp", u"URL"}}};
    for (const auto& [field, key] : dialogTexts)
        *field = modLocale::LocalisedText(program(), key.first, key.second);
}

void frmMainAct::LocaliseProns() {
    if (!win::files::IsFile(modLocale::LocaleFile())) return;
    vb::ResumeNext next;
    next([&] { LocaliseForm(LoadedPronunciationEditor(), u"frmProns", LocaleReader(), true, {}); });
}

}  // namespace vl::app
