// The hover reader on the main form, called directly: its text goes to the speech pipeline and
// its stop request to the form's stop.
#include "app/mainform/frmMainAct.h"
#include "app/mainform/frmMainActCalls.h"
#include "app/reading/VLConds.h"

namespace vl::app {

VLConds& frmMainAct::access() {
    if (!access_) {
        access_ = std::make_unique<VLConds>(program(), this);
        access_->AccessibilityText = [this](std::u16string_view role, std::u16string_view text,
                                            std::int32_t status, std::int32_t words,
                                            std::int32_t code) {
            access_AccessibilityText(role, text, status, words, code);
        };
        access_->StopAll = [this] { frmMainActCalls::access_StopAll(program()); };
    }
    return *access_;
}

}  // namespace vl::app
