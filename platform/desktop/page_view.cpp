/*
 * Paints a page's lines into a window by answering its WM_PAINT; LineRect places each line, for
 * the painting and for callers alike, so both agree on where the text is.
 */
#include "platform/desktop/page_view.h"

#include "platform/gdi/fonts.h"
#include "platform/gdi/window_paint.h"

namespace vl::desktop::model {

void ShowPage(Program& program, win::HWND document, PageLook page) {
    // The page is captured by copy, because the handler goes on running after ShowPage has
    // returned.
    program.Answer(
        document, gdi::WM_PAINT, [page](win::HWND hwnd, win::UINT, win::WPARAM, win::LPARAM) {
            gdi::PAINTSTRUCT paint;
            if (auto dc = gdi::BeginPaint(hwnd, paint)) {
                dc->FillRect(win::GetClientRect(hwnd), gdi::Brush::Solid(page.background));
                dc->SelectFont(page.font);
                dc->SetTextColor(page.text);
                dc->SetBkMode(gdi::TRANSPARENT);
                for (std::size_t i = 0; i < page.lines.size(); ++i) {
                    const win::RECT line = LineRect(page, int(i));
                    dc->TextOut(line.left, line.top, page.lines[i]);
                }
            }
            gdi::EndPaint(hwnd, paint);
            return win::LRESULT(0);
        });
    gdi::InvalidateRect(document, std::nullopt, true);
}

win::RECT LineRect(const PageLook& page, int index) {
    const std::u16string& text = page.lines.at(std::size_t(index));
    const win::SIZE size = gdi::GetTextExtentPoint(page.font, text);
    const int top = page.margin.y + index * page.lineSpacing;
    return {page.margin.x, top, page.margin.x + size.cx, top + size.cy};
}

}  // namespace vl::desktop::model
