/*
 * Gives each test a fresh set of the library's shared objects, records the trace lines written
 * during it, and reads the test data. Set-up and tear-down assign new values to the same shared
 * objects, so a test neither inherits settings nor leaves any behind. A test's settings go through
 * WriteIni into a file, from there into `prefs`, and then to the switches, the log and the
 * phone-number parser; other objects must be given the store by the test itself. The file readers
 * fail the test when a file cannot be opened.
 */
#include "htmlctrl/tests/kit.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "htmlctrl/desktop/qlFindHtmlWindowDialog.h"
#include "htmlctrl/desktop/qlWindowFinderClass.h"
#include "htmlctrl/qlMathPlayerClass.h"
#include "htmlctrl/qlPhoneNumParseClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "platform/html/faults.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace vl::htmlctrl::testing {

// Lines are turned into UTF-8 once, on arrival, and kept in the order written, so the searches
// compare plain strings.
void TraceCapture::traceLine(std::u16string_view text, TraceKind kind) {
    lines_.push_back({text::ToUtf8(text), kind});
}

std::vector<std::string> TraceCapture::texts() const {
    std::vector<std::string> out;
    for (const auto& line : lines_)
        out.push_back(line.text);
    return out;
}

bool TraceCapture::has(std::string_view text) const {
    for (const auto& line : lines_)
        if (line.text == text) return true;
    return false;
}

bool TraceCapture::has(std::string_view text, TraceKind kind) const {
    for (const auto& line : lines_)
        if (line.text == text && line.kind == kind) return true;
    return false;
}

bool TraceCapture::mentions(std::string_view text) const {
    for (const auto& line : lines_)
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

void ControlTest::SetUp() {
    const auto program = win::Machine::InstalledProgramFolder();
    setenv("VOCALINE_PROGRAM_FOLDER", program.c_str(), 1);
    qlSwitches() = qlSwitchesClass{};
    qlBuildOptions() = qlBuildOptionsClass{};
    qlPhoneNumParse() = qlPhoneNumParseClass{};
    qlWindowFinder() = qlWindowFinderClass{};
    qlMathPlayer() = qlMathPlayerClass{};
    model::ResetFindWindowDialogs();
    qlDebugLog().setPrefs(nullptr);
    qlDebugLog().setScreen(nullptr);
    // Installed after the log's former settings and screen are gone, so `traced` starts with the
    // log in a known state.
    qlDebugLog().setListener(&traced);
    html::Faults::Disarm();
}

void ControlTest::TearDown() {
    // The log outlives the test but `traced` is a member of it, so the listener is taken off
    // first; a line written later would otherwise reach a destroyed object. The same holds for
    // `prefs` two lines on.
    qlDebugLog().setListener(nullptr);
    qlDebugLog().setScreen(nullptr);
    qlDebugLog().setPrefs(nullptr);
    qlSwitches() = qlSwitchesClass{};
    qlBuildOptions() = qlBuildOptionsClass{};
    qlPhoneNumParse() = qlPhoneNumParseClass{};
    qlWindowFinder() = qlWindowFinderClass{};
    qlMathPlayer() = qlMathPlayerClass{};
    model::ResetFindWindowDialogs();
    html::Faults::Disarm();
    unsetenv("VOCALINE_PROGRAM_FOLDER");
}

std::u16string ControlTest::WriteIni(std::string_view text, std::u16string_view name) const {
    const auto path = win::JoinPath(win::FromHostPath(win::Machine::Root()), name);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. After a
    // failed write the test is marked failed but still gets the path.
    EXPECT_EQ(win::files::WriteAll(path, text), ERROR_SUCCESS);
    return path;
}

// The store is filled before it is handed on. What is passed is the address of `prefs`, not a
// copy, so loading again changes the store that the switches and the log were given.
void ControlTest::LoadIni(std::string_view text) {
    prefs.load(WriteIni(text));
    qlSwitches().setPrefs(&prefs);
    qlDebugLog().setPrefs(&prefs);
    qlPhoneNumParse().loadTemplates(&prefs);
}

namespace {
std::string FileText(const std::string& path) {
    // Opened as binary so that line ends and bytes reach the test as they are in the file. A
    // missing file is reported with its path and gives an empty string.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
}  // namespace

std::string FixtureText(std::string_view relative) {
    return FileText(std::string(HTMLCTRL_FIXTURES) + "/" + std::string(relative));
}

std::string ShippedText(std::string_view name) {
    return FileText(std::string(VOCALINE_SOURCE_DATA_DIR) + "/" + std::string(name));
}

std::string FixturePage(std::string_view name) {
    return FixtureText("pages/" + std::string(name));
}

std::vector<std::string> FixturePages() {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(HTMLCTRL_FIXTURES) + "/pages"))
        if (entry.path().extension() == ".html") names.push_back(entry.path().filename());
    // The order in which a directory is listed is not defined, so sorting keeps the order of
    // pages, and of failures, the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vl::htmlctrl::testing
