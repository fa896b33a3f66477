/*
 * Stores dialog texts as lines of a text file and finds them again by form and control name. Both
 * methods build the path from the folder given to DataFolder, which therefore has to be set first.
 * No file content is kept between calls, so a line just appended is seen by the next lookup.
 * Run-time errors end inside each method: writing shows them, reading turns them into an empty
 * text.
 */
#include "settings/Locale/clsLocale.h"

#include "platform/desktop/message_box.h"
#include "platform/vb/error.h"
#include "platform/vb/file_io.h"
#include "platform/vb/strings.h"
#include "platform/vb/trap.h"
#include "platform/win/files.h"

namespace vl::locale {

// The name ends in a blank, which the file system drops: the file is locale.ini.
std::u16string clsLocale::Path() const {
    return folder_ + u"\\locale.ini ";
}

void clsLocale::WriteTextToIni(std::u16string_view frmName, std::u16string_view ctl,
                               std::u16string_view strText) const {
    vb::OnErrorGoTo(
        [&] {
            // Raised by hand so that a missing file reaches the handler below before anything is
            // appended.
            if (!win::files::IsFile(Path())) vb::Raise(vb::kFileNotFound);
            vb::AppendLine(Path(), std::u16string(frmName) + u"-" + std::u16string(ctl) + u"-" +
                                       std::u16string(strText));
        },
        [&](const vb::ErrorInfo& e) {
            desktop::ShowMessageBox(e.description, desktop::kOkOnly, kAppTitle);
        });
}

std::u16string clsLocale::ReadTextFromIni(std::u16string_view frmName,
                                          std::u16string_view ctl) const {
    return vb::OnErrorGoTo(
        [&]() -> std::u16string {
            const auto form = vb::Trim(frmName), control = vb::Trim(ctl);
            for (const auto& line : vb::ReadLines(Path())) {
                // Every "-" splits, also those inside the text: "frmMainAct-lblHint-Press Ctrl-S"
                // gives four parts, and the lookup returns only the third, "Press Ctrl".
                const auto parts = vb::Split(line, u"-");
                if (parts.size() < 2) continue;  // a blank or stray line ends nothing
                if (vb::Trim(parts[0]) == form && vb::Trim(parts[1]) == control)
                    return parts.size() > 2 ? vb::Trim(parts[2]) : u"";
            }
            return u"";
        },
        [](const vb::ErrorInfo&) { return std::u16string(); });
}

}  // namespace vl::locale
