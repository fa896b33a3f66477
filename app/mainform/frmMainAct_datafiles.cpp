// The data folder's seeding from the program folder, and the MP3 size limit.
#include <charconv>

#include "app/mainform/frmMainAct.h"
#include "app/shell/App.h"
#include "app/shell/Debug.h"
#include "app/shell/Program.h"
#include "app/shell/ReadWriteINI.h"
#include "platform/base/text.h"
#include "platform/vb/trap.h"
#include "platform/win/files.h"

namespace vl::app {

void frmMainAct::CopyDataFiles() {
    for (const auto file : kSeededFiles)
        CopyDataFile(file);
}

void frmMainAct::CopyDataFile(std::u16string_view name) {
    const std::u16string target =
        program().state.modMain.gstrDataFolder + u"\\" + std::u16string(name);
    const std::u16string source = App::Path() + u"\\" + std::u16string(name);
    if (win::files::Exists(target) || !win::files::Exists(source)) return;
    if (const LSTATUS error = win::files::CopyFile(source, target, false); error != ERROR_SUCCESS) {
        // The file system's refusal, as the language reports a failed copy.
        const vb::RuntimeError failure(vb::kPathFileAccessError);
        Debug::WriteLog(program(), u"CopyDataFile " + std::u16string(name) + u": " +
                                       failure.description() + u" (system error " +
                                       text::FromUtf8(std::to_string(error)) + u")");
    }
}

std::int32_t frmMainAct::GetMP3SizeLimit() {
    const std::string value = text::ToUtf8(
        ReadWriteINI::ReadIniValue(program().state.modMain.gstrDataFolder + u"\\Config.ini",
                                   u"Config", u"MP3SizeLimit", u"13000"));
    // Only a positive decimal number is a limit; anything else keeps the shipped one.
    std::int32_t limit = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), limit);
    if (error != std::errc() || end != value.data() + value.size() || limit <= 0)
        limit = kDefaultMP3SizeLimit;
    program().state.frmMainAct.mlngMP3SizeLimit = limit;
    return limit;
}

}  // namespace vl::app
