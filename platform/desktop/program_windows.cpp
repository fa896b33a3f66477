#include "platform/desktop/program_windows.h"

#include "platform/desktop/screen.h"
#include "platform/desktop/shell_windows.h"
#include "platform/win/window_input.h"

namespace vl::desktop::model {
namespace {

using win::HWND;
using win::RECT;

constexpr win::StyleBits kChild = win::WS_CHILD | win::WS_VISIBLE;
constexpr win::StyleBits kPopup = win::WS_POPUP | win::WS_BORDER;
constexpr win::StyleBits kTopmostTool = win::WS_EX_TOPMOST | win::WS_EX_TOOLWINDOW;

HWND TopLevel(Program& program, std::u16string className, std::u16string title, RECT rect,
              win::StyleBits style = win::WS_OVERLAPPEDWINDOW, win::StyleBits exStyle = 0,
              HWND owner = 0) {
    return program.CreateWindow({.className = std::move(className),
                                 .title = std::move(title),
                                 .style = style,
                                 .exStyle = exStyle,
                                 .rect = rect,
                                 .owner = owner});
}

HWND Child(Program& program, HWND parent, std::u16string className, RECT rect,
           std::u16string title = {}) {
    return program.CreateWindow({.className = std::move(className),
                                 .title = std::move(title),
                                 .style = kChild,
                                 .rect = rect,
                                 .parent = parent});
}

// The whole client area of `parent`.
RECT Filling(HWND parent) {
    return win::GetClientRect(parent);
}

// Shows a built top-level window without activating it, and gives `focus` the focus of the
// program's thread.
void Show(Program& program, HWND top, HWND focus) {
    program.Run([&] {
        win::ShowWindow(top, win::SW_SHOWNA);
        if (focus) win::SetFocus(focus);
    });
}

std::u16string_view DocumentClass(BrowserContent content) {
    switch (content) {
        case BrowserContent::WordDocument:
            return u"_WwG";
        case BrowserContent::ExcelWorkbook:
            return u"EXCEL7";
        case BrowserContent::PdfDocument:
            return u"AVL_AVView";
        case BrowserContent::Page:
            break;
    }
    return u"Internet Explorer_Server";
}

}  // namespace

InternetExplorerWindow BuildInternetExplorer(Program& program, std::u16string pageTitle, RECT frame,
                                             BrowserContent content) {
    InternetExplorerWindow ie;
    ie.frame = TopLevel(program, u"IEFrame", pageTitle + u" - Windows Internet Explorer", frame);
    const RECT client = Filling(ie.frame);
    ie.toolbar = Child(program, ie.frame, u"ReBarWindow32", {0, 0, client.right, 40});
    const HWND frameTab =
        Child(program, ie.frame, u"Frame Tab", {0, 40, client.right, client.bottom - 20});
    ie.tab = Child(program, frameTab, u"TabWindowClass", Filling(frameTab), pageTitle);
    ie.view = Child(program, ie.tab, u"Shell DocObject View", Filling(ie.tab));
    ie.document = Child(program, ie.view, std::u16string(DocumentClass(content)), Filling(ie.view));
    ie.statusBar = Child(program, ie.frame, u"msctls_statusbar32",
                         {0, client.bottom - 20, client.right, client.bottom});
    Show(program, ie.frame, ie.document);
    AddShellWindow(ie.frame, ie.tab);
    if (content == BrowserContent::WordDocument || content == BrowserContent::ExcelWorkbook)
        SetShellWindowDocument(
            ie.frame, std::make_shared<OfficeDocument>(content == BrowserContent::WordDocument
                                                           ? OfficeDocument::Kind::WordDocument
                                                           : OfficeDocument::Kind::ExcelWorkbook));
    return ie;
}

FirefoxWindow BuildFirefox(Program& program, std::u16string pageTitle, RECT frame) {
    FirefoxWindow ff;
    ff.frame = TopLevel(program, u"MozillaWindowClass", pageTitle + u" - Mozilla Firefox", frame);
    ff.content = Child(program, ff.frame, u"MozillaWindowClass", Filling(ff.frame));
    Show(program, ff.frame, ff.content);
    return ff;
}

HWND BuildPageControl(Program& program, HWND document, std::u16string className, RECT rect) {
    return Child(program, document, std::move(className), rect);
}

HWND BuildDropDownList(Program& program, RECT rect, std::u16string className) {
    const HWND list = TopLevel(program, std::move(className), {}, rect, kPopup, kTopmostTool);
    Show(program, list, 0);
    return list;
}

PdfViewerWindow BuildPdfViewer(Program& program, std::u16string documentName, RECT frame) {
    PdfViewerWindow pdf;
    pdf.frame = TopLevel(program, u"AcrobatSDIWindow", documentName + u" - Adobe Reader", frame);
    pdf.view = Child(program, pdf.frame, u"AVL_AVView", Filling(pdf.frame), u"AVPageView");
    Show(program, pdf.frame, pdf.view);
    return pdf;
}

WordWindow BuildWordProcessor(Program& program, std::u16string documentName, RECT frame) {
    WordWindow word;
    word.frame = TopLevel(program, u"OpusApp", documentName + u" - Microsoft Word", frame);
    const HWND outer = Child(program, word.frame, u"_WwF", Filling(word.frame));
    const HWND inner = Child(program, outer, u"_WwB", Filling(outer), documentName);
    word.document = Child(program, inner, u"_WwG", Filling(inner));
    Show(program, word.frame, word.document);
    return word;
}

ExcelWindow BuildSpreadsheet(Program& program, std::u16string workbookName, RECT frame) {
    ExcelWindow excel;
    excel.frame = TopLevel(program, u"XLMAIN", u"Microsoft Excel - " + workbookName, frame);
    excel.desk = Child(program, excel.frame, u"XLDESK", Filling(excel.frame));
    excel.sheet = Child(program, excel.desk, u"EXCEL7", Filling(excel.desk), workbookName);
    Show(program, excel.frame, excel.sheet);
    return excel;
}

HWND BuildMenu(Program& program, RECT rect) {
    const HWND menu = TopLevel(program, u"#32768", {}, rect, kPopup, kTopmostTool);
    Show(program, menu, 0);
    return menu;
}

DialogWindow BuildDialog(Program& program, std::u16string title, std::u16string text, RECT rect,
                         HWND owner) {
    DialogWindow box;
    box.dialog = TopLevel(program, u"#32770", std::move(title), rect,
                          win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU, 0, owner);
    const RECT client = Filling(box.dialog);
    box.text =
        Child(program, box.dialog, u"Static", {10, 10, client.right - 10, 40}, std::move(text));
    box.ok = Child(program, box.dialog, u"Button",
                   {client.right - 85, client.bottom - 35, client.right - 10, client.bottom - 10},
                   u"OK");
    Show(program, box.dialog, box.ok);
    return box;
}

HWND BuildTaskbar(Program& program) {
    const HWND bar = TopLevel(program, u"Shell_TrayWnd", {},
                              {0, ScreenHeight() - 40, ScreenWidth(), ScreenHeight()},
                              win::WS_POPUP, kTopmostTool);
    Show(program, bar, 0);
    return bar;
}

DesktopIconsWindow BuildDesktopIcons(Program& program) {
    DesktopIconsWindow desktop;
    desktop.progman = TopLevel(program, u"Progman", u"Program Manager",
                               {0, 0, ScreenWidth(), ScreenHeight()}, win::WS_POPUP);
    desktop.view = Child(program, desktop.progman, u"SHELLDLL_DefView", Filling(desktop.progman));
    desktop.icons =
        Child(program, desktop.view, u"SysListView32", Filling(desktop.view), u"FolderView");
    program.Run([&] {
        win::SetWindowPos(
            desktop.progman, win::HWND_BOTTOM, 0, 0, 0, 0,
            win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW);
    });
    return desktop;
}

}  // namespace vl::desktop::model
