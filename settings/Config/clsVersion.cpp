/*
 * Fills the version fields from version.ini by walking a table of file keys and member pointers
 * under a single error trap.
 */
#include "settings/Config/clsVersion.h"

#include <array>

#include "platform/desktop/message_box.h"
#include "platform/vb/trap.h"
#include "settings/Config/settings_file.h"

namespace vl::config {

void clsVersion::ReadINI() {
    using S = Setting<clsVersion>;
    // Built inside the member function because the fields are private, and pointers to them can be
    // formed only with the class's own access.
    static const std::array<S, 6> kSettings{{
        {u"Silent", &clsVersion::silent_},
        {u"MajorVersion", &clsVersion::major_},
        {u"MinorVersion", &clsVersion::minor_},
        {u"Revision", &clsVersion::revision_},
        {u"msg", &clsVersion::msg_},
        {u"url", &clsVersion::url_},
    }};
    clsINI reader;
    reader.ININame(FileIn(folder_, u"version.ini"));
    reader.Section(u"VersionInfo");
    // The trap surrounds the whole loop, not one entry: with a bad MinorVersion, the Revision, msg
    // and url entries are not read.
    vb::OnErrorGoTo(
        [&] {
            for (const auto& setting : kSettings)
                ReadSetting(reader, *this, setting);
        },
        [&](const vb::ErrorInfo& e) {
            desktop::ShowMessageBox(u"Error Number: " + vb::CStr(std::int64_t(e.number)) +
                                        u"\r\nError Description: " + e.description,
                                    desktop::kOkOnly | desktop::kCritical, u"frmMain.FormLoad");
        });
}

}  // namespace vl::config
