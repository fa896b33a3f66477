// A browser document window that shows a page as the browser does: lines of text on a
// background, drawn again from the page into whatever part of the window is invalidated. So when
// another program has drawn into the window (the hover frame), invalidating that area really
// restores what was there.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop/program.h"
#include "platform/gdi/objects.h"

namespace vl::desktop::model {

struct PageLook {
    std::vector<std::u16string> lines;
    gdi::Font font{u"Times New Roman", -16};
    COLORREF text = RGB(0, 0, 0);
    COLORREF background = RGB(255, 255, 255);
    win::POINT margin{8, 8};  // where the first line starts
    int lineSpacing = 22;     // from one line's top to the next one's
};

// Makes `document` (a window of `program`) paint `page` on every WM_PAINT, and invalidates it so
// that it paints it soon (gdi::UpdateWindow paints it at once).
void ShowPage(Program& program, win::HWND document, PageLook page);

// Where line `index` of the page lies in the document's client area (its text's cell).
win::RECT LineRect(const PageLook& page, int index);

}  // namespace vl::desktop::model
