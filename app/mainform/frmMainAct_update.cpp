// The data-file update: the connection test, the nine further files, the voice-file snapshots
// that decide a restart, LastUpdate.ini and the update notifier.
#include <array>
#include <chrono>

#include "app/mainform/frmMainAct.h"
#include "app/shell/App.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modLocale.h"
#include "app/shell/modMain_site.h"
#include "app/shell/modUpdate.h"
#include "interfaces/VL4TRAYLib.h"
#include "platform/base/text.h"
#include "platform/com/ole_date.h"
#include "platform/forms/screen_object.h"
#include "platform/vb/file_io.h"
#include "platform/vb/strings.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/shell_execute.h"
#include "platform/win/window_types.h"

namespace vl::app {
namespace {

constexpr std::u16string_view kNoConnection =
    u"There is no connection to the internet. Vocaline cannot update.";
constexpr std::u16string_view kNoServer = u"No update server is set. Vocaline cannot update.";
constexpr std::u16string_view kNotSecure =
    u"The update server's address is not secure (it must start with https://). Vocaline cannot "
    u"update.";
// A second press within this many seconds of the last update does nothing.
constexpr double kMinimumSecondsBetween = 20;
constexpr std::array<std::u16string_view, 4> kFilesBeforeSnapshot{u"sites.ini", u"pron.ini",
                                                                  u"html.ini", u"fallback.ini"};
constexpr std::array<std::u16string_view, 5> kFilesAfterSnapshot{
    u"safevoices.ini", u"voicemap.ini", u"SRSites.ini", u"gran.ini", u"dictionary.ini"};

// Now on the layer's clock, as a date.
DATE NowDate() {
    const win::LocalDateTime now = win::LocalNow();
    return *com::date::FromParts({now.year, now.month, now.day, now.hour, now.minute, now.second});
}

// The file's lines joined without separators and trimmed; "" for a missing file.
std::u16string JoinedText(const std::u16string& file) {
    if (!win::files::IsFile(file)) return u"";
    std::u16string joined;
    for (const auto& line : vb::ReadLines(file))
        joined += line;
    return vb::Trim(joined);
}

}  // namespace

void frmMainAct::cmdUpdate_Click() {
    auto& f = program().state.frmMainAct;
    if (!cmdUpdate->Enabled() && !f.mblnInFormLoad) return;
    if (!f.mblnInFormLoad) {
        // A date that cannot be read, or one still to come, counts as no update yet.
        const auto last = com::date::Parse(vb::Trim(txtLastUpdate->Text()));
        const double seconds = last ? (NowDate() - *last) * 86400.0 : kMinimumSecondsBetween;
        if (seconds >= 0 && seconds < kMinimumSecondsBetween) return;
    }

    // No server set: nothing is asked of the network, and a start of the program says nothing.
    // An address the transport refuses is no lost connection: the user is told which it is.
    const std::u16string base = modMain::UpdateBaseAddress(program());
    if (base.empty() || !modMain::IsUpdateAddressAllowed(base)) {
        if (!base.empty() || !f.mblnInFormLoad)
            Vl4tray->Call(DISPID_Vl4tray_balloon,
                          {com::Variant(base.empty() ? kNoServer : kNotSecure),
                           com::Variant(u"Vocaline 6"), com::Variant::I2(5)});
        return;
    }

    // Whatever ends the update, the button, the pointer and the flag come back.
    const auto restore = [&] {
        cmdUpdate->Enabled(true);
        forms::Screen().MousePointer(0);
        f.mblnUpdating = false;
    };
    f.mblnUpdating = true;
    cmdUpdate->Enabled(false);
    forms::Screen().MousePointer(forms::ScreenObject::kHourglass);
    try {
        if (!DownloadUpdateFile(u"config.ini")) {
            f.mblnUpdating = false;
            std::u16string text = modLocale::LocalisedText(program(), u"Balloon", u"NoConnection");
            if (text.empty()) text = kNoConnection;
            Vl4tray->Call(DISPID_Vl4tray_balloon,
                          {com::Variant(text), com::Variant(u"Vocaline 6"), com::Variant::I2(5)});
            restore();
            return;
        }
        if (!f.mobjUpdatePopup || !f.mobjPopups) PopupSettings();
        if (f.mobjPopups) {
            com::ComPtr<IDispatch> notice = f.mobjUpdatePopup;
            CallByName(f.mobjPopups.get(), u"Show", {com::Variant(notice.get())});
        }
        tmrWorking->Enabled(true);
        // A file that fails keeps its old copy.
        for (const auto name : kFilesBeforeSnapshot)
            DownloadUpdateFile(name);
        SnapshotVoiceFiles();
        for (const auto name : kFilesAfterSnapshot)
            DownloadUpdateFile(name);
        txtLastUpdate->Text(com::date::Format(NowDate()));
        WriteLastUpdate();
        win::Sleep(std::chrono::seconds(1));  // does not run the thread's messages
    } catch (...) {
        restore();
        throw;
    }
    restore();
    // The focus moves only where it can: a hidden dialog, or another tab, has no focus to give,
    // and that must not stop the notifier and the voice-file check that follow.
    if (!f.mblnInFormLoad) vb::ResumeNext()([&] { cmdUpdate->SetFocus(); });
    win::ShellExecute(0, u"open", App::Path() + u"\\UpdateFetch.exe", u"ASP,Silent", App::Path(),
                      win::SW_SHOWNORMAL);
    f.mblnVoiceFilesChanged = VoiceFilesChanged();
}

bool frmMainAct::DownloadUpdateFile(std::u16string_view name) {
    // The download asks for the server's current copy past every cache, so there is no cache
    // entry to delete first.
    const bool replaced = modMain::DownloadDataFile(
        modMain::UpdateBaseAddress(program()) + std::u16string(name),
        program().state.modMain.gstrDataFolder + u"\\" + std::u16string(name));
    // The site check keeps the site list it read and the hosts it found unlisted: a new list or
    // new reading rules must be read afresh.
    if (replaced &&
        (text::EqualsNoCase(name, u"sites.ini") || text::EqualsNoCase(name, u"gran.ini")))
        modMain::ForgetSiteList(program());
    return replaced;
}

void frmMainAct::WriteLastUpdate() {
    vb::WriteLines(program().state.modMain.gstrDataFolder + u"\\LastUpdate.ini",
                   {com::date::Format(NowDate())});
}

void frmMainAct::SnapshotVoiceFiles() {
    // A missing file is taken as the empty text, as the comparison after the update reads it:
    // a snapshot kept from an earlier update would count a file missing before and after as
    // changed, and restart the program after every update.
    auto& f = program().state.frmMainAct;
    const std::u16string& folder = program().state.modMain.gstrDataFolder;
    f.mstrSafeVoicesSnapshot = JoinedText(folder + u"\\safevoices.ini");
    f.mstrVoiceMapSnapshot = JoinedText(folder + u"\\voicemap.ini");
}

bool frmMainAct::VoiceFilesChanged() {
    const auto& f = program().state.frmMainAct;
    const std::u16string& folder = program().state.modMain.gstrDataFolder;
    return JoinedText(folder + u"\\safevoices.ini") != f.mstrSafeVoicesSnapshot ||
           JoinedText(folder + u"\\voicemap.ini") != f.mstrVoiceMapSnapshot;
}

}  // namespace vl::app
