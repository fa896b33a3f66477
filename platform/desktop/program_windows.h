// Builders for other programs' windows, with the window classes by which the system recognises
// them. Each builds its windows on the given program's thread (so they belong to its thread and
// process), shows them without activating them (model::ActivateWindow, window_input.h, brings
// one to the front as a user's click does), and answers their handles. Rectangles of top-level
// windows are screen coordinates, of children their parent's client coordinates.
#pragma once

#include <string>

#include "platform/desktop/program.h"

namespace vl::desktop::model {

// What a browser window shows in its document area.
enum class BrowserContent {
    Page,           // a web page: "Internet Explorer_Server"
    WordDocument,   // a Word document hosted in the browser: "_WwG"
    ExcelWorkbook,  // an Excel workbook hosted in the browser: "EXCEL7"
    PdfDocument,    // a PDF document shown by the PDF viewer's plug-in: "AVL_AVView"
};

// "IEFrame" (titled "<page title> - Windows Internet Explorer") holding, from the top: the
// toolbar "ReBarWindow32" (40 pixels), the tab "Frame Tab" > "TabWindowClass" (titled with the
// page title) > "Shell DocObject View" > the document, and the status bar "msctls_statusbar32"
// (20 pixels). The document has the keyboard focus of the browser's thread. The frame joins the
// shell's collection of open browser windows (shell_windows.h) until it is destroyed; with a Word
// document or an Excel workbook it hosts an empty OfficeDocument of that kind there
// (office_documents.h), which tests fill.
struct InternetExplorerWindow {
    win::HWND frame = 0, toolbar = 0, tab = 0, view = 0, document = 0, statusBar = 0;
};
InternetExplorerWindow BuildInternetExplorer(Program& program, std::u16string pageTitle,
                                             win::RECT frame,
                                             BrowserContent content = BrowserContent::Page);

// "MozillaWindowClass" (titled "<page title> - Mozilla Firefox") > "MozillaWindowClass" (the
// page, with the focus).
struct FirefoxWindow {
    win::HWND frame = 0, content = 0;
};
FirefoxWindow BuildFirefox(Program& program, std::u16string pageTitle, win::RECT frame);

// A control of a page, a child of the document window: a combo box
// ("Internet Explorer_TridentCmboBx") or a list box ("Internet Explorer_TridentLstBox").
win::HWND BuildPageControl(Program& program, win::HWND document, std::u16string className,
                           win::RECT rect);
// A drop-down list: a topmost top-level popup ("ComboLBox" unless told otherwise).
win::HWND BuildDropDownList(Program& program, win::RECT rect,
                            std::u16string className = u"ComboLBox");

// "AcrobatSDIWindow" (titled "<document> - Adobe Reader") > "AVL_AVView" (the document view).
struct PdfViewerWindow {
    win::HWND frame = 0, view = 0;
};
PdfViewerWindow BuildPdfViewer(Program& program, std::u16string documentName, win::RECT frame);

// "OpusApp" (titled "<document> - Microsoft Word") > "_WwF" > "_WwB" > "_WwG" (the document).
struct WordWindow {
    win::HWND frame = 0, document = 0;
};
WordWindow BuildWordProcessor(Program& program, std::u16string documentName, win::RECT frame);

// "XLMAIN" (titled "Microsoft Excel - <workbook>") > "XLDESK" > "EXCEL7" (the sheet).
struct ExcelWindow {
    win::HWND frame = 0, desk = 0, sheet = 0;
};
ExcelWindow BuildSpreadsheet(Program& program, std::u16string workbookName, win::RECT frame);

// A menu: "#32768", a topmost popup.
win::HWND BuildMenu(Program& program, win::RECT rect);

// A dialog box: "#32770" with a caption, holding a "Static" text and an "OK" "Button".
struct DialogWindow {
    win::HWND dialog = 0, text = 0, ok = 0;
};
DialogWindow BuildDialog(Program& program, std::u16string title, std::u16string text,
                         win::RECT rect, win::HWND owner = 0);

// The taskbar: "Shell_TrayWnd", topmost, 40 pixels along the bottom of the screen (WorkArea
// leaves it out).
win::HWND BuildTaskbar(Program& program);

// The desktop's icons: "Progman" ("Program Manager") > "SHELLDLL_DefView" > "SysListView32",
// covering the screen at the bottom of the z-order.
struct DesktopIconsWindow {
    win::HWND progman = 0, view = 0, icons = 0;
};
DesktopIconsWindow BuildDesktopIcons(Program& program);

}  // namespace vl::desktop::model
