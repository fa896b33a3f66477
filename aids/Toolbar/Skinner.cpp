/*
 * Cuts a window to the shape of a picture. SkinForm draws the picture box's picture into an
 * off-screen bitmap, MakeRegion turns that bitmap into rectangles one pixel high, and their union
 * becomes the form's window region.
 */
#include "aids/Toolbar/Skinner.h"

#include <memory>
#include <vector>

#include "platform/forms/drawing.h"
#include "platform/forms/form.h"
#include "platform/forms/static_controls.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/window_paint.h"

namespace vl::toolbar {

std::optional<gdi::Region> MakeRegion(const gdi::Bitmap& drawing) {
    const int width = drawing.width(), height = drawing.height();
    // An empty drawing has no pixel at 0,0 to take the key colour from.
    if (width == 0 || height == 0) return std::nullopt;
    const COLORREF key = drawing.Pixel(0, 0);
    std::vector<gdi::RECT> runs;
    for (int y = 0; y < height; ++y) {
        int start = -1;  // the open run's first column
        for (int x = 0; x < width; ++x) {
            const bool isKey = drawing.Pixel(x, y) == key;
            if (isKey && start >= 0) {
                // Right and bottom edges are exclusive: with columns 2 to 4 coloured and 5 the
                // key, x = 5 closes the run as {2, y, 5, y + 1}.
                runs.push_back({start, y, x, y + 1});
                start = -1;
            } else if (!isKey && start < 0) {
                start = x;
            }
        }
        if (start >= 0) runs.push_back({start, y, width, y + 1});  // a run ends with its row
    }
    if (runs.empty()) return std::nullopt;
    return gdi::Region::FromRects(runs);
}

void SkinForm(forms::PictureBox& picture, forms::Form& form) {
    const forms::Picture& skin = picture.GetPicture();
    auto drawing = std::make_shared<gdi::Bitmap>(skin.width(), skin.height(),
                                                 forms::drawing::Colour(picture.BackColor()));
    gdi::DC dc(drawing);
    forms::drawing::DrawPictureAt(dc, skin, {0, 0});
    if (auto region = MakeRegion(*drawing)) gdi::SetWindowRgn(form.hWnd(), *region, true);
}

}  // namespace vl::toolbar
