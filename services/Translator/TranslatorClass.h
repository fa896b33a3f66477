// What TranslatorClass does: looks the text up in its window, with the languages from the
// settings (clsMiscSet of the Config component), and answers the window's own Translate request
// by saving the two languages chosen and looking the text up again.
#pragma once

#include <memory>
#include <string>

#include "interfaces/Config.h"
#include "platform/com/com_ptr.h"
#include "platform/win/window_types.h"
#include "services/Translator/frmTranslator.h"

namespace vl::translator {

class TranslatorClass {
public:
    TranslatorClass();
    ~TranslatorClass();
    TranslatorClass(const TranslatorClass&) = delete;
    TranslatorClass& operator=(const TranslatorClass&) = delete;

    // Shows val translated, the page fetched from the translation address URL. Any error is
    // shown in a message box and the window stays as it was.
    void doLookup(const std::u16string& val, const std::u16string& URL);
    // The window's handle; the window is made (hidden) when there is none.
    win::HWND GetWindowHwnd();
    bool IsTransShowing();

    frmTranslator& Window() { return *form_; }

private:
    void Lookup(const std::u16string& val, const std::u16string& URL);
    void frmTrans_Translate(const std::u16string& SourceLang, const std::u16string& DestLang,
                            const std::u16string& Word);
    std::u16string Setting(HRESULT (_clsMiscSet::*get)(BSTR*)) const;

    std::shared_ptr<frmTranslator> form_;
    com::ComPtr<_clsMiscSet> settings_;
    std::u16string dataFolder_;
    std::u16string sourceLanguages_, destLanguages_, url_;
    bool connected_ = false;
};

}  // namespace vl::translator
