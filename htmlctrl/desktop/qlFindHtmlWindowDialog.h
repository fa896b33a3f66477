// The "Find HTML Window" dialog (resource 201), in which the user picks one of the browser
// windows that the window finder found: a form of the forms toolkit with the list of their frame
// titles, OK (the default button) and Cancel, shown modally on the control's thread, so the
// thread's other forms are disabled and its messages run until the user answers.
//
// Opening it runs the window search again and lists the titles in the search's order; a
// selection change remembers the selected entry; a double click on an entry remembers it and
// closes as OK; OK makes the result the window of the remembered entry (0 with none selected);
// Cancel, or the close box, gives 0.
//
// On the model desktop nobody clicks: each dialog shown is recorded (its list) and answered by
// the next answer queued (model::QueueFindWindowAnswer), which acts as the user does, through
// the screen: once its time has passed on the layer's clock, a click on the row of the entry it
// names, then OK, Cancel, a double click on that row, or the close box. With no answer queued the
// dialog is cancelled at once, as the model desktop's other dialogs are.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/win/clock.h"
#include "platform/win/window_types.h"

namespace vl::htmlctrl {

class qlWindowFinderClass;

namespace model {
// How the user answers a dialog on the model desktop.
struct FindWindowAnswer {
    enum class Then { Ok, Cancel, DoubleClick, CloseBox };
    // The title of the entry whose row the user clicks first; none: no entry is clicked.
    std::optional<std::u16string> select;
    Then then = Then::Ok;
    // How long the dialog stays up before the user acts.
    win::Millis after{};
};
}  // namespace model

class qlFindHtmlWindowDialog : public forms::Form {
public:
    static constexpr const char16_t* kCaption = u"Find HTML Window";

    qlFindHtmlWindowDialog() : Form(u"qlFindHtmlWindowDialog") {}

    // Shows the dialog modally over the finder's search; the window the user chose, or 0.
    static win::HWND doModal(const qlWindowFinderClass& finder);

    forms::Ref<forms::ListBox> lstWindows{*this, u"lstWindows"};
    forms::Ref<forms::CommandButton> cmdOK{*this, u"cmdOK"};
    forms::Ref<forms::CommandButton> cmdCancel{*this, u"cmdCancel"};

protected:
    void Design() override;
    void Form_Load() override;

private:
    void onOk();
    void answer(const model::FindWindowAnswer& answer);

    const qlWindowFinderClass* m_finder = nullptr;
    long m_selected = -1;
    win::HWND m_result = 0;
};

// The model desktop's side, for tests and scripted runs.
namespace model {
void QueueFindWindowAnswer(FindWindowAnswer answer);
// The list of each dialog shown, oldest first.
std::vector<std::vector<std::u16string>> ShownFindWindowDialogs();
void ResetFindWindowDialogs();
}  // namespace model

}  // namespace vl::htmlctrl
