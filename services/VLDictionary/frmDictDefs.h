// The definition window of the selection menu: the dictionary's page for the word, and OK. One
// window per process, shared by every clsDict (the forms language's default instance).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/forms/browser/web_browser.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"

namespace vl::vldictionary {

// Designed sizes of the window's client area, twips.
inline constexpr int kDefsWidth = 5295;
inline constexpr int kDefsHeight = 4305;

// What every clsDict of the process shares: the word and the data folder last set by any.
struct SharedLookup {
    std::u16string DefWord;
    std::u16string DataPath;
};
SharedLookup& Shared();

// The last line of the data folder's "Dictionary.ini" (empty for an empty file); the file's
// errors are raised (53 when it is missing).
std::u16string LastDictionaryLine(const std::u16string& dataPath);

class frmDictDefs : public forms::Form {
public:
    frmDictDefs() : Form(u"frmDictDefs") {}

    forms::Ref<forms::WebBrowser> wbDict{*this, u"wbDict"};
    forms::Ref<forms::CommandButton> cmdOK{*this, u"cmdOK"};

    // The window's close event goes to every connected listener (id from Connect). A listener
    // that disconnects, itself or another, during the event is not called after that.
    int Connect(std::function<void()> closed);
    void Disconnect(int id);

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void RaiseClosed();

    std::map<int, std::function<void()>> closedListeners_;
    int nextListener_ = 1;
};

// The process's one definition window.
frmDictDefs& DefsWindow();

}  // namespace vl::vldictionary
