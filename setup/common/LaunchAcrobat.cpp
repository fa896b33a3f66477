#include "setup/common/LaunchAcrobat.h"

#include <exception>
#include <string>

#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/win/find_executable.h"
#include "platform/win/machine.h"
#include "platform/win/shell_execute.h"

namespace vl::setup {
namespace {

namespace reg = win::registry;

// The default value of a key of HKEY_CLASSES_ROOT, empty when missing (the main program's
// open-key-and-read).
std::u16string ClassesRootDefault(std::u16string_view path) {
    return reg::ReadString(reg::HKEY_CLASSES_ROOT, path, u"").value_or(std::u16string());
}

// The viewer by the association of the shipped "check.pdf"; the previous answer of the thread
// when the platform answers something else.
std::u16string ByAssociation(const std::u16string& programFolder) {
    thread_local std::u16string previous;
    std::u16string program;
    const std::intptr_t code = win::FindExecutable(u"check.pdf", programFolder + u"\\", program);
    if (code == win::SE_ERR_NOASSOC)
        previous = u"no association";
    else if (code == win::SE_ERR_FNF || code == win::SE_ERR_PNF ||
             code == win::ERROR_BAD_FORMAT_SHELL)
        previous = u"error";
    else if (code >= 32)
        previous = program;
    return previous;
}

// The quoted executable at the start of an open command, quotes included; empty for a command
// that does not start with a quoted path (cutting at a later quote would give a broken path).
std::u16string QuotedProgramOf(std::u16string_view command) {
    if (!command.starts_with(u'"')) return {};
    const auto secondQuote = command.find(u'"', 1);
    if (secondQuote == std::u16string_view::npos) return {};
    return std::u16string(command.substr(0, secondQuote + 1));
}

}  // namespace

std::u16string RegQueryStringValue(reg::HKEY key, std::u16string_view name) {
    try {
        reg::Value value;
        if (reg::QueryValue(key, name, value) != ERROR_SUCCESS) return {};
        // Text up to its first NUL, as the key's own read gives it.
        if (value.type == reg::REG_SZ) return reg::ReadString(key, u"", name).value_or(u"");
        if (value.type == reg::REG_BINARY) {
            if (value.bytes.size() > 4) return {};  // does not fit the 32-bit field
            std::uint16_t low = 0;
            if (value.bytes.size() >= 1) low = value.bytes[0];
            if (value.bytes.size() >= 2) low = std::uint16_t(low | value.bytes[1] << 8);
            return text::FromUtf8(std::to_string(std::int16_t(low)));
        }
        return {};
    } catch (const std::exception&) {
        return {};
    }
}

std::u16string DetectPDF() {
    try {
        const std::u16string programFolder = win::Machine::ProgramFolder();
        if (FileExist(programFolder + u"\\check.pdf")) return ByAssociation(programFolder);
        const std::u16string documentClass = ClassesRootDefault(u".pdf");
        std::u16string command = ClassesRootDefault(documentClass + u"\\Shell\\Open\\Command");
        if (command.empty())
            command = ClassesRootDefault(u"AcroExch.Document.7\\Shell\\Open\\Command");
        return QuotedProgramOf(command);
    } catch (const std::exception&) {
        desktop::ShowMessageBox(
            u"There has been an error detecting the application associated "
            u"with opening PDF Files",
            desktop::kCritical, u"");
        return {};
    }
}

}  // namespace vl::setup
