// The shell's collection of open browser windows: the order windows were opened in, live reads
// of each window's address and title, and windows leaving it when their program closes them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/desktop/program_windows.h"
#include "platform/desktop/shell_windows.h"
#include "platform/win/window.h"

namespace shell_windows_test {
namespace {

namespace dm = vl::desktop::model;
using vl::desktop::ShellWindows;

TEST(ShellWindows, ListsBrowsersInTheOrderTheyOpenedAndDropsClosedOnes) {
    const ShellWindows windows;
    const long before = windows.Count();  // none: every test's windows go with its programs

    auto first = std::make_unique<dm::Program>(u"iexplore.exe");
    dm::Program second(u"iexplore.exe"), other(u"AcroRd32.exe");
    const auto a = dm::BuildInternetExplorer(*first, u"News", {0, 0, 400, 400});
    dm::BuildPdfViewer(other, u"Guide.pdf", {0, 0, 400, 400});  // not a browser
    const auto b = dm::BuildInternetExplorer(second, u"Shop", {400, 0, 800, 400},
                                             dm::BrowserContent::PdfDocument);
    const auto c = dm::BuildInternetExplorer(second, u"Mail", {0, 400, 400, 800});
    ASSERT_EQ(windows.Count(), before + 3);

    dm::SetShellWindowLocation(b.frame, [] { return std::u16string(u"http://shop.test/a.pdf"); });
    const auto item = windows.Item(before + 1);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->hwnd, b.frame);
    EXPECT_EQ(item->LocationURL, u"http://shop.test/a.pdf");
    EXPECT_EQ(item->LocationName, u"Shop") << "the page's title, without the browser's name";
    EXPECT_EQ(windows.Item(before)->LocationURL, u"") << "no page shown yet";
    EXPECT_FALSE(windows.Item(-1));
    EXPECT_FALSE(windows.Item(windows.Count()));

    first.reset();  // its program ends: the first window closes, the others move up
    ASSERT_EQ(windows.Count(), before + 2);
    EXPECT_EQ(windows.Item(before)->hwnd, b.frame);
    EXPECT_EQ(windows.Item(before + 1)->hwnd, c.frame);
    EXPECT_FALSE(vl::win::IsWindow(a.frame));
}

TEST(ShellWindows, BrowsersHostingOfficeDocumentsHandThemOut) {
    using vl::desktop::OfficeDocument;
    dm::Program ie(u"iexplore.exe");
    const auto page = dm::BuildInternetExplorer(ie, u"News", {0, 0, 400, 400});
    const auto word = dm::BuildInternetExplorer(ie, u"Report", {0, 0, 400, 400},
                                                dm::BrowserContent::WordDocument);
    const auto excel =
        dm::BuildInternetExplorer(ie, u"Sums", {0, 0, 400, 400}, dm::BrowserContent::ExcelWorkbook);
    std::shared_ptr<OfficeDocument> doc, book;
    const ShellWindows windows;
    for (long i = 0; i < windows.Count(); ++i) {
        const auto item = windows.Item(i);
        if (item->hwnd == page.frame) {
            EXPECT_FALSE(item->Document) << "a web page hosts none";
        }
        if (item->hwnd == word.frame) doc = item->Document;
        if (item->hwnd == excel.frame) book = item->Document;
    }
    ASSERT_TRUE(doc && book);
    ASSERT_EQ(doc->kind(), OfficeDocument::Kind::WordDocument);
    ASSERT_EQ(book->kind(), OfficeDocument::Kind::ExcelWorkbook);

    doc->SetWordSelection(u"Quarterly figures");
    doc->SetLocation(u"http://intranet.test/reports");
    std::optional<std::u16string> text;
    std::u16string path;
    EXPECT_EQ(doc->WordSelection(text), S_OK);
    EXPECT_EQ(text, u"Quarterly figures");
    EXPECT_EQ(doc->WordPath(path), S_OK);
    EXPECT_EQ(path, u"http://intranet.test/reports");
    std::optional<std::vector<std::u16string>> cells;
    EXPECT_EQ(doc->ExcelSelection(cells), E_NOINTERFACE) << "a document is no workbook";

    book->SetSelectedCells(std::vector<std::u16string>{u"1", u"2"});
    EXPECT_EQ(book->ExcelSelection(cells), S_OK);
    EXPECT_EQ(cells, (std::vector<std::u16string>{u"1", u"2"}));
    book->SetSelectedCells(std::nullopt);  // a chart selected
    EXPECT_EQ(book->ExcelSelection(cells), S_OK);
    EXPECT_FALSE(cells);

    for (const HRESULT failure : {E_FAIL, RPC_E_DISCONNECTED}) {
        book->SetFailure(failure);
        EXPECT_EQ(book->ExcelFullName(path), failure);
        EXPECT_EQ(book->ExcelSelection(cells), failure);
    }
    book->SetFailure(S_OK);
    EXPECT_EQ(book->ExcelFullName(path), S_OK);
}

}  // namespace
}  // namespace shell_windows_test
