// The main program's form for benchmarks: the components it needs registered into the
// benchmark's own machine, and the form loaded as the options dialog alone.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>

#include "app/mainform/frmMainAct.h"
#include "app/shell/Program.h"
#include "platform/com/creation.h"
#include "platform/win/machine.h"

namespace vl::bench {

// The build tree this benchmark program was built into.
inline std::filesystem::path BuildTree() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// Registers each module (a path, or one relative to the build tree); false, having said which,
// when one cannot be registered.
inline bool RegisterModules(std::initializer_list<std::filesystem::path> modules) {
    for (const auto& module : modules) {
        const auto path = module.is_absolute() ? module : BuildTree() / module;
        if (FAILED(com::RegisterServer(path))) {
            std::fprintf(stderr, "cannot register %s (build it first)\n", path.c_str());
            return false;
        }
    }
    return true;
}

// What the main form's load needs: the doubles of its neighbours, the settings bus and the
// colour picker it hosts.
inline bool RegisterMainFormComponents() {
    return RegisterModules({"app/doubles/AppDoubles.so",
                            "ipc/qlCommunicationControl/qlCommunicationControl.so",
                            "app/options/colorpicker/MBColorPicker.so"});
}

// The program's main form loaded as the options dialog alone: the first-run wizard is cancelled,
// so the load stops after its start-up checks.
inline std::shared_ptr<app::frmMainAct> LoadOptionsDialog(app::Program& program) {
    const auto doubles = win::Machine::Root() / "doubles";
    std::filesystem::create_directories(doubles);
    std::ofstream(doubles / "FirstRun.WizardClass.script") << "GetPDFVersion=9\nShowWizard=False\n";
    auto form = forms::New<app::frmMainAct>();
    form->SetProgram(program);
    form->Load();
    program.state.frmMainAct.blnUnload = false;
    return form;
}

}  // namespace vl::bench
