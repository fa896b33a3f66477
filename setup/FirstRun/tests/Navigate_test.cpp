// The online-help link: the registered browser gets the address; without a registration the shell
// opens the address itself; a command it cannot read opens nothing.
#include <gtest/gtest.h>

#include "platform/win/machine.h"
#include "platform/win/registry.h"
#include "platform/win/shell_execute.h"
#include "platform/win/window_types.h"
#include "setup/FirstRun/Navigate.h"

namespace {

namespace navigate_reg = vl::win::registry;

void ForgetHttpHandler() {
    for (std::u16string_view key :
         {u"http\\shell\\open\\command", u"http\\shell\\open", u"http\\shell", u"http"})
        navigate_reg::DeleteKey(navigate_reg::HKEY_CLASSES_ROOT, key);
}
constexpr std::u16string_view kHttpCommand = u"http\\shell\\open\\command";
constexpr std::u16string_view kHelp = u"http://help.example/guide?a=1&b=2";

TEST(Navigate, OpensTheAddressInTheRegisteredBrowser) {
    const vl::win::ScopedMachineRoot machine;  // a registry of its own
    const struct {
        std::optional<std::u16string> command;
        std::optional<std::u16string> file;  // what the shell is asked to open; none: nothing
        std::u16string parameters;
    } cases[] = {
        {u"\"C:\\Web Browser\\browse.exe\" -url \"%1\"", u"C:\\Web Browser\\browse.exe",
         std::u16string(kHelp)},
        {u"C:\\web\\browse.exe %1", u"C:\\web\\browse.exe", std::u16string(kHelp)},
        {u"browse.exe", std::nullopt, u""},
        {std::nullopt, std::u16string(kHelp), u""},
    };
    for (const auto& c : cases) {
        ForgetHttpHandler();
        if (c.command) {
            ASSERT_EQ(navigate_reg::WriteString(navigate_reg::HKEY_CLASSES_ROOT, kHttpCommand, u"",
                                                *c.command),
                      ERROR_SUCCESS);
        }
        vl::win::model::ResetShellExecutions();
        vl::firstrun::Navigate(7, kHelp);
        const auto calls = vl::win::model::ShellExecutions();
        const std::string label = c.command ? "registered" : "none";
        if (!c.file) {
            EXPECT_TRUE(calls.empty()) << label;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << label;
        EXPECT_EQ(calls[0].owner, 7u);
        EXPECT_EQ(calls[0].operation, u"open");
        EXPECT_EQ(calls[0].file, *c.file);
        EXPECT_EQ(calls[0].parameters, c.parameters);
        EXPECT_EQ(calls[0].show, vl::win::SW_SHOWNORMAL);
    }
    ForgetHttpHandler();
    vl::win::model::ResetShellExecutions();
}

}  // namespace
