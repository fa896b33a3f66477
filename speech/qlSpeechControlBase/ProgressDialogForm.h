// The MP3 progress dialog's window: a small fixed dialog, "Saving mp3 progress", with a message,
// a progress bar and its percentage (both hidden until the first progress arrives) and a Cancel
// button. It is laid out in dialog units of its font, as the system's dialog templates are, and
// shows a ProgressView that its owner (ProgressDialogWindow) keeps; it runs on that owner's
// dialog thread like every form, on the thread that loads it.
#pragma once

#include <optional>
#include <string>

#include "platform/forms/buttons.h"
#include "platform/forms/common_controls.h"
#include "platform/forms/form.h"
#include "platform/forms/static_controls.h"

namespace vl::speech {

// What the dialog shows.
struct ProgressView {
    std::u16string message = u"Generating the mp3 file to download ....";
    // The percentage last set; none before the first, when the bar and the percentage are hidden.
    std::optional<long> percent;
};

class ProgressDialogForm : public forms::Form {
public:
    ProgressDialogForm() : Form(u"frmProgressDialog") {}

    forms::Ref<forms::Label> lblMessage{*this, u"lblMessage"};
    forms::Ref<forms::ProgressBar> prgProgress{*this, u"prgProgress"};
    forms::Ref<forms::Label> lblPercent{*this, u"lblPercent"};
    forms::Ref<forms::CommandButton> cmdCancel{*this, u"cmdCancel"};

    // Puts the view into the controls. The bar keeps within its range of 0 to 100, as the
    // system's progress bar does; the percentage says the number as given.
    void Present(const ProgressView& view);

protected:
    void Design() override;
    void Form_Load() override;
};

}  // namespace vl::speech
