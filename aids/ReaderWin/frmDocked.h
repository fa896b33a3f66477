// The ticker bar: a borderless window across the top of the screen holding the whole text, one
// line high, with the word being spoken selected.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/text_box.h"

namespace vl::readerwin {

class frmDocked : public forms::Form {
public:
    frmDocked() : Form(u"frmDocked") {}
    forms::Ref<forms::TextBox> txtFull{*this, u"txtFull"};

protected:
    void Design() override;
    void Form_Load() override;
};

}  // namespace vl::readerwin
