// The "Find HTML Window" dialog (resource 201), in which the user picks one of the browser
// windows that the window finder found: a list of their frame titles, OK and Cancel.
//
// The dialog's behaviour is its handlers, which the user's actions drive: opening it runs the
// window search again and fills the list with the titles; a selection change remembers the
// selected entry; a double click remembers it and closes as OK; OK makes the result the window
// of the remembered entry (0 with none selected); Cancel, or closing it, gives 0.
//
// On the model desktop nobody clicks: `doModal` records the dialog (its list) and hands it to
// the next answer a test queued (model::QueueFindWindowAnswer), which acts as the user does;
// with none queued, or when the answer leaves it open, the dialog is cancelled.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/window_types.h"

namespace vl::htmlctrl {

class qlWindowFinderClass;

class qlFindHtmlWindowDialog {
public:
    static constexpr int kResourceId = 201;
    static constexpr int kListId = 201;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr const char16_t* kCaption = u"Find HTML Window";

    explicit qlFindHtmlWindowDialog(const qlWindowFinderClass& finder) : m_finder(finder) {}

    // Shows the dialog modally; its result.
    win::HWND doModal();

    // The handlers.
    void onInitDialog();
    void onSelChange(long index);    // LBN_SELCHANGE, with the list's current selection
    void onDoubleClick(long index);  // LBN_DBLCLK
    void onOk();
    void onCancel();

    const std::vector<std::u16string>& listEntries() const { return m_list; }
    bool isOpen() const { return m_open; }
    win::HWND result() const { return m_result; }

private:
    const qlWindowFinderClass& m_finder;
    std::vector<std::u16string> m_list;
    long m_selected = -1;
    win::HWND m_result = 0;
    bool m_open = false;
};

// The model desktop's side, for tests.
namespace model {
using FindWindowAnswer = std::function<void(qlFindHtmlWindowDialog&)>;
void QueueFindWindowAnswer(FindWindowAnswer answer);
// The list of each dialog shown, oldest first.
std::vector<std::vector<std::u16string>> ShownFindWindowDialogs();
void ResetFindWindowDialogs();
}  // namespace model

}  // namespace vl::htmlctrl
