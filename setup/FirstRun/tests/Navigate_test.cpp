// The online-help link: the registered browser gets the address; without a registration the shell
// opens the address itself; a command it cannot read, or an address that is no web address,
// opens nothing.
#include <gtest/gtest.h>

#include "platform/base/text.h"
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

TEST(Navigate, OpensOnlyAWebAddressInTheRegisteredBrowser) {
    const vl::win::ScopedMachineRoot machine;  // a registry of its own
    const std::u16string help(kHelp);
    const std::u16string quoted = u"\"C:\\Web Browser\\browse.exe\" -url \"%1\"";
    const struct {
        std::optional<std::u16string> command;
        std::u16string address;
        std::optional<std::u16string> file;  // what the shell is asked to open; none: nothing
        std::u16string parameters;
    } cases[] = {
        {quoted, help, u"C:\\Web Browser\\browse.exe", help},
        {u"C:\\web\\browse.exe %1", help, u"C:\\web\\browse.exe", help},
        {u"browse.exe", help, std::nullopt, u""},
        {std::nullopt, help, help, u""},
        {std::nullopt, u"HTTPS://help.example/", u"HTTPS://help.example/", u""},
        // One argument, whatever the address holds.
        {quoted, u"http://help.example/a b\" -x", u"C:\\Web Browser\\browse.exe",
         u"\"http://help.example/a b\\\" -x\""},
        // Not web addresses: a program, a file, another protocol.
        {std::nullopt, u"C:\\Windows\\calc.exe", std::nullopt, u""},
        {std::nullopt, u"file:///etc/passwd", std::nullopt, u""},
        {std::nullopt, u"mailto:help@example.com", std::nullopt, u""},
        {quoted, u"javascript:alert(1)", std::nullopt, u""},
        {std::nullopt, u"http:///etc/passwd", std::nullopt, u""},
        {std::nullopt, u"", std::nullopt, u""},
    };
    for (const auto& c : cases) {
        ForgetHttpHandler();
        if (c.command) {
            ASSERT_EQ(navigate_reg::WriteString(navigate_reg::HKEY_CLASSES_ROOT, kHttpCommand, u"",
                                                *c.command),
                      ERROR_SUCCESS);
        }
        vl::win::model::ResetShellExecutions();
        vl::firstrun::Navigate(7, c.address);
        const auto calls = vl::win::model::ShellExecutions();
        const std::string label = vl::text::ToUtf8(c.address) + (c.command ? " (registered)" : "");
        if (!c.file) {
            EXPECT_TRUE(calls.empty()) << label;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << label;
        EXPECT_EQ(calls[0].owner, 7u);
        EXPECT_EQ(calls[0].operation, u"open");
        EXPECT_EQ(calls[0].file, *c.file) << label;
        EXPECT_EQ(calls[0].parameters, c.parameters) << label;
        EXPECT_EQ(vl::win::SplitCommandLine(calls[0].parameters).size(),
                  c.parameters.empty() ? 0u : 1u)
            << label;
        EXPECT_EQ(calls[0].show, vl::win::SW_SHOWNORMAL);
    }
    ForgetHttpHandler();
    vl::win::model::ResetShellExecutions();
}

}  // namespace
