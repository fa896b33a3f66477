// The PDF monitor's downloader: names the local file of a PDF address, opens a document saved
// earlier under that name at once, and otherwise runs the download program PDF and waits for it
// (pumping the thread's messages, so the host stays responsive). One request at a time: a request
// that arrives while one runs (from a message pumped meanwhile) is answered with nothing and
// leaves the running one alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/message_types.h"

namespace vl::pdfwatch {

// Special-folder identifiers that GetSpecialFolderA knows.
enum mceIDLPaths : std::int32_t {
    CSIDL_DESKTOP = 0,
    CSIDL_PERSONAL = 5,
    CSIDL_MYMUSIC = 13,
    CSIDL_DESKTOPDIRECTORY = 16,
    CSIDL_APPDATA = 26,
};

class clsPDFDownloader {
public:
    std::u16string connecting;
    std::u16string downloading;
    std::u16string DownloadMessageCaption;
    std::u16string DownloadMessageFrame1Caption;
    std::int32_t SiteID = 0;
    // The local file name of the last request.
    std::u16string PDFInternalName;

    // A regular file (not a link) is there.
    static bool FileExist(std::u16string_view sFile);
    // The folder's path followed by "\"; "" for a folder it does not know.
    static std::u16string GetSpecialFolderA(mceIDLPaths eSpecialFolder);
    // The user's "PDF Documents" folder, ending in "\".
    static std::u16string TargetFolder();

    // The saved file's path in double quotes (after a blank when it was saved earlier), or ""
    // when nothing was saved. AcrobatPath is not used. The folder is created when missing,
    // owner-only.
    std::u16string DownloadPDF(std::u16string_view AcrobatPath, std::u16string_view PDFURL,
                               win::HWND hwnd);
    // Starts the program with these arguments and waits for its end while the thread's messages
    // run; true when it ended with status 0.
    bool ShellExecuteWait(win::HWND hwnd, std::u16string_view ProgramPath,
                          const std::vector<std::u16string>& arguments);

    bool Busy() const { return busy_; }

private:
    bool busy_ = false;
};

}  // namespace vl::pdfwatch
