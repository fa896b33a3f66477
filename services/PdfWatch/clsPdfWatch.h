// The PDF monitor: catches navigations to PDF addresses, asks the user, has the document saved
// into the user's "PDF Documents" folder by the downloader and the PDF program, and opens it in
// the PDF reader; tells its host through PDFNav ("On,No" when a download starts, "Off,<name>"
// when the named document was handed to the reader, "Off,No" when nothing was opened). For
// Firefox, where nothing can be watched, the host asks the user itself and calls LoadPDF.
//
// The reader is started with an argument vector (the reader, the file's full path), never from a
// command text, and only when a reader path is known.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/html/browser/navigation_events.h"
#include "platform/win/message_types.h"
#include "platform/win/shell_execute.h"
#include "services/PdfWatch/clsPDFDownloader.h"

namespace vl::pdfwatch {

enum eSelWindow : std::int32_t { eWord = 0, eExcel = 1, eIE = 2 };

class clsPdfWatch {
public:
    clsPdfWatch() = default;
    ~clsPdfWatch();
    clsPdfWatch(const clsPdfWatch&) = delete;
    clsPdfWatch& operator=(const clsPdfWatch&) = delete;

    // Stored properties.
    eSelWindow SelWindowType = eWord;
    std::u16string DownloadMessageA;
    std::int32_t IEPDFHost = 0;
    std::u16string DownloadTitleA;
    std::u16string AcrobatPath;
    std::int32_t SiteID = 0;
    std::u16string connecting;
    std::u16string downloading;
    std::u16string DownloadMessageCaption;
    std::u16string DownloadMessageFrame1Caption;

    // The event: "On,No", "Off,<local name>" or "Off,No".
    std::function<void(std::u16string& URL)> PDFNav;

    // Drops the watched browser and the new-window object.
    void Initialise();
    // Watches the browser window that holds hwnd: the first window up from hwnd with a title
    // names it (its browser suffix taken off); the browser bound is the first open browser
    // whose page title begins with that title. A title equal to the last one binds nothing
    // anew. hwnd ends holding the window whose title was used, or 0.
    void BindToBrowser(win::HWND& hwnd, std::u16string_view AcrobatPathIn, win::HWND MeHwndIn);
    // The text of the watched page's body (binding first when nothing is watched); "" when
    // nothing is watched or on any error.
    std::u16string GetBodyText(win::HWND& hwnd);
    bool Bound() const { return IEObj_ != nullptr; }

    void SetText(std::u16string_view DownloadMessage, std::u16string_view DownloadTitle);
    // Posts the browser-back key to the window, so that Firefox leaves the PDF address.
    void StopFFNav(win::HWND hwnd);
    void ResumeFFNav() {}
    // The Firefox path: downloads the document and opens it (see the class comment).
    void LoadPDF(std::u16string_view URL);
    std::u16string IsHTMLDoc(win::HWND) { return {}; }
    std::u16string GetText(win::HWND) { return {}; }
    bool ValidateEmbedded(std::u16string_view, std::u16string_view) { return false; }
    static bool FileExist(std::u16string_view sFile) { return clsPDFDownloader::FileExist(sFile); }
    // The PDF reader's program: the program associated with the program folder's "check.pdf"
    // when that file is there ("no association" or "error" when none can be had), else the
    // quoted program of the ".pdf" class's open command in the registry; "" when none.
    std::u16string DetectPDF();
    // The host part of an address: after "//", up to the next "/".
    static std::u16string CleanMSIEUrl(std::u16string_view strUrl);
    // A value of an open registry key as text: a string up to its first NUL; binary data of at
    // most four bytes as the decimal of its low 16 bits, signed; anything else "".
    static std::u16string RegQueryStringValue(std::uint32_t hKey, std::u16string_view strValueName);
    // A registry key's value as text ("" for the default value); "" on any error.
    static std::u16string GetString(std::uint32_t hKey, std::u16string_view strPath,
                                    std::u16string_view strValue);

    // The catch in the watched window: `Cancel` is the navigation's cancel flag.
    void IEObj_BeforeNavigate2(std::u16string_view URL, bool& Cancel);
    // The catch in a window the watched one opened: no PDFNav; a saved document closes the new
    // window through `quit`.
    void IEObjHolder_BeforeNavigate2(std::u16string_view URL, bool& Cancel,
                                     const std::function<void()>& quit);

    // The owner of the download program's start (BindToBrowser keeps it).
    win::HWND OwnerWindow() const { return meHwnd_; }
    void SetOwnerWindow(win::HWND hwnd) { meHwnd_ = hwnd; }
    // The last reader started (for its host's tests), null before the first.
    win::Process* ReaderProcess() { return reader_ ? &*reader_ : nullptr; }

private:
    void Unbind();
    void Watch(std::shared_ptr<html::BrowserEvents> browser);
    void IEObj_NewWindow2(std::shared_ptr<html::BrowserEvents>& ppDisp, bool& Cancel);
    static bool IsPdfAddress(std::u16string_view URL);
    bool AskToDownload();
    clsPDFDownloader& Downloader(bool giveSiteId);
    void Raise(std::u16string text);
    // Starts `reader` on the saved file (the downloader's quoted path).
    void OpenInReader(std::u16string_view reader, std::u16string_view quotedPath);

    win::HWND meHwnd_ = 0;
    std::unique_ptr<clsPDFDownloader> downloader_;
    std::u16string detected_;  // DetectPDF's result of the last call
    std::optional<win::Process> reader_;
    std::u16string lastTitle_;
    std::shared_ptr<html::BrowserEvents> IEObj_;
    long cookie_ = 0;
    std::shared_ptr<html::BrowserEvents> IEObjHolder_;
    long holderCookie_ = 0;
};

}  // namespace vl::pdfwatch
