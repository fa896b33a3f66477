// Tooltips on the virtual clock: the window comes once the pointer has rested on a control for
// the delay, shows the text where the screen's picture has it, lets the pointer through, and goes
// for each of the things that end a tooltip.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/base/colour.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/screen_image.h"
#include "platform/forms/driving.h"
#include "platform/forms/tests/sample_form.h"
#include "platform/forms/text_metrics.h"
#include "platform/forms/tool_tip.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace forms_test {
namespace {

using namespace std::chrono_literals;
namespace drive = vl::forms::drive;
using vl::forms::ShownToolTip;

class ToolTips : public ShownSampleTest {
protected:
    void SetUp() override {
        ShownSampleTest::SetUp();
        form->cmdOK->ToolTipText(u"Save the settings and close");
        form->lblName->ToolTipText(u"Your name");
    }
    // Time passes while the thread pumps, a few milliseconds at a time, as it does in a program.
    void Pass(vl::win::Millis time) {
        for (vl::win::Millis step = 10ms; time > 0ms; time -= step) {
            step = std::min(step, time);
            clock_->Advance(step);
            vl::win::DoEvents();
        }
    }
    // The pointer rests on the control until its tooltip shows.
    void RestOn(f::Control& control) {
        drive::MoveTo(control);
        Pass(vl::forms::kToolTipDelay);
    }

    vl::win::ScopedVirtualClock clock_;
};

TEST_F(ToolTips, ComeWhereThePointerRestsAndGoWhenItMovesOff) {
    drive::MoveTo(*form->cmdOK);
    Pass(vl::forms::kToolTipDelay - 1ms);
    drive::MoveTo(*form->cmdOK, {3, 3});  // a move starts the delay again
    Pass(vl::forms::kToolTipDelay - 1ms);
    EXPECT_EQ(ShownToolTip(), 0u) << "the pointer has not rested long enough";
    Pass(1ms);
    const vl::win::HWND tip = ShownToolTip();
    ASSERT_NE(tip, 0u);
    EXPECT_EQ(vl::win::GetClassName(tip), u"VlToolTip");
    EXPECT_EQ(vl::win::GetWindowText(tip), u"Save the settings and close");

    // Below the pointer, one line of the text inside a frame, and no obstacle to the pointer.
    const vl::win::POINT pointer = vl::desktop::GetCursorPos();
    const vl::win::RECT r = vl::win::GetWindowRect(tip);
    const vl::win::SIZE text = vl::forms::MeasureText({}, u"Save the settings and close");
    EXPECT_EQ(r.left, pointer.x);
    EXPECT_EQ(r.top, pointer.y + vl::forms::kToolTipBelowPointer);
    EXPECT_GT(r.width(), text.cx);
    EXPECT_GT(r.height(), text.cy);
    EXPECT_EQ(vl::win::WindowFromPoint(pointer), form->cmdOK->hWnd());
    EXPECT_EQ(vl::win::GetWindowExStyle(tip) & vl::win::WS_EX_TOPMOST, vl::win::WS_EX_TOPMOST);
    const vl::gdi::Bitmap screen = vl::desktop::RenderScreen();
    EXPECT_EQ(screen.Pixel(r.left, r.top), vl::colour::GetSysColor(vl::colour::COLOR_INFOTEXT))
        << "the frame";
    EXPECT_EQ(screen.Pixel(r.right - 2, r.bottom - 2),
              vl::colour::GetSysColor(vl::colour::COLOR_INFOBK));

    // Another control without a tooltip: gone at once, and none comes there.
    drive::MoveTo(*form->cmdCancel);
    EXPECT_EQ(ShownToolTip(), 0u);
    Pass(2 * vl::forms::kToolTipDelay);
    EXPECT_EQ(ShownToolTip(), 0u);

    // A label has no window: its tooltip comes through the form.
    RestOn(*form->lblName);
    EXPECT_EQ(vl::win::GetWindowText(ShownToolTip()), u"Your name");
}

TEST_F(ToolTips, EachOfTheseEndsTheTooltipUntilThePointerLeavesTheControl) {
    const auto press = [] {
        drive::PressButton(vl::forms::kRightButton);
        drive::ReleaseButton(vl::forms::kRightButton);
    };
    const struct {
        const char* what;
        std::function<void()> end;
        vl::win::Millis within;  // how soon the tooltip has gone
    } cases[] = {
        {"a button pressed", press, 0ms},
        {"the pointer leaving the form",
         [] {
             vl::desktop::model::MovePointer({1, 1});
         },
         vl::forms::kToolTipCheck},
        {"the form hidden", [this] { form->Hide(); }, vl::forms::kToolTipCheck},
        {"the control disabled", [this] { form->cmdOK->Enabled(false); }, vl::forms::kToolTipCheck},
        {"the time it shows", [] {}, vl::forms::kToolTipShownFor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form->Show();
        form->cmdOK->Enabled(true);
        drive::MoveTo(*form->cmdCancel);
        RestOn(*form->cmdOK);
        ASSERT_NE(ShownToolTip(), 0u);
        c.end();
        if (c.within > 0ms) {
            Pass(c.within - 1ms);
            EXPECT_NE(ShownToolTip(), 0u) << "not sooner";
            Pass(1ms);
        }
        EXPECT_EQ(ShownToolTip(), 0u);
        Pass(2 * vl::forms::kToolTipDelay);
        EXPECT_EQ(ShownToolTip(), 0u) << "not again while the pointer stays";
    }
}

}  // namespace
}  // namespace forms_test
