// A main form that the site check can work on: the options dialog loaded as the program's main
// form, with the settings classes and a data folder for the site files a test writes.
#pragma once

#include <memory>
#include <string>

#include "app/mainform/frmMainAct.h"
#include "app/shell/ComCalls.h"
#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/win/files.h"

namespace vl::app::testing {

class SiteFormTest : public ProgramTest {
protected:
    void SetUp() override {
        RegisterSettings();
        form = DialogForm();
        program.SetMainForm(form);
        modMain::SetDataFolder(program);
        ASSERT_EQ(win::files::CreateFolders(program.state.modMain.gstrDataFolder), ERROR_SUCCESS);
        program.state.frmMainAct.VLToolbar = CreateObject(u"Toolbar.clsToolbar");
    }
    // What the toolbar was last told: "showBar()", "HideBar()", or "" when neither since the
    // last call of this function.
    std::string ToolbarShownOrHidden() {
        const auto calls = Calls("Toolbar.clsToolbar");
        std::string last;
        for (std::size_t i = toolbarSeen_; i < calls.size(); ++i)
            if (calls[i] == "showBar()" || calls[i] == "HideBar()") last = calls[i];
        toolbarSeen_ = calls.size();
        return last;
    }
    void TearDown() override { form->Unload(); }

    // A file of the data folder.
    void Write(std::u16string_view name, const std::string& content) {
        ASSERT_EQ(win::files::WriteAll(
                      program.state.modMain.gstrDataFolder + u"\\" + std::u16string(name), content),
                  ERROR_SUCCESS);
    }

    std::shared_ptr<frmMainAct> form;

private:
    std::size_t toolbarSeen_ = 0;
};

}  // namespace vl::app::testing
