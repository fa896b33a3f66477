// What a control shows follows the state it has now: a container's Enabled greys what sits in
// it and gives it back its look at once, with nothing clicked; a right-justified check box keeps
// its caption left of its square; ZOrder puts a window over the one beside it; a label's text
// starts at its top. Read back from the pixels the desktop composes, after the messages a user's
// desktop would run in between.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/desktop/screen_image.h"
#include "platform/forms/buttons.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/tests/forms_fixture.h"
#include "platform/forms/text_box.h"
#include "platform/forms/text_metrics.h"
#include "platform/gdi/bitmap.h"
#include "platform/vb/trap.h"
#include "platform/win/window.h"

namespace forms_test {
namespace {

// A frame holding a ticked check box, a text box and a label; and, on the form, a check box that
// only captions the text box lying over its right end (as an entry form lays a caption out).
class frmLooks : public f::Form {
public:
    frmLooks() : Form(u"frmLooks") {}

    f::Ref<f::Frame> fraWords{*this, u"fraWords"};
    f::Ref<f::CheckBox> chkSpeak{*this, u"chkSpeak"};
    f::Ref<f::TextBox> txtWord{*this, u"txtWord"};
    f::Ref<f::Label> lblNote{*this, u"lblNote"};
    f::Ref<f::CheckBox> chkEntry{*this, u"chkEntry"};
    f::Ref<f::TextBox> txtEntry{*this, u"txtEntry"};

protected:
    void Design() override {
        Caption(u"Looks");
        Move(1500, 1500, 6000, 4800);
        auto& frame = Add<f::Frame>(u"fraWords", {240, 240, 4200, 2160});
        frame.Caption(u"Words");
        auto& speak = AddTo<f::CheckBox>(&frame, u"chkSpeak", {240, 360, 3000, 255});
        speak.Caption(u"&Speak every word");
        speak.Value(f::CheckBox::kChecked);
        AddTo<f::TextBox>(&frame, u"txtWord", {240, 840, 3000, 315}).Text(u"paragraph");
        AddTo<f::Label>(&frame, u"lblNote", {240, 1440, 3000, 600}).Caption(u"Note it");
        auto& entry = Add<f::CheckBox>(u"chkEntry", {240, 2760, 1695, 255});
        entry.Caption(u"&Pronounce This:");
        entry.Alignment(f::CheckBox::kRightJustify);
        Add<f::TextBox>(u"txtEntry", {1560, 2700, 1575, 315}).Text(u"paragraph");
    }
};

class StateLooks : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        form = f::New<frmLooks>();
        form->Show();
        f::DoEvents();
    }
    // The form as the desktop composes it now, from what each window last painted.
    vl::gdi::Bitmap Shot() const { return vl::desktop::RenderWindow(form->hWnd()); }
    // A control's rectangle in the picture.
    vl::win::RECT InShot(const f::Control& c) const {
        const vl::win::RECT window = vl::win::GetWindowRect(form->hWnd());
        const vl::win::POINT client = vl::win::ClientToScreen(form->hWnd(), {0, 0});
        const vl::win::RECT r = c.PixelRectInForm();
        const int dx = client.x - window.left, dy = client.y - window.top;
        return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }
    // The darkest ink within a rectangle of the picture: black text is near 0, greyed text and
    // the grey of a disabled tick far above it.
    static int Darkest(const vl::gdi::Bitmap& shot, const vl::win::RECT& r) {
        int darkest = 255;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = shot.Pixel(x, y);
                darkest =
                    std::min({darkest, int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))});
            }
        return darkest;
    }
    // Inside the edges, where the text and the tick are drawn.
    static vl::win::RECT Inner(const vl::win::RECT& r) {
        return {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    }

    std::shared_ptr<frmLooks> form;
};

TEST_F(StateLooks, WhatSitsInAFrameDrawsAsTheFramesStateIsNowWithNothingClicked) {
    constexpr int kDark = 60, kGrey = 100;
    struct Step {
        const char* what;
        void (*act)(frmLooks&);
        bool enabled;  // how the frame's controls must look afterwards
    };
    const Step steps[] = {
        {"shown", [](frmLooks&) {}, true},
        {"frame disabled", [](frmLooks& f) { f.fraWords->Enabled(false); }, false},
        {"frame enabled again", [](frmLooks& f) { f.fraWords->Enabled(true); }, true},
        // A tab switch shows a hidden, disabled frame and then enables it: what it painted as it
        // showed was greyed, and must not stay so.
        {"hidden and disabled",
         [](frmLooks& f) {
             f.fraWords->Visible(false);
             f.fraWords->Enabled(false);
         },
         false},
        {"shown again, then enabled",
         [](frmLooks& f) {
             f.fraWords->Visible(true);
             f.fraWords->Enabled(true);
         },
         true},
        {"the check box alone disabled", [](frmLooks& f) { f.chkSpeak->Enabled(false); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(*form);
        f::DoEvents();
        const vl::gdi::Bitmap shot = Shot();
        if (!form->fraWords->Visible()) continue;
        const bool checkBoxEnabled = step.enabled && form->chkSpeak->Enabled();
        // The check box's caption, right of its square (whose sunken edge is dark in any
        // state); the text inside the text box's edge; the label's text.
        const vl::win::RECT check = Inner(InShot(*form->chkSpeak));
        const struct {
            const char* control;
            vl::win::RECT text;
            bool enabled;
        } looks[] = {
            {"check box", {check.left + 16, check.top, check.right, check.bottom}, checkBoxEnabled},
            {"text box", Inner(InShot(*form->txtWord)), step.enabled},
            {"label", Inner(InShot(*form->lblNote)), step.enabled}};
        for (const auto& look : looks) {
            SCOPED_TRACE(look.control);
            const int darkest = Darkest(shot, look.text);
            if (look.enabled)
                EXPECT_LT(darkest, kDark) << "drawn greyed while enabled";
            else
                EXPECT_GT(darkest, kGrey) << "drawn dark while disabled";
        }
    }
}

TEST_F(StateLooks, ARightJustifiedCheckBoxKeepsItsCaptionLeftOfTheBoxLyingOverItsSquare) {
    // Made after the check box, the text box lies behind it until it is brought to the front.
    form->txtEntry->ZOrder(0);
    f::DoEvents();
    const vl::gdi::Bitmap shot = Shot();
    const vl::win::RECT entry = InShot(*form->txtEntry);
    // Nothing lies over the text box: the picture shows there what the box itself paints.
    const vl::gdi::Bitmap box = vl::desktop::RenderWindow(form->txtEntry->hWnd());
    for (int y = 0; y < entry.height(); ++y)
        for (int x = 0; x < entry.width(); ++x)
            ASSERT_EQ(shot.Pixel(entry.left + x, entry.top + y), box.Pixel(x, y))
                << "covered at " << x << "," << y;
    // The caption, from the check box's left edge, ends short of the text box.
    const vl::win::RECT check = InShot(*form->chkEntry);
    const int caption = f::MeasureText(form->chkEntry->GetFont(), u"Pronounce This:").cx;
    EXPECT_LT(check.left + caption, entry.left);
    EXPECT_LT(Darkest(shot, {check.left, check.top, check.left + 8, check.bottom}), 60)
        << "the caption's first letter";

    // Sent behind again, the check box's square shows over the text box's left end.
    form->txtEntry->ZOrder(1);
    f::DoEvents();
    EXPECT_FALSE(Shot().SamePixels(shot));
    EXPECT_EQ(vl::vb::ErrorNumberOf([&] { form->txtEntry->ZOrder(2); }), 5);
}

TEST_F(StateLooks, ALabelsTextStartsAtItsTop) {
    const vl::gdi::Bitmap shot = Shot();
    const vl::win::RECT label = InShot(*form->lblNote);
    const int line = f::LineHeight(form->lblNote->GetFont());
    EXPECT_LT(Darkest(shot, {label.left, label.top, label.right, label.top + line}), 60);
    EXPECT_EQ(Darkest(shot, {label.left, label.top + line, label.right, label.bottom}),
              Darkest(shot, {label.right - 4, label.bottom - 4, label.right, label.bottom}))
        << "nothing drawn below the first line";
}

}  // namespace
}  // namespace forms_test
