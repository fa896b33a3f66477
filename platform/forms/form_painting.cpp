// The form's own look: its frame and caption bar, its background and the windowless controls on
// it; its text measures; and the form as a PNG picture.
#include <algorithm>

#include "platform/desktop/screen_image.h"
#include "platform/forms/drawing.h"
#include "platform/forms/form.h"
#include "platform/forms/shown_painting.h"
#include "platform/forms/twips.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_walk.h"

namespace vl::forms {

namespace {

constexpr int kCaptionHeight = 19;  // as the window system's frames have it
constexpr int kActiveCaption = 2;
constexpr int kInactiveCaption = 3;
constexpr int kCaptionText = 9;

// The frame around the client area and, with a caption, the caption bar with the title and the
// close box.
void PaintFrame(win::HWND hwnd, std::u16string_view title, bool closeBox) {
    auto dc = gdi::GetWindowDC(hwnd);
    if (!dc) return;
    const win::RECT window = win::GetWindowRect(hwnd);
    const win::RECT whole{0, 0, window.width(), window.height()};
    const win::POINT client = win::ClientToScreen(hwnd, {0, 0});
    const int left = client.x - window.left, top = client.y - window.top;
    const win::StyleBits style = win::GetWindowStyle(hwnd);
    if (left == 0 && top == 0) return;  // no frame
    drawing::Fill(*dc, {0, 0, whole.right, top}, drawing::SysColour(colour::COLOR_BTNFACE));
    drawing::Fill(*dc, {0, 0, left, whole.bottom}, drawing::SysColour(colour::COLOR_BTNFACE));
    drawing::Fill(*dc, {whole.right - left, 0, whole.right, whole.bottom},
                  drawing::SysColour(colour::COLOR_BTNFACE));
    drawing::Fill(*dc, {0, whole.bottom - left, whole.right, whole.bottom},
                  drawing::SysColour(colour::COLOR_BTNFACE));
    drawing::DrawEdge(*dc, whole, drawing::Edge::Raised);
    if ((style & win::WS_CAPTION) != win::WS_CAPTION) return;
    const bool active = win::GetActiveWindow() == hwnd;
    const win::RECT bar{left, top - kCaptionHeight, whole.right - left, top - 1};
    drawing::Fill(*dc, bar, drawing::SysColour(active ? kActiveCaption : kInactiveCaption));
    const Font captionFont{.Name = u"MS Sans Serif", .Size = 8, .Bold = true};
    // A title has no access key: each "&" is shown as it stands (doubled for Caption).
    std::u16string literal;
    for (const char16_t c : title)
        literal.append(c == u'&' ? 2 : 1, c);
    drawing::Caption(*dc, {bar.left + 4, bar.top, bar.right - 22, bar.bottom}, literal, captionFont,
                     drawing::SysColour(kCaptionText), drawing::Align::Left);
    if (!closeBox) return;
    const win::RECT button{bar.right - 18, bar.top + 2, bar.right - 2, bar.bottom - 2};
    drawing::Fill(*dc, button, drawing::SysColour(colour::COLOR_BTNFACE));
    drawing::DrawEdge(*dc, button, drawing::Edge::Raised);
    // The close box's cross, two pixels thick.
    const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    for (int i = -3; i <= 3; ++i) {
        drawing::Fill(*dc, {cx + i - 1, cy + i, cx + i + 1, cy + i + 1}, RGB(0, 0, 0));
        drawing::Fill(*dc, {cx - i - 1, cy + i, cx - i + 1, cy + i + 1}, RGB(0, 0, 0));
    }
}

}  // namespace

// Every window of the form: the form, its controls' windows, a drop-down list.
void detail::PaintWindowTree(win::HWND hwnd) {
    gdi::InvalidateRect(hwnd, std::nullopt, false);
    gdi::UpdateWindow(hwnd);
    for (win::HWND c = win::GetWindow(hwnd, win::GW_CHILD); c;
         c = win::GetWindow(c, win::GW_HWNDNEXT))
        PaintWindowTree(c);
}

void Form::PaintForm() {
    if (!hwnd_) return;
    PaintFrame(hwnd_, props_.caption, props_.controlBox && props_.border != kBorderNone);
    gdi::PAINTSTRUCT paint;
    if (auto dc = gdi::BeginPaint(hwnd_, paint)) {
        drawing::Fill(*dc, win::GetClientRect(hwnd_), drawing::Colour(props_.backColor));
        Control::PaintWindowless(*this, nullptr, *dc);
    }
    gdi::EndPaint(hwnd_, paint);
}

void Form::Refresh() {
    EnsureLoaded();
    if (hwnd_) detail::PaintWindowTree(hwnd_);
}

int Form::TextWidth(std::u16string_view text) {
    EnsureLoaded();
    return PixelsToTwipsX(gdi::GetTextBlockExtent(drawing::GdiFont(props_.font), text).cx);
}

int Form::TextHeight(std::u16string_view text) {
    EnsureLoaded();
    return PixelsToTwipsY(gdi::GetTextBlockExtent(drawing::GdiFont(props_.font), text).cy);
}

bool SaveAsPng(Form& form, const std::filesystem::path& path) {
    const win::HWND hwnd = form.hWnd();
    // A loaded form that is not shown is drawn as it would show; it is shown, without taking
    // the activation, only for the picture.
    const bool hidden = !win::IsWindowVisible(hwnd);
    if (hidden) win::ShowWindow(hwnd, win::SW_SHOWNA);
    detail::PaintWindowTree(hwnd);
    const bool saved = desktop::SaveWindowAsPng(hwnd, path);
    if (hidden) win::ShowWindow(hwnd, win::SW_HIDE);
    return saved;
}

}  // namespace vl::forms
