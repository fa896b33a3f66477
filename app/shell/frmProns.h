// frmProns: the pronunciation editor. For now a stand-in that keeps what the rest of the program
// relies on: its load centres it above every other window and brings it to the front, and its
// unload clears modMain.gblnPronsOpen (which the options dialog set when it opened it).
#pragma once

#include "app/shell/ProgramForm.h"

namespace vl::app {

class frmProns : public ProgramForm {
public:
    frmProns() : ProgramForm(u"frmProns") {}

    static constexpr int kDesignedWidth = 6300;
    static constexpr int kDesignedHeight = 4800;

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
};

}  // namespace vl::app
