#include "services/VLDictionary/frmDictDefs.h"

#include <vector>

#include "platform/forms/screen_object.h"
#include "platform/http/url.h"
#include "platform/vb/file_io.h"
#include "platform/win/paths.h"

namespace vl::vldictionary {

SharedLookup& Shared() {
    static SharedLookup shared;
    return shared;
}

std::u16string LastDictionaryLine(const std::u16string& dataPath) {
    const auto lines = vb::ReadLines(dataPath + u"\\Dictionary.ini");
    return lines.empty() ? std::u16string() : lines.back();
}

frmDictDefs& DefsWindow() {
    // Lives as long as the process, as the language's default instance of a form does.
    static auto* const window = new std::shared_ptr<frmDictDefs>(forms::New<frmDictDefs>());
    return **window;
}

void frmDictDefs::Design() {
    Caption(u"Definition");
    BorderStyle(forms::kBorderFixedToolWindow);
    ShowInTaskbar(false);
    Add<forms::WebBrowser>(u"wbDict", {120, 120, 5055, 3615});
    auto& ok = Add<forms::CommandButton>(u"cmdOK", {3960, 3840, 1215, 375});
    ok.Caption(u"OK");
    ok.Default(true);
    ok.Click = [this] {
        Unload();
        // The button's own close event follows the unload's.
        RaiseClosed();
    };
}

void frmDictDefs::Form_Load() {
    // The designed size is the client area's, where the controls lie.
    Move(Left(), Top(), kDefsWidth + Width() - ScaleWidth(),
         kDefsHeight + Height() - ScaleHeight());
    Move(forms::Screen().Width() / 2 - Width() / 2, forms::Screen().Height() / 2 - Height() / 2);
    const SharedLookup& lookup = Shared();
    Caption(u"Dictionary Definition : " + lookup.DefWord);
    // The word is one query value: encoded, so that page text cannot add or replace parameters.
    wbDict->Navigate(LastDictionaryLine(lookup.DataPath) + http::EncodeQueryValue(lookup.DefWord));
    Topmost(true);
}

void frmDictDefs::Form_Unload(int&) {
    RaiseClosed();
}

int frmDictDefs::Connect(std::function<void()> closed) {
    closedListeners_[nextListener_] = std::move(closed);
    return nextListener_++;
}

void frmDictDefs::Disconnect(int id) {
    closedListeners_.erase(id);
}

void frmDictDefs::RaiseClosed() {
    std::vector<int> ids;
    for (const auto& [id, listener] : closedListeners_)
        ids.push_back(id);
    for (const int id : ids) {
        const auto it = closedListeners_.find(id);
        if (it == closedListeners_.end()) continue;
        const auto listener = it->second;  // it may disconnect while it runs
        listener();
    }
}

}  // namespace vl::vldictionary
