// The floating reader window: a sizable window with a caption bar, the whole text in a box and a
// size grip in its bottom-right corner, placed where TRSet.ini says. No mode shows it; the mode
// switch makes it hidden like the other two.
#pragma once

#include "platform/forms/form.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/text_box.h"

namespace vl::readerwin {

class frmReaderWin : public forms::Form {
public:
    frmReaderWin() : Form(u"frmReaderWin") {}
    forms::Ref<forms::TextBox> txtTR2{*this, u"txtTR2"};
    forms::Ref<forms::Label> Label1{*this, u"Label1"};

    // Word n selected in the box, which is made visible; -1 empties it. Nothing calls it.
    void HighlightWord(long n);

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int& cancel) override;
    void Form_MouseMove(int button, int shift, double x, double y) override;

private:
    void StoreGeometry();
    void MakeTranslucent();
};

}  // namespace vl::readerwin
