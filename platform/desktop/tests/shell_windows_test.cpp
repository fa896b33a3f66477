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

}  // namespace
}  // namespace shell_windows_test
