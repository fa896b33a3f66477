// modMain: the two registry readers and the start-with-Windows switch.
#include "app/shell/App.h"
#include "app/shell/ComCalls.h"
#include "app/shell/Program.h"
#include "app/shell/cRegistry.h"
#include "app/shell/modMain.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/vb/trap.h"

namespace vl::app::modMain {
namespace {

namespace reg = win::registry;

// The language code of the installation (lang.ini of the data folder); empty when it cannot be
// read, as every error of the switch is skipped.
std::u16string InstallationLocale(Program& program) {
    std::u16string locale;
    vb::ResumeNext next;
    next([&] {
        const auto settings = CreateObject<_clsMiscSet>(CLSID_clsMiscSet);
        com::Bstr folder(program.state.modMain.gstrDataFolder);
        Check(settings->put_DataFolder(folder.get()));
        com::Bstr code;
        Check(settings->GetLocale(code.put()));
        locale = std::u16string(code.view());
    });
    return locale;
}

// Whether the Run value is known to be absent (a registry that cannot be read says nothing).
bool RunValueGone() {
    LSTATUS status = ERROR_SUCCESS;
    const auto key = reg::Key::Open(reg::HKEY_CURRENT_USER, kRunKey, &status);
    if (!key) return status == ERROR_FILE_NOT_FOUND;
    reg::Value value;
    return reg::QueryValue(key.handle(), kRunValue, value) == ERROR_FILE_NOT_FOUND;
}

}  // namespace

std::u16string QueryRegistryValue(reg::HKEY key, std::u16string_view name) {
    reg::Value value;
    if (reg::QueryValue(key, name, value) != ERROR_SUCCESS || value.type != reg::REG_SZ) return {};
    const auto ansi = reg::AnsiData(value);
    const std::string_view data(reinterpret_cast<const char*>(ansi.data()), ansi.size());
    return text::FromAnsi(data.substr(0, data.find('\0')));
}

std::u16string ReadRegistryValue(reg::HKEY root, std::u16string_view subkey,
                                 std::u16string_view name) {
    const auto key = reg::Key::Open(root, subkey);
    return key ? QueryRegistryValue(key.handle(), name) : std::u16string();
}

std::u16string AutoStartProgram(Program& program) {
    const auto locale = InstallationLocale(program);
    const auto installation = ReadRegistryValue(reg::HKEY_LOCAL_MACHINE, kInstallKey, u"Path");
    const auto programFolder = App::Path();
    const auto ownProgram =
        programFolder.empty() ? std::u16string() : programFolder + u"\\VLspeak4.exe";
    if (installation.empty()) return ownProgram;
    if (locale == u"sw") return installation + u"\\Kelvara.exe";
    if (locale == u"n") return installation + u"\\Kelvira.exe";
    if (program.state.modMain.gblnWindows8) return ownProgram;
    return installation + u"\\Vocaline.exe";
}

bool SetAutoStart(Program& program, bool on) {
    return vb::OnErrorGoTo(
        [&] {
            cRegistry run;
            run.ClassKey(reg::HKEY_CURRENT_USER);
            run.SectionKey(kRunKey);
            run.ValueKey(kRunValue);
            if (!on) {
                run.DeleteValue();
                return RunValueGone();
            }
            const auto path = AutoStartProgram(program);
            if (path.empty()) return false;
            run.ValueType(reg::REG_SZ);
            // Quoted, so that a folder with blanks stays one command.
            run.Value(com::Variant(u"\"" + path + u"\""));
            return true;
        },
        [](const vb::ErrorInfo&) { return false; });
}

}  // namespace vl::app::modMain
