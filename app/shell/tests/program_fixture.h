// A program under test: its user-interface thread is the test's thread (a single-threaded COM
// apartment), its log is captured, and it runs on the test's own fresh machine root.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/Program.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/desktop/message_box.h"
#include "platform/win/shell_execute.h"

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
    }

    // The settings classes, registered into the test's machine (the program creates them by
    // class, as the installation registers them).
    static void RegisterSettings() { ASSERT_EQ(com::RegisterServer(VLSPEAK4_CONFIG_MODULE), S_OK); }

    com::ScopedApartment apartment_;
    Program program;
    std::vector<std::u16string> logged;
    std::vector<std::u16string> failures;
};

}  // namespace vl::app::testing
