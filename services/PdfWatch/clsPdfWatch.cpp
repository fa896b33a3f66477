/*
 * Steps in when a browser heads for a PDF address, saves the document through the downloader and
 * starts the reader on it. BindToBrowser finds the browser by its window title and Watch
 * subscribes to its events; a navigation then runs through the question, the download and
 * OpenInReader. Windows opened by the watched one get a browser object made here, so that their
 * navigations are caught too. LoadPDF enters the same path without a browser or a question. The
 * subscriptions hold a plain pointer to this object, so they have to be removed before it goes
 * away.
 */
#include "services/PdfWatch/clsPdfWatch.h"

#include <exception>

#include "platform/base/text.h"
#include "platform/desktop/shell_windows.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/win/window.h"
#include "platform/desktop/message_box.h"
#include "platform/win/find_executable.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "platform/win/window_messages.h"

namespace vl::pdfwatch {
namespace {

constexpr win::UINT kKeyDown = 0x0100;       // WM_KEYDOWN
constexpr win::WPARAM kBrowserBack = 0xA6;  // VK_BROWSER_BACK

std::u16string WithoutQuotes(std::u16string_view text) {
    std::u16string out;
    for (const char16_t c : text)
        if (c != u'"') out += c;
    return out;
}

// DetectPDF returns "error" and "no association" in the same string that otherwise holds a path,
// so both are sorted out here before anything is started.
bool IsReaderPath(std::u16string_view reader) {
    return !reader.empty() && reader != u"error" && reader != u"no association";
}

// The page title in a browser window's title: each browser suffix (any letter case) becomes one
// blank, and blanks at both ends go.
std::u16string PageTitleOf(std::u16string title) {
    for (const std::u16string_view suffix :
         {std::u16string_view(u" - Microsoft Internet Explorer"),
          std::u16string_view(u" - Windows Internet Explorer")}) {
        // The title shrinks with each replacement, so its size is read anew on each round. "Report
        // - Windows Internet Explorer" becomes "Report " and, after the trim below, "Report".
        for (std::size_t at = 0; at + suffix.size() <= title.size();) {
            if (text::EqualsNoCase(std::u16string_view(title).substr(at, suffix.size()), suffix)) {
                // The suffix itself starts with a blank, so the scan steps past the inserted one;
                // otherwise that blank could become the start of another match.
                title.replace(at, suffix.size(), u" ");
                ++at;
            } else {
                ++at;
            }
        }
    }
    const auto first = title.find_first_not_of(u' ');
    // A title of blanks only ends here; the positions used below need at least one other
    // character.
    if (first == std::u16string::npos) return {};
    return title.substr(first, title.find_last_not_of(u' ') - first + 1);
}

// An event handler must never take its host down: an error ends the handler, and what it did
// before (the cancel flag, events raised) stands.
template <class F>
void Guarded(F&& handler) {
    try {
        handler();
    } catch (const std::exception&) {
    }
}

}  // namespace

// The browser objects are shared and may outlive this one, while their handlers capture this;
// unsubscribing here keeps them from calling into a destroyed object.
clsPdfWatch::~clsPdfWatch() { Initialise(); }

void clsPdfWatch::Unbind() {
    if (IEObj_) IEObj_->Unadvise(cookie_);
    IEObj_.reset();
}

void clsPdfWatch::Initialise() {
    Unbind();
    if (IEObjHolder_) IEObjHolder_->Unadvise(holderCookie_);
    IEObjHolder_.reset();
}

// Overwrites IEObj_ and cookie_ without unsubscribing an earlier browser, so Initialise has to run
// first, as BindToBrowser does. A null browser leaves nothing bound.
void clsPdfWatch::Watch(std::shared_ptr<html::BrowserEvents> browser) {
    IEObj_ = std::move(browser);
    if (!IEObj_) return;
    cookie_ = IEObj_->Advise(
        {.BeforeNavigate2 =
             [this](std::u16string_view url, bool& cancel) {
                 Guarded([&] { IEObj_BeforeNavigate2(url, cancel); });
             },
         .NewWindow2 =
             [this](std::shared_ptr<html::BrowserEvents>& window, bool& cancel) {
                 Guarded([&] { IEObj_NewWindow2(window, cancel); });
             },
         // The browser quit: nothing is watched, the title stays remembered.
         .OnQuit = [this] { Unbind(); }});
}

void clsPdfWatch::IEObj_NewWindow2(std::shared_ptr<html::BrowserEvents>& ppDisp, bool& /*Cancel*/) {
    if (IEObjHolder_) IEObjHolder_->Unadvise(holderCookie_);
    // The opener receives this object as its new window, so the handler is in place before the
    // first navigation. There is one holder: a further new window replaces it, and the former one
    // is no longer watched.
    IEObjHolder_ = std::make_shared<html::BrowserEvents>();
    // The handler is stored inside the object it has to close. A shared pointer there would make
    // the object own itself and never be freed; the weak one also still means this window after
    // IEObjHolder_ has moved on to another.
    const std::weak_ptr<html::BrowserEvents> holder = IEObjHolder_;
    holderCookie_ = IEObjHolder_->Advise(
        {.BeforeNavigate2 = [this, holder](std::u16string_view url, bool& cancel) {
             Guarded([&] {
                 IEObjHolder_BeforeNavigate2(url, cancel, [holder] {
                     if (const auto window = holder.lock(); window && !window->quit())
                         window->Quit();
                 });
             });
         }});
    ppDisp = IEObjHolder_;
}

void clsPdfWatch::BindToBrowser(win::HWND& hwnd, std::u16string_view AcrobatPathIn,
                                win::HWND MeHwndIn) {
    meHwnd_ = MeHwndIn;
    AcrobatPath = AcrobatPathIn;
    // Climbs from a child window to its parents until one has a title; past the top hwnd is 0 and
    // the binding stays as it was.
    while (hwnd != 0) {
        const std::u16string title = win::GetWindowText(hwnd);
        if (!title.empty()) {
            const std::u16string pageTitle = PageTitleOf(title);
            // An unchanged title skips the whole search, so repeated calls for the same page leave
            // the subscription in place.
            if (pageTitle != lastTitle_) {
                Initialise();
                const desktop::ShellWindows windows;
                for (long i = 0; i < windows.Count(); ++i) {
                    const auto item = windows.Item(i);
                    if (item && item->LocationName.starts_with(pageTitle)) {
                        Watch(html::BrowserOfFrame(item->hwnd));
                        break;
                    }
                }
            }
            // The title is remembered even when no open browser matched it, so the next search
            // waits until the title changes.
            lastTitle_ = pageTitle;
            return;
        }
        hwnd = win::GetParent(hwnd);
    }
}

std::u16string clsPdfWatch::GetBodyText(win::HWND& hwnd) {
    try {
        // The path is passed as a copy because BindToBrowser assigns its argument to AcrobatPath,
        // and a view of that member would refer to the string being overwritten.
        if (!IEObj_) BindToBrowser(hwnd, std::u16string(AcrobatPath), meHwnd_);
        if (!IEObj_) return {};
        const auto page = IEObj_->document();
        const auto body = page ? page->body() : nullptr;
        return body ? body->outerText().value_or(u"") : u"";
    } catch (const std::exception&) {
        return {};
    }
}

void clsPdfWatch::SetText(std::u16string_view DownloadMessage, std::u16string_view DownloadTitle) {
    DownloadMessageA = DownloadMessage;
    DownloadTitleA = DownloadTitle;
}

void clsPdfWatch::StopFFNav(win::HWND hwnd) {
    // The message is posted, not sent, so this returns without waiting for the other window to
    // handle it. A zero window is ignored.
    if (hwnd != 0) win::PostMessage(hwnd, kKeyDown, kBrowserBack, 0);
}

// The length test keeps the subtraction from wrapping below zero on short addresses. Only the very
// end counts: "a.PDF" matches, "a.pdf?x=1" does not.
bool clsPdfWatch::IsPdfAddress(std::u16string_view URL) {
    return URL.size() >= 4 && text::EqualsNoCase(URL.substr(URL.size() - 4), u".pdf");
}

bool clsPdfWatch::AskToDownload() {
    return desktop::MessageBox(0, DownloadMessageA, DownloadTitleA,
                               desktop::kYesNo | desktop::kQuestion | desktop::kSystemModal) ==
           desktop::kYes;
}

// The downloader is made at the first request and kept. The captions are copied only then, so
// later changes to them do not reach it; giveSiteId brings the site identifier up to date.
clsPDFDownloader& clsPdfWatch::Downloader(bool giveSiteId) {
    if (!downloader_) {
        downloader_ = std::make_unique<clsPDFDownloader>();
        downloader_->connecting = connecting;
        downloader_->downloading = downloading;
        downloader_->DownloadMessageCaption = DownloadMessageCaption;
        downloader_->DownloadMessageFrame1Caption = DownloadMessageFrame1Caption;
        downloader_->SiteID = SiteID;
    }
    if (giveSiteId) downloader_->SiteID = SiteID;
    return *downloader_;
}

// The handler may write to the text it gets; it works on this local copy, so callers do not see
// the change.
void clsPdfWatch::Raise(std::u16string text) {
    if (PDFNav) PDFNav(text);
}

void clsPdfWatch::OpenInReader(std::u16string_view reader, std::u16string_view quotedPath) {
    std::u16string path = WithoutQuotes(quotedPath);
    // The blank that marks an earlier copy stands outside the quotes, so it is removed here: '
    // "C:\d\a.pdf"' ends as 'C:\d\a.pdf'. A text of blanks only becomes empty and is turned away
    // below.
    path.erase(0, path.find_first_not_of(u' '));
    const std::u16string program = WithoutQuotes(reader);
    if (!IsReaderPath(program) || path.empty()) return;
    auto started = win::StartProcess(meHwnd_, program, {path}, u"");
    // A failed start keeps the reader started before.
    if (started) reader_ = std::move(started);
}

void clsPdfWatch::IEObj_BeforeNavigate2(std::u16string_view URL, bool& Cancel) {
    if (!IsPdfAddress(URL) || !AskToDownload()) return;
    Raise(u"On,No");
    // Lets the host act on "On,No" before the download begins.
    win::DoEvents();
    auto& downloader = Downloader(true);
    const std::u16string path = downloader.DownloadPDF(AcrobatPath, URL, meHwnd_);
    // Set whatever the download's outcome: once the user has said yes, the browser does not go on
    // to the address even when nothing was saved. A no returns earlier and leaves the navigation
    // alone.
    Cancel = true;
    if (!path.empty()) {
        const std::u16string name = downloader.PDFInternalName;
        OpenInReader(AcrobatPath, path);
        Raise(u"Off," + name);
    } else {
        Raise(u"Off,No");
    }
    win::DoEvents();
}

void clsPdfWatch::IEObjHolder_BeforeNavigate2(std::u16string_view URL, bool& Cancel,
                                              const std::function<void()>& quit) {
    if (!IsPdfAddress(URL) || !AskToDownload()) return;
    // An existing downloader keeps the site identifier of its last use here.
    const std::u16string path = Downloader(false).DownloadPDF(AcrobatPath, URL, meHwnd_);
    // Unlike in the watched window, a failed download leaves Cancel unset, so the new window goes
    // on to load the address itself.
    if (path.empty()) return;
    OpenInReader(AcrobatPath, path);
    Cancel = true;
    if (quit) quit();
}

void clsPdfWatch::LoadPDF(std::u16string_view URL) {
    Raise(u"On,No");
    win::DoEvents();
    auto& downloader = Downloader(true);
    const std::u16string path = downloader.DownloadPDF(AcrobatPath, URL, meHwnd_);
    if (!path.empty()) {
        const std::u16string name = downloader.PDFInternalName;
        // Detection runs only while no reader is set, and its result is kept for later calls. It
        // can come in quotes, which the next line takes off.
        if (AcrobatPath.empty()) AcrobatPath = DetectPDF();
        AcrobatPath = WithoutQuotes(AcrobatPath);
        OpenInReader(AcrobatPath, path);
        Raise(u"Off," + name);
    } else {
        Raise(u"Off,No");
    }
    win::DoEvents();
}

std::u16string clsPdfWatch::CleanMSIEUrl(std::u16string_view strUrl) {
    if (const auto at = strUrl.find(u"//"); at != std::u16string_view::npos)
        strUrl.remove_prefix(at + 2);
    return std::u16string(strUrl.substr(0, strUrl.find(u'/')));
}

std::u16string clsPdfWatch::RegQueryStringValue(std::uint32_t hKey,
                                                std::u16string_view strValueName) {
    namespace reg = win::registry;
    reg::Value value;
    if (reg::QueryValue(hKey, strValueName, value) != 0) return {};
    if (value.type == reg::REG_SZ) {
        std::u16string text;
        // Two bytes make one UTF-16 unit, low byte first; an odd byte at the end is dropped.
        for (std::size_t i = 0; i + 1 < value.bytes.size(); i += 2) {
            const char16_t c = char16_t(value.bytes[i] | (value.bytes[i + 1] << 8));
            if (c == 0) break;
            text += c;
        }
        return text;
    }
    if (value.type == reg::REG_BINARY && value.bytes.size() <= 4) {
        std::uint32_t number = 0;
        // The first byte is the lowest: FE FF gives 0xFFFE, which comes out as "-2". Empty data
        // gives "0".
        for (std::size_t i = 0; i < value.bytes.size(); ++i)
            number |= std::uint32_t(value.bytes[i]) << (8 * i);
        return text::FromUtf8(std::to_string(std::int16_t(number & 0xFFFF)));
    }
    return {};
}

std::u16string clsPdfWatch::GetString(std::uint32_t hKey, std::u16string_view strPath,
                                      std::u16string_view strValue) {
    const auto key = win::registry::Key::Open(hKey, strPath);
    return key ? RegQueryStringValue(key.handle(), strValue) : u"";
}

std::u16string clsPdfWatch::DetectPDF() {
    const std::u16string folder = win::Machine::ProgramFolder();
    if (FileExist(win::JoinPath(folder, u"check.pdf"))) {
        std::u16string program;
        const std::intptr_t code = win::FindExecutable(u"check.pdf", folder + u"\\", program);
        // FindExecutable reports failure through small numbers: 2 is file not found, 3 path not
        // found, 11 a bad program file.
        if (code == win::SE_ERR_NOASSOC)
            detected_ = u"no association";
        else if (code == 2 || code == 3 || code == 11)
            detected_ = u"error";
        else if (code >= 32)
            detected_ = program;
        return detected_;
    }
    const auto classes = win::registry::HKEY_CLASSES_ROOT;
    // The default value of ".pdf" names a document class, and that class's open command names the
    // program. If either is missing, the fixed Acrobat class below is tried.
    const std::u16string progId = GetString(classes, u".pdf", u"");
    std::u16string command =
        progId.empty() ? u"" : GetString(classes, progId + u"\\Shell\\Open\\Command", u"");
    if (command.empty())
        command = GetString(classes, u"AcroExch.Document.7\\Shell\\Open\\Command", u"");
    // The search starts after the opening quote, so '"C:\R\r.exe" "%1"' has its closing quote at
    // 11 and the first 12 characters, quotes included, are kept.
    const auto close = command.find(u'"', 1);
    detected_ = close == std::u16string::npos ? u"" : command.substr(0, close + 1);
    return detected_;
}

}  // namespace vl::pdfwatch
