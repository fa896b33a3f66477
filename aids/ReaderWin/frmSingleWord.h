// The single-word window: a small borderless window in the middle of the screen showing only the
// word being spoken, sized to it.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/text_box.h"

namespace vl::readerwin {

class frmSingleWord : public forms::Form {
public:
    frmSingleWord() : Form(u"frmSingleWord") {}
    forms::Ref<forms::TextBox> txtSingle{*this, u"txtSingle"};

protected:
    void Design() override;
    void Form_Load() override;
};

}  // namespace vl::readerwin
