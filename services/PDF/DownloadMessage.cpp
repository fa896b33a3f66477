/*
 * Builds the progress box and turns byte counts into its status text. Design lays out the
 * controls, Form_Load then fits the window around them, and during a transfer the caller drives
 * the label and the strip through ShowReceived and Animate.
 */
#include "services/PDF/DownloadMessage.h"

#include "platform/base/text.h"

namespace vl::pdf {

std::u16string ReceivedText(std::u16string_view downloading, std::uint64_t bytes) {
    // Adding half a kilobyte first makes the integer division round to the nearest: 1535 gives
    // 2047 / 1024 = 1, 1536 gives 2048 / 1024 = 2.
    const std::uint64_t kilobytes = (bytes + 512) / 1024;
    return std::u16string(downloading) + u" " + text::FromUtf8(std::to_string(kilobytes)) + u" KB";
}

void DownloadMessage::Design() {
    Caption(u"Form1");
    BorderStyle(forms::kBorderFixedSingle);
    Move(0, 0, 4905, 1785);
    auto& frame = Add<forms::Frame>(u"Frame1", {120, 120, 4695, 1575});
    frame.Caption(u"Frame1");
    auto& strip = AddTo<forms::ProgressBar>(&frame, u"AnmVideoClip", {120, 240, 4455, 735});
    strip.Min(0);
    strip.Max(10);
    auto& picture = AddTo<forms::PictureBox>(&frame, u"Picture1", {3600, 600, 555, 555});
    picture.BorderStyle(0);
    auto& label = AddTo<forms::Label>(&frame, u"Label1", {240, 1200, 4335, 255});
    label.Caption(u"Label1");
}

void DownloadMessage::Form_Load() {
    // The frame with its margin is the client area; the border and caption bar come on top.
    constexpr int kClientWidth = 120 + 4695 + 120, kClientHeight = 120 + 1575 + 120;
    Move(Left(), Top(), kClientWidth + Width() - ScaleWidth(),
         kClientHeight + Height() - ScaleHeight());
    // Centring has to follow the resize above, since the position depends on the final size.
    CenterOnScreen();
    Topmost(true);
}

void DownloadMessage::ShowReceived(std::u16string_view downloading, std::uint64_t bytes) {
    Label1->Caption(ReceivedText(downloading, bytes));
}

void DownloadMessage::Animate() {
    // The strip runs from 0 to 10 and then starts again: at 10 the next value would be 11, which
    // is over Max, so it becomes 0.
    const double next = AnmVideoClip->Value() + 1;
    AnmVideoClip->Value(next > AnmVideoClip->Max() ? 0 : next);
}

}  // namespace vl::pdf
