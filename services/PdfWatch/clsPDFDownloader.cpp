/*
 * Turns a PDF address into a file in the user's document folder by running a separate program, and
 * reports the result as a quoted path. DownloadPDF leads: it fixes the local name, looks for an
 * earlier copy, makes the folder and hands over to ShellExecuteWait. That method pumps messages
 * while it waits, so a second request can arrive in the middle; busy_ marks that span.
 */
#include "services/PdfWatch/clsPDFDownloader.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/shell_execute.h"
#include "services/PdfWatch/PdfFileName.h"

namespace fs = std::filesystem;

namespace vl::pdfwatch {
namespace {

// Makes the folder owner-only when it is made here; true when it is a folder now.
bool EnsurePrivateFolder(std::u16string_view folder) {
    const fs::path host = win::ToHostPath(folder);
    // An existing entry passes here whatever it is, so the directory test below decides. mkdir
    // makes only the last part of the path; a missing parent is a failure.
    if (::mkdir(host.c_str(), 0700) != 0 && errno != EEXIST) return false;
    std::error_code ec;
    return fs::is_directory(host, ec);
}

}  // namespace

bool clsPDFDownloader::FileExist(std::u16string_view sFile) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a regular file counts as not there.
    return !sFile.empty() &&
           fs::symlink_status(win::ToHostPath(sFile), ec).type() == fs::file_type::regular;
}

std::u16string clsPDFDownloader::GetSpecialFolderA(mceIDLPaths eSpecialFolder) {
    std::u16string folder;
    switch (eSpecialFolder) {
        case CSIDL_APPDATA:
            folder = win::Machine::SpecialFolderPath(win::SpecialFolder::AppData);
            break;
        case CSIDL_PERSONAL:
            folder = win::Machine::SpecialFolderPath(win::SpecialFolder::Documents);
            break;
        case CSIDL_MYMUSIC:
            folder = win::Machine::SpecialFolderPath(win::SpecialFolder::Music);
            break;
        case CSIDL_DESKTOP:
        case CSIDL_DESKTOPDIRECTORY:
            folder = win::Machine::SpecialFolderPath(win::SpecialFolder::Desktop);
            break;
    }
    // An unknown folder stays "" so that callers can test for it; with the separator added it
    // would look like a path.
    return folder.empty() ? folder : folder + u"\\";
}

std::u16string clsPDFDownloader::TargetFolder() {
    const std::u16string appData = GetSpecialFolderA(CSIDL_APPDATA);
    return appData.empty() ? appData : appData + u"PDF Documents\\";
}

std::u16string clsPDFDownloader::DownloadPDF(std::u16string_view /*AcrobatPath*/,
                                             std::u16string_view PDFURL, win::HWND hwnd) {
    // This test comes before PDFInternalName is written, because the caller of the running request
    // still reads that name when its download ends.
    if (busy_) return {};
    PDFInternalName = LocalFileName(PDFURL, SiteID, win::LocalNow());
    const std::u16string folder = TargetFolder();
    if (folder.empty()) return {};
    const std::u16string path = win::JoinPath(folder, PDFInternalName);
    // An earlier copy needs no program run and no folder check.
    if (FileExist(path)) return u" \"" + path + u"\"";
    if (!EnsurePrivateFolder(folder)) return {};
    const std::u16string program = win::JoinPath(win::Machine::ProgramFolder(), u"PDF.exe");
    const bool ended =
        ShellExecuteWait(hwnd, program,
                         {std::u16string(PDFURL), u"0", folder, PDFInternalName, connecting,
                          downloading, DownloadMessageCaption, DownloadMessageFrame1Caption});
    // Status 0 alone does not prove a download; the file must also be on disk.
    if (!ended || !FileExist(path)) return {};
    return u"\"" + path + u"\"";
}

bool clsPDFDownloader::ShellExecuteWait(win::HWND hwnd, std::u16string_view ProgramPath,
                                        const std::vector<std::u16string>& arguments) {
    const auto slash = ProgramPath.find_last_of(u"\\/");
    // "C:\App\PDF.exe" starts in "C:\App"; a bare program name gives an empty directory.
    const std::u16string_view directory =
        slash == std::u16string_view::npos ? std::u16string_view() : ProgramPath.substr(0, slash);
    auto process = win::StartProcess(hwnd, ProgramPath, arguments, directory);
    if (!process) return false;
    // The flag is set only once the process has started, and is cleared on every way out, an
    // exception from the wait included. Left set, it would make DownloadPDF refuse all later
    // requests.
    struct BusyScope {
        bool& flag;
        explicit BusyScope(bool& f) : flag(f) { flag = true; }
        ~BusyScope() { flag = false; }
    } busy(busy_);
    const bool ended = process->WaitWithMessageLoop();
    return ended && process->ExitStatus() == 0;
}

}  // namespace vl::pdfwatch
