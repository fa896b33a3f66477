/*
 * Shows the words as a page in a model browser window and saves the desktop as a picture. The
 * constructor does the work in order: build the window, wrap the words to its client width less
 * both margins, show the page, then paint. Save only captures what is on the screen by then.
 */
#include "tools/RunScenario/ReadingScreen.h"

#include "platform/desktop/page_view.h"
#include "platform/desktop/program_windows.h"
#include "platform/desktop/screen_image.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/window_paint.h"

namespace vl::run {

ReadingScreen::ReadingScreen(const std::vector<std::u16string>& words) : browser_(u"iexplore.exe") {
    const auto ie =
        desktop::model::BuildInternetExplorer(browser_, u"Sample", {120, 60, 1100, 900});
    desktop::model::PageLook page;
    const win::RECT client = win::GetClientRect(ie.document);
    page.lines = WrapWords(words, page.font, client.width() - 2 * page.margin.x);
    desktop::model::ShowPage(browser_, ie.document, page);
    gdi::UpdateWindow(ie.document);
    browser_.Run([] {});  // a paint the browser had begun on its own has ended too
}

bool ReadingScreen::Save(const std::filesystem::path& path) const {
    return desktop::SaveScreenAsPng(path);
}

// Measures the whole joined line each time. At 10 pixels a character and width 80, "one two" (70)
// fits, "one two six" (110) does not, so "six" starts a new line.
std::vector<std::u16string> WrapWords(const std::vector<std::u16string>& words,
                                      const gdi::Font& font, int width) {
    std::vector<std::u16string> lines;
    std::u16string line;
    for (const std::u16string& word : words) {
        const std::u16string longer = line.empty() ? word : line + u" " + word;
        if (!line.empty() && gdi::GetTextExtentPoint(font, longer).cx > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    // The loop stores a line only when the next word overflows it, so the last one is still
    // pending here.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace vl::run
