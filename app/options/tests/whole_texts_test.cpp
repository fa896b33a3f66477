// The options dialog's tab captions and the pronunciation editor's entry boxes, laid out so that
// their texts show whole: nothing lies over them, each text fits its box as the face it is drawn
// with measures it, and no piece of the tab strip's own captions shows beside the boxes. Read from
// the pixels the desktop composes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "app/options/frmProns.h"
#include "app/options/tests/options_fixture.h"
#include "app/shell/tests/speech_fixture.h"
#include "platform/desktop/screen_image.h"
#include "platform/forms/buttons.h"
#include "platform/forms/drawing.h"
#include "platform/forms/driving.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/text_box.h"
#include "platform/forms/text_metrics.h"
#include "platform/forms/twips.h"
#include "platform/gdi/bitmap.h"
#include "platform/win/window.h"

namespace vl::app::testing {
namespace {

// A form as the desktop composes it, addressed in the form's client pixels.
class FormShot {
public:
    explicit FormShot(forms::Form& form)
        : shot_(desktop::RenderWindow(form.hWnd())),
          window_(win::GetWindowRect(form.hWnd())),
          client_(win::ClientToScreen(form.hWnd(), {0, 0})) {}
    COLORREF Pixel(int x, int y) const {
        return shot_.Pixel(client_.x - window_.left + x, client_.y - window_.top + y);
    }
    // Nothing lies over the control: where it is, the form shows what the control paints.
    bool Uncovered(const forms::Control& c) const {
        const gdi::Bitmap own = desktop::RenderWindow(c.hWnd());
        const win::RECT r = c.PixelRectInForm();
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                if (Pixel(r.left + x, r.top + y) != own.Pixel(x, y)) return false;
        return true;
    }

private:
    gdi::Bitmap shot_;
    win::RECT window_;
    win::POINT client_;
};

// The text box's text fits inside it with its one-pixel margins.
void ExpectWhole(const forms::TextBox& box) {
    const int text = forms::MeasureText(box.GetFont(), box.Text()).cx;
    EXPECT_LE(text + 2, box.PixelRectInForm().width()) << text::ToUtf8(box.Text());
}

using WholeTabCaptions = OptionsDialogTest;

TEST_F(WholeTabCaptions, EachCaptionShowsItsWholeTextOverItsTabInBothSizes) {
    const COLORREF face = colour::GetSysColor(colour::COLOR_BTNFACE);
    for (const bool small : {true, false, true}) {
        SCOPED_TRACE(small ? "small dialog" : "large dialog");
        SmallDialog(small);
        SelectTab(1);
        form->cmdOK->SetFocus();
        forms::DoEvents();
        const FormShot shot(*form);
        const win::RECT strip = form->tbtab->PixelRectInForm();
        for (int i = 0; i < 6; ++i) {
            auto& box = Box(frmMainAct::kTabCaptionBoxes[i]);
            SCOPED_TRACE(text::ToUtf8(box.Text()));
            ExpectWhole(box);
            EXPECT_TRUE(shot.Uncovered(box));
            // Inside the tab's edges, nothing but the box and the face: the tab's own caption
            // does not show beside the box (the selected tab stands two pixels out).
            const forms::Tab& tab = form->tbtab->Tabs(i + 1);
            win::RECT t{forms::TwipsToPixelsX(tab.Left()), forms::TwipsToPixelsY(tab.Top()), 0, 0};
            t.right = t.left + forms::TwipsToPixelsX(tab.Width());
            t.bottom = t.top + forms::TwipsToPixelsY(tab.Height());
            if (i == 0) t = {t.left - 2, t.top - 2, t.right + 2, t.bottom + 1};
            ASSERT_GE(t.left, strip.left);
            const win::RECT b = box.PixelRectInForm();
            EXPECT_GT(b.left, t.left) << "over the tab's left edge";
            EXPECT_LT(b.right, t.right - 2) << "over the tab's right edge";
            int stray = 0;
            for (int y = t.top + 1; y < t.bottom - 1; ++y)
                for (int x = t.left + 1; x < t.right - 2; ++x) {
                    const bool inBox = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
                    stray += !inBox && shot.Pixel(x, y) != face;
                }
            EXPECT_EQ(stray, 0) << "pixels of the tab's own caption beside the box";
        }
    }
    EXPECT_TRUE(forms::SaveAsPng(*form, Picture("options-tab-captions.png")));
}

// The darkest colour channel within a rectangle of the form's client area: black text is near 0,
// greyed text far above it.
int Darkest(const FormShot& shot, const win::RECT& r) {
    int darkest = 255;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = shot.Pixel(x, y);
            darkest = std::min({darkest, int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))});
        }
    return darkest;
}

// Where a control's text is drawn: a check box's or option button's caption beside its mark, a
// text box's inside its edge, a label's whole place.
std::optional<win::RECT> TextArea(const forms::Control& c) {
    const win::RECT r = c.PixelRectInForm();
    switch (c.kind()) {
        case forms::ControlKind::CheckBox:
        case forms::ControlKind::OptionButton: {
            const auto& toggle = dynamic_cast<const forms::ToggleButton&>(c);
            if (toggle.Caption().empty() || toggle.Style() != 0) return std::nullopt;
            if (toggle.Alignment() == forms::ToggleButton::kRightJustify)
                return win::RECT{r.left, r.top + 1, r.right - 17, r.bottom - 1};
            return win::RECT{r.left + 17, r.top + 1, r.right, r.bottom - 1};
        }
        case forms::ControlKind::TextBox:
            if (dynamic_cast<const forms::TextBox&>(c).Text().empty()) return std::nullopt;
            return win::RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        case forms::ControlKind::Label:
            if (dynamic_cast<const forms::Label&>(c).Caption().empty()) return std::nullopt;
            return r;
        default:
            return std::nullopt;
    }
}

TEST_F(WholeTabCaptions, EveryTabDrawsItsControlsAsTheirStateIsTheMomentItShows) {
    // Through the user's clicks on the tab captions: nothing else is clicked, and whatever the
    // switch enabled must be drawn enabled at once, whatever it disabled greyed.
    for (int tab = 1; tab <= 6; ++tab) {
        SCOPED_TRACE(::testing::Message() << "tab " << tab);
        forms::drive::Press(Box(frmMainAct::kTabCaptionBoxes[tab - 1]));
        forms::DoEvents();
        ASSERT_EQ(form->tbtab->SelectedItem().Index(), tab);
        const FormShot shot(*form);
        int looked = 0;
        for (const std::u16string_view frame : frmMainAct::TabFrames()[tab - 1])
            for (forms::Control* c : form->Controls()) {
                if (!c->IsInside(Find(frame)) || !c->VisibleInForm()) continue;
                auto area = TextArea(*c);
                // Only what shows inside its frames (a few controls stand beyond their edges).
                for (const forms::Control* in = c->Container(); area && in; in = in->Container()) {
                    const win::RECT outer = in->PixelRectInForm();
                    area->left = std::max(area->left, outer.left);
                    area->right = std::min(area->right, outer.right);
                    if (area->right - area->left < 4) area.reset();
                }
                if (!area) continue;
                SCOPED_TRACE(text::ToUtf8(c->Name()));
                ++looked;
                if (c->EnabledInForm())
                    EXPECT_LT(Darkest(shot, *area), 60) << "drawn greyed while enabled";
                else
                    EXPECT_GT(Darkest(shot, *area), 100) << "drawn dark while disabled";
            }
        EXPECT_GT(looked, 0);
        EXPECT_TRUE(desktop::SaveScreenAsPng(
            Picture("options-clicked-tab" + std::to_string(tab) + ".png")));
    }
}

class WholeEntryBoxes : public SpeechTest {};

TEST_F(WholeEntryBoxes, TheEditorsEntryBoxesLieOverTheirCaptionsSquaresNotUnderTheirCaptions) {
    Form().cmdProns_Click();
    frmProns& editor = Form().PronunciationEditor();
    editor.txtOriginal->Text(u"paragraph");
    editor.txtReplace->Text(u"para graph");
    forms::DoEvents();
    const FormShot shot(editor);
    const auto check = [&](std::u16string_view name) -> const forms::CheckBox& {
        return dynamic_cast<const forms::CheckBox&>(*editor.FindControl(name));
    };
    const struct {
        const forms::CheckBox& caption;
        const forms::TextBox& box;
    } rows[] = {{check(u"chkPron"), *editor.txtOriginal}, {check(u"chkLike"), *editor.txtReplace}};
    for (const auto& row : rows) {
        SCOPED_TRACE(text::ToUtf8(row.box.Name()));
        EXPECT_TRUE(shot.Uncovered(row.box)) << "the first characters typed are hidden";
        ExpectWhole(row.box);
        // The caption, from the check box's left edge, ends before the box begins.
        const int caption = forms::MeasureText(row.caption.GetFont(),
                                               forms::drawing::ShownText(row.caption.Caption()))
                                .cx;
        EXPECT_LT(row.caption.PixelRectInForm().left + caption, row.box.PixelRectInForm().left);
    }
    const std::filesystem::path folder = VLSPEAK4_REVIEW_DIR;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(forms::SaveAsPng(editor, folder / "pronunciation-entry.png"));
}

}  // namespace
}  // namespace vl::app::testing
