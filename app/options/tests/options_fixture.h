// The main form shown as the options dialog, as the program's load leaves it: the design
// recorded, the caption boxes on their tabs, the first tab shown; no key held, the pointer in the
// screen's corner and the default program-wide pointer.
#pragma once

#include <filesystem>
#include <memory>

#include "app/mainform/frmMainAct.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/desktop/keyboard.h"
#include "platform/desktop/pointer.h"
#include "platform/forms/screen_object.h"
#include "platform/win/machine.h"

namespace vl::app::testing {

// The real toolbar's pictures in the program folder, which VOCALINE_PROGRAM_FOLDER names for as
// long as this is held.
class ToolbarPicturesShipped {
public:
    ToolbarPicturesShipped() {
        for (const auto& entry : std::filesystem::directory_iterator(VOCALINE_SOURCE_DATA_DIR))
            if (entry.path().extension() == ".gif")
                std::filesystem::copy_file(entry.path(), folder_ / entry.path().filename());
    }

private:
    const std::filesystem::path folder_ = win::Machine::InstalledProgramFolder();
    ScopedEnvironment environment_{"VOCALINE_PROGRAM_FOLDER", folder_.string()};
};

class OptionsDialogTest : public ProgramTest {
protected:
    void SetUp() override {
        desktop::model::ResetKeyboard();
        desktop::model::MovePointer({0, 0});
        forms::Screen().MousePointer(0);
        form = forms::New<frmMainAct>();
        form->SetProgram(program);
        form->Load();  // records the design and places the caption boxes on their tabs
        form->tbtab_Click();
        form->Show();
    }
    void TearDown() override {
        form->Unload();
        form.reset();
        forms::Screen().MousePointer(0);
    }

    void SelectTab(int tab) { form->tbtab->SelectedItem(form->tbtab->Tabs(tab)); }
    // The layout switch as the user clicks it.
    void SmallDialog(bool small) {
        form->chkSmaller->Value(small ? forms::CheckBox::kChecked : forms::CheckBox::kUnchecked);
    }
    forms::Control& Find(std::u16string_view name) { return *form->FindControl(name); }
    forms::TextBox& Box(std::u16string_view name) {
        return static_cast<forms::TextBox&>(Find(name));
    }

    static std::filesystem::path Picture(const std::string& name) {
        const std::filesystem::path folder = VLSPEAK4_REVIEW_DIR;
        std::filesystem::create_directories(folder);
        return folder / name;
    }

    std::shared_ptr<frmMainAct> form;
};

}  // namespace vl::app::testing
