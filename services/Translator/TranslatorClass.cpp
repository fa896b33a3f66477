#include "services/Translator/TranslatorClass.h"

#include "platform/com/bstr.h"
#include "platform/com/creation.h"
#include "platform/com/variant.h"
#include "platform/desktop/message_box.h"
#include "platform/vb/com_call.h"
#include "platform/vb/error.h"
#include "platform/vb/trap.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "services/Translator/TranslationProcs.h"

namespace vl::translator {
namespace {

using vb::Check;

// The data folder under the user's application data, made level by level where missing; empty
// when the application-data folder does not exist.
std::u16string DataFolder() {
    const std::u16string appData = win::Machine::SpecialFolderPath(win::SpecialFolder::AppData);
    if (appData.empty() || !win::files::IsFolder(appData)) return {};
    std::u16string folder = appData;
    for (const std::u16string_view level : {u"\\Quillon Systems", u"\\Vocaline", u"\\6.0"}) {
        folder += level;
        if (!win::files::IsFolder(folder) && win::files::CreateFolder(folder) != ERROR_SUCCESS)
            vb::Raise(75);  // path/file access error
    }
    return folder;
}

void ShowError(const vb::ErrorInfo& error) {
    desktop::ShowMessageBox(error.description, desktop::kOkOnly, u"Translator");
}

}  // namespace

TranslatorClass::TranslatorClass() : form_(forms::New<frmTranslator>()) {}

TranslatorClass::~TranslatorClass() {
    form_->Translate = nullptr;
    if (form_->IsLoaded()) form_->Unload();
}

std::u16string TranslatorClass::Setting(HRESULT (_clsMiscSet::*get)(BSTR*)) const {
    com::Bstr value;
    Check((settings_.get()->*get)(value.put()));
    return std::u16string(value.view());
}

void TranslatorClass::doLookup(const std::u16string& val, const std::u16string& URL) {
    vb::OnErrorGoTo([&] { Lookup(val, URL); }, ShowError);
}

void TranslatorClass::Lookup(const std::u16string& val, const std::u16string& URL) {
    if (!settings_) Check(com::CoCreate(CLSID_clsMiscSet, settings_));
    dataFolder_ = DataFolder();
    Check(settings_->put_DataFolder(com::Bstr(dataFolder_).get()));
    com::Variant ignored;
    Check(settings_->GetMisc(&ignored));
    win::DoEvents();
    // Without the service's key every request is refused by the service, and the key's shift
    // cannot even be made: the user is told once what is missing, and nothing is sent.
    const std::u16string key = RequestKey(dataFolder_);
    if (key.empty()) vb::Raise(vb::kInvalidProcedureCall, {}, kNoRequestKey);

    sourceLanguages_ = Setting(&_clsMiscSet::get_TranslateFromVoiceList);
    destLanguages_ = Setting(&_clsMiscSet::get_TranslateToVoiceList);
    url_ = URL;
    const std::u16string from = Setting(&_clsMiscSet::get_TranslateFrom);
    const std::u16string to = Setting(&_clsMiscSet::get_TranslateTo);
    form_->SetTranslationOptions(sourceLanguages_, destLanguages_, val, from, to);

    const std::u16string address = GetOnlineTransUrl(
        {.text = val, .fg = u"000000", .bg = u"FFFFFF", .dest = to, .source = from, .baseUrl = URL},
        key);
    form_->WebBrowser1->Navigate(address);

    if (!connected_) {
        form_->Translate = [this](const std::u16string& source, const std::u16string& dest,
                                  const std::u16string& word,
                                  int) { frmTrans_Translate(source, dest, word); };
        connected_ = true;
    }
    win::DoEvents();
    form_->Show();
    form_->Topmost(true);
    form_->CentreDialog();
}

void TranslatorClass::frmTrans_Translate(const std::u16string& SourceLang,
                                         const std::u16string& DestLang,
                                         const std::u16string& Word) {
    // An error here must not end the program: it is shown and the window stays.
    vb::OnErrorGoTo(
        [&] {
            win::DoEvents();
            // Settings saved by others since the last look-up stay: load them again first.
            com::Variant ignored;
            Check(settings_->GetMisc(&ignored));
            Check(settings_->put_TranslateFrom(com::Bstr(SourceLang).get()));
            Check(settings_->put_TranslateTo(com::Bstr(DestLang).get()));
            Check(settings_->WriteToSettings());
            doLookup(Word, url_);
            Check(settings_->put_TranslateFrom(com::Bstr(SourceLang).get()));
            Check(settings_->put_TranslateTo(com::Bstr(DestLang).get()));
            win::DoEvents();
        },
        ShowError);
}

win::HWND TranslatorClass::GetWindowHwnd() {
    return form_->hWnd();
}

bool TranslatorClass::IsTransShowing() {
    return form_->Visible();
}

}  // namespace vl::translator
