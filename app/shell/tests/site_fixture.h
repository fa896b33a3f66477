// A main form that the site check can work on: the options dialog loaded as the program's main
// form, with the settings classes and a data folder for the site files a test writes.
#pragma once

#include <memory>
#include <string>

#include "app/shell/frmMainAct.h"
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
    }
    void TearDown() override { form->Unload(); }

    // A file of the data folder.
    void Write(std::u16string_view name, const std::string& content) {
        ASSERT_EQ(win::files::WriteAll(
                      program.state.modMain.gstrDataFolder + u"\\" + std::u16string(name), content),
                  ERROR_SUCCESS);
    }

    std::shared_ptr<frmMainAct> form;
};

}  // namespace vl::app::testing
