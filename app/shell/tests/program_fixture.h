// A program under test: its user-interface thread is the test's thread (a single-threaded COM
// apartment), its log is captured, and it runs on the test's own fresh machine root.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/mainform/frmMainAct.h"
#include "app/shell/Program.h"
#include "app/shell/WindowsVersionDetect.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/desktop/message_box.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/shell_execute.h"
#include "platform/win/system_info.h"

namespace vl::app::testing {

// An environment variable set for the scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() { unsetenv(name_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
};

// The machine model answers this Windows version for the scope.
class ScopedOsVersion {
public:
    explicit ScopedOsVersion(const char* version) {
        const auto parsed = WindowsVersionDetect::ParseVersion(version);
        EXPECT_TRUE(parsed) << version;
        if (parsed) win::model::SetOsVersion(*parsed);
    }
    ~ScopedOsVersion() { win::model::ResetOsVersion(); }
    ScopedOsVersion(const ScopedOsVersion&) = delete;
    ScopedOsVersion& operator=(const ScopedOsVersion&) = delete;
};

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        // What earlier tests of this process showed or opened is theirs.
        desktop::model::ResetMessageBoxes();
        win::model::ResetShellExecutions();
        program.log = [this](std::u16string_view text) { logged.emplace_back(text); };
        program.reportFailure = [this](std::u16string_view line) { failures.emplace_back(line); };
        // The components the main form hosts and the program calls: their doubles, and the
        // settings bus.
        EXPECT_EQ(com::RegisterServer(APPDOUBLES_MODULE), S_OK);
        EXPECT_EQ(com::RegisterServer(VLSPEAK4_BUS_MODULE), S_OK);
        // The options dialog's colour picker control.
        EXPECT_EQ(com::RegisterServer(MBCOLORPICKER_MODULE), S_OK);
        // A machine where the first-run wizard was completed and the PDF reader is current: a
        // start goes through its checks unless a test says otherwise.
        Script("FirstRun.WizardClass", "WizardRan=True\nGetPDFVersion=9\n");
    }

    // The settings classes, registered into the test's machine (the program creates them by
    // class, as the installation registers them).
    static void RegisterSettings() {
        ASSERT_EQ(com::RegisterServer(VLSPEAK4_CONFIG_MODULE), S_OK);
        ASSERT_EQ(com::RegisterServer(VLSPEAK4_LOCALE_MODULE), S_OK);
    }

    // A double's script and record in the machine root (app/doubles/RecordingDouble.h).
    static std::filesystem::path DoublesFolder() { return win::Machine::Root() / "doubles"; }
    static void Script(const std::string& progId, const std::string& lines) {
        std::filesystem::create_directories(DoublesFolder());
        std::ofstream(DoublesFolder() / (progId + ".script")) << lines;
    }
    static std::vector<std::string> Calls(const std::string& progId) {
        std::vector<std::string> calls;
        std::ifstream file(DoublesFolder() / (progId + ".calls"));
        for (std::string line; std::getline(file, line);)
            calls.push_back(line);
        return calls;
    }

    // The main form loaded as the options dialog alone: the first-run wizard is cancelled, so
    // the load stops after its start-up checks, and the program is not to end, so the dialog's
    // procedures can be driven one by one.
    std::shared_ptr<frmMainAct> DialogForm() {
        PassTimeAtOnce();
        return DialogFormOnTheClockInUse();
    }
    // The same on whatever clock is installed: the real one for a test whose work takes real
    // time (an engine speaking), where a clock that jumps between timers would outrun it.
    std::shared_ptr<frmMainAct> DialogFormOnTheClockInUse() {
        Script("FirstRun.WizardClass", "GetPDFVersion=9\nShowWizard=False\n");
        auto form = forms::New<frmMainAct>();
        form->SetProgram(program);
        form->Load();
        program.state.frmMainAct.blnUnload = false;
        return form;
    }

    // A virtual clock that jumps over every wait (the bus's pumps, the unload's pauses).
    void PassTimeAtOnce() {
        if (!clock_) clock_.emplace(win::VirtualTime::AutoAdvance);
    }

    com::ScopedApartment apartment_;
    std::optional<win::ScopedVirtualClock> clock_;
    // Declared before the program, which may still log while it ends.
    std::vector<std::u16string> logged;
    std::vector<std::u16string> failures;
    Program program;
};

}  // namespace vl::app::testing
