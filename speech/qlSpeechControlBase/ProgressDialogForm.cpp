#include "speech/qlSpeechControlBase/ProgressDialogForm.h"

#include <algorithm>
#include <string>

#include "platform/base/text.h"
#include "platform/forms/text_metrics.h"
#include "platform/forms/twips.h"

namespace vl::speech {
namespace {

// The font's dialog base units in pixels, measured as the window system measures them for
// dialog templates: the average width of the 52 letters, rounded, and the height of a line.
struct DialogBaseUnits {
    int x;
    int y;
};

DialogBaseUnits BaseUnitsOf(const forms::Font& font) {
    const int letters =
        forms::MeasureText(font, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").cx;
    return {(letters / 26 + 1) / 2, forms::LineHeight(font)};
}

// A rectangle of the template (dialog units: a quarter of the base width, an eighth of the base
// height) as the twips a control is placed in, rounded to whole pixels on the way.
forms::Placement FromDialogUnits(const DialogBaseUnits& base, int x, int y, int width, int height) {
    const auto across = [&](int units) { return forms::PixelsToTwipsX((units * base.x + 2) / 4); };
    const auto down = [&](int units) { return forms::PixelsToTwipsY((units * base.y + 4) / 8); };
    return {across(x), down(y), across(width), down(height)};
}

constexpr int kClientWidthUnits = 314;
constexpr int kClientHeightUnits = 78;

}  // namespace

void ProgressDialogForm::Design() {
    Caption(u"Saving mp3 progress");
    BorderStyle(forms::kBorderFixedDialog);
    const DialogBaseUnits base = BaseUnitsOf(GetFont());

    auto& cancel = Add<forms::CommandButton>(u"cmdCancel", FromDialogUnits(base, 221, 50, 50, 14));
    cancel.Caption(u"Cancel");
    cancel.Cancel(true);  // Esc presses it
    // The user's Cancel, like the close box, ends the window and tells the caller nothing: the
    // caller goes on updating a dialog that is gone until it closes it.
    cancel.Click = [this] { Unload(); };

    auto& bar = Add<forms::ProgressBar>(u"prgProgress", FromDialogUnits(base, 10, 28, 260, 9));
    bar.Min(0);
    bar.Max(100);
    bar.Visible(false);

    auto& percent = Add<forms::Label>(u"lblPercent", FromDialogUnits(base, 271, 28, 27, 8));
    percent.Caption(u"0%");
    percent.Alignment(1);
    percent.Visible(false);

    auto& message = Add<forms::Label>(u"lblMessage", FromDialogUnits(base, 11, 15, 254, 12));
    message.Caption(ProgressView{}.message);
}

void ProgressDialogForm::Form_Load() {
    // The template gives the client area; the frame and caption bar come on top of it.
    const forms::Placement client =
        FromDialogUnits(BaseUnitsOf(GetFont()), 0, 0, kClientWidthUnits, kClientHeightUnits);
    Move(Left(), Top(), client.width + Width() - ScaleWidth(),
         client.height + Height() - ScaleHeight());
    // Centred on the screen whatever window owns it.
    CenterOnScreen();
}

void ProgressDialogForm::Present(const ProgressView& view) {
    lblMessage->Caption(view.message);
    if (view.percent) {
        prgProgress->Value(double(std::clamp(*view.percent, 0L, 100L)));
        lblPercent->Caption(text::FromUtf8(std::to_string(*view.percent)) + u"%");
    }
    prgProgress->Visible(view.percent.has_value());
    lblPercent->Visible(view.percent.has_value());
}

}  // namespace vl::speech
