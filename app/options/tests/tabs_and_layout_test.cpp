// The options dialog's tabs in the small and the large dialog, the switch between the two sizes,
// and the Tab key cycling through the tabs.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "app/options/tests/options_fixture.h"
#include "app/shell/modMain.h"
#include "platform/base/text.h"
#include "platform/forms/driving.h"
#include "platform/forms/keys.h"
#include "platform/win/files.h"

namespace vl::app::testing {
namespace {

using TabsAndLayout = OptionsDialogTest;

// Where a frame stands after its tab's switch; nullopt where the switch leaves the layout's
// place.
struct Place {
    std::u16string_view control;
    // Each coordinate is checked separately: {u"fraRead", {}, 600} tests the top alone. The order,
    // left before top, is what the tables below rely on.
    std::optional<int> left, top;
};

TEST_F(TabsAndLayout, EachTabShowsItsFramesWhereTheSmallOrTheLargeDialogPutsThem) {
    struct Case {
        int tab;
        bool small;
        std::vector<Place> places;
    };
    // The large dialog's places are fixed values, not the small ones scaled: fraMask goes from
    // 240, 600 to 390, 750, where a factor of 1.5 would give 360, 900.
    const Case cases[] = {
        {1, true, {{u"fraVoices", 240, 600}, {u"fraSettings", 240, 2520}}},
        {2, true, {{u"fraRead", {}, 600}, {u"fraInteraction", {}, 3060}, {u"cmdProns", 240, {}}}},
        {3, true, {{u"fraColours", 240, {}}, {u"fraMouse", 240, {}}, {u"fraTR", 240, {}}}},
        {4, true, {{u"fraStartup", 240, {}}, {u"fraUpdates", 240, {}}, {u"cmdReset", 240, {}}}},
        {5, true, {{u"fraMask", 240, 600}}},
        {6, true, {{u"fraAbout", 240, 600}, {u"txtVisitCredits", {}, 3000}}},
        {1, false, {{u"fraVoices", {}, {}}, {u"fraSettings", {}, {}}}},
        {2, false, {{u"fraRead", {}, 900}, {u"fraInteraction", {}, 4420}, {u"cmdProns", {}, {}}}},
        {3, false, {{u"fraColours", 390, {}}, {u"fraMouse", 390, {}}, {u"fraTR", 390, {}}}},
        {4, false, {{u"fraStartup", 390, {}}, {u"fraUpdates", 390, {}}, {u"cmdReset", 390, {}}}},
        {5, false, {{u"fraMask", 390, 750}}},
        {6, false, {{u"fraAbout", 390, 900}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tab " << c.tab << (c.small ? " small" : " large"));
        SmallDialog(c.small);
        // Leaves for another tab first, so that the selection after it is a real switch in the
        // size just set. Tab 1 goes by way of 2, the others by way of 1.
        SelectTab(c.tab == 1 ? 2 : 1);
        SelectTab(c.tab);
        for (std::size_t tab = 0; tab < frmMainAct::TabFrames().size(); ++tab)
            for (const auto name : frmMainAct::TabFrames()[tab]) {
                SCOPED_TRACE(text::ToUtf8(name));
                // TabFrames counts from 0 and the tabs from 1. The frames of all tabs are looked
                // at, so a frame left over from the tab before fails too.
                const bool shown = static_cast<int>(tab) + 1 == c.tab;
                EXPECT_EQ(Find(name).Visible(), shown);
                EXPECT_EQ(Find(name).Enabled(), shown);
            }
        for (const Place& p : c.places) {
            SCOPED_TRACE(text::ToUtf8(p.control));
            if (p.left) {
                EXPECT_EQ(Find(p.control).Left(), *p.left);
            }
            if (p.top) {
                EXPECT_EQ(Find(p.control).Top(), *p.top);
            }
        }
        // Says that the credits link may show only while About does; on the other tabs it must be
        // out of sight.
        EXPECT_TRUE(form->fraAbout->Visible() || !Find(u"txtVisitCredits").VisibleInForm());
        forms::SaveAsPng(*form, Picture("options-" + std::string(c.small ? "small" : "large") +
                                        "-tab" + std::to_string(c.tab) + ".png"));
    }
}

TEST_F(TabsAndLayout, TheCreditsLinkStaysInOnePlaceHoweverOftenAboutIsShown) {
    SmallDialog(false);
    const auto controls = form->Controls();
    // m_ControlPositions runs in the same order as Controls(), so the link's index in one finds
    // its recorded place in the other.
    const auto at = std::find(controls.begin(), controls.end(), &*form->txtVisitCredits);
    const float recorded = form->m_ControlPositions[at - controls.begin()].Top;
    const double scale = form->ScaleHeight() / form->m_DesignScaleHeight;
    std::vector<int> tops;
    for (int i = 0; i < 3; ++i) {
        // Going away to tab 1 makes each pass a new switch to About. An offset added to the link's
        // current top would show up as tops that keep growing.
        SelectTab(1);
        SelectTab(6);
        tops.push_back(form->txtVisitCredits->Top());
    }
    // The 200 is added after scaling and is not scaled itself: a recorded top of 1000 at a scale
    // of 1.5 would give 1700.
    const int expected = static_cast<int>(std::lround(recorded * scale)) + 200;
    EXPECT_EQ(tops, std::vector<int>(3, expected));
}

TEST_F(TabsAndLayout, TheLargeDialogScalesEveryControlAndTheSmallOnePutsItBack) {
    struct Geometry {
        int left, top, width, height;
        double font;
    };
    SelectTab(3);  // Appearance: the switch places its frames in both sizes
    const auto controls = form->Controls();
    const auto geometry = [](forms::Control& c) {
        return Geometry{c.Left(), c.Top(), c.Width(), c.Height(), c.GetFont().Size};
    };
    // Taken before the dialog grows and in the order of controls, so small[i], controls[i] and
    // m_ControlPositions[i] describe the same control.
    std::vector<Geometry> small;
    for (forms::Control* c : controls)
        small.push_back(geometry(*c));
    const int smallWidth = form->Width(), smallHeight = form->Height();
    EXPECT_EQ(smallWidth, 5805);
    EXPECT_NEAR(smallHeight, 5940, 15) << "the caption bar may be a pixel taller";

    SmallDialog(false);
    // 5805 times 1.5 is 8707.5, which is no whole number of pixels; the tolerance of 15 twips is
    // one pixel at 96 dots per inch.
    EXPECT_NEAR(form->Width(), smallWidth * 1.5, 15);
    EXPECT_NEAR(form->Height(), smallHeight * 1.5, 15);
    // The controls follow the client area's real growth, so the expected values use these measured
    // factors and not a flat 1.5.
    const double fx = form->ScaleWidth() / form->m_DesignScaleWidth;
    const double fy = form->ScaleHeight() / form->m_DesignScaleHeight;
    // The outer size grows by half, the frame does not: the client area grows a little more.
    EXPECT_NEAR(fx, 1.5, 0.05);
    EXPECT_NEAR(fy, 1.5, 0.05);
    struct Scaled {
        std::u16string_view name;
        bool heightKept;
    };
    for (const Scaled s :
         {Scaled{u"tbtab", false}, Scaled{u"tbTabSpeech", false}, Scaled{u"chktrfont", false},
          Scaled{u"sldSpeed", false}, Scaled{u"cmbVoices", true}, Scaled{u"cmdOK", false}}) {
        SCOPED_TRACE(text::ToUtf8(s.name));
        const auto i =
            std::find(controls.begin(), controls.end(), &Find(s.name)) - controls.begin();
        const auto& design = form->m_ControlPositions[i];
        forms::Control& c = *controls[i];
        // The product is fractional while positions and sizes are whole numbers, hence the
        // tolerance of 1.
        EXPECT_NEAR(c.Width(), design.Width * fx, 1);
        EXPECT_NEAR(c.Top(), design.Top * fy, 1);
        if (s.heightKept) {
            EXPECT_EQ(c.Height(), small[i].height) << "a combo box's height comes from its font";
        } else {
            EXPECT_NEAR(c.Height(), design.Height * fy, 1);
        }
        // A recorded size of 0 means there is no font to compare. Fonts follow the height's
        // factor, fy, even where the width grows by a different one.
        if (design.FontSize > 0) {
            EXPECT_NEAR(c.GetFont().Size, design.FontSize * fy, 0.01);
        }
    }
    // The scaled top is cut to 18 twentieths, which lifts the box by a tenth: at fy = 1.5 a top of
    // 270 becomes 243.
    EXPECT_NEAR(Box(u"txtSpeech").Top(), 180 * fy / 20 * 18, 2) << "caption boxes come up";

    SmallDialog(true);
    // No tolerance on the way back: the round trip must end on the very same sizes, without
    // rounding left over from the large dialog.
    EXPECT_EQ(form->Width(), smallWidth);
    EXPECT_EQ(form->Height(), smallHeight);
    EXPECT_EQ(form->ScaleWidth(), form->m_DesignScaleWidth);
    EXPECT_EQ(form->ScaleHeight(), form->m_DesignScaleHeight);
    const auto& captions = frmMainAct::kTabCaptionBoxes;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        forms::Control& c = *controls[i];
        const auto& design = form->m_ControlPositions[i];
        if (design.Width == 0 && design.Height == 0) continue;  // left alone
        SCOPED_TRACE(text::ToUtf8(c.Name()));
        // The caption boxes go back onto their tabs (below), at their design's height.
        const bool caption =
            std::find(captions.begin(), captions.end(), c.Name()) != captions.end();
        // The caption boxes are moved along their tabs, so their left edge and width may differ
        // from the design; top and height are still checked for them.
        if (!caption) {
            EXPECT_EQ(c.Left(), design.Left);
            EXPECT_EQ(c.Width(), design.Width);
        }
        EXPECT_EQ(c.Top(), design.Top);
        // Compared with the height measured at the start and not with the design's, because a
        // combo box takes its height from its font.
        EXPECT_EQ(c.Height(), small[i].height);
        if (design.FontSize > 0) {
            EXPECT_EQ(c.GetFont().Size, design.FontSize);
        }
    }
    EXPECT_EQ(Box(u"txtSpeech").Left(), form->tbtab->Tabs(1).Left() + 90) << "on its tab";
}

// Tabs 1 to 5 form a ring that wraps at both ends, 5 to 1 and 1 to 5. Tab 6, About, is outside it,
// and the key leaves it selected in either direction.
TEST_F(TabsAndLayout, TabAndShiftTabCycleThroughTheTabsButAbout) {
    struct Case {
        int from, shift, to;
    };
    // Shift turns the direction back, also together with Ctrl (3 to 2), while Ctrl alone goes
    // forward (2 to 3). With Alt held as well, Shift does not reverse it: 1 goes to 2.
    const Case cases[] = {
        {5, 0, 1},
        {1, forms::kShiftMask, 5},
        {3, forms::kShiftMask | forms::kCtrlMask, 2},
        {2, forms::kCtrlMask, 3},
        {1, forms::kAltMask | forms::kShiftMask, 2},
        {6, 0, 6},
        {6, forms::kShiftMask, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " shift " << c.shift);
        SelectTab(c.from);
        // The key is pressed from a control outside the tab strip, so the form itself has to act
        // on it.
        form->cmdOK->SetFocus();
        forms::drive::PressKey(forms::vbKeyTab, c.shift);
        EXPECT_EQ(form->tbtab->SelectedItem().Index(), c.to);
        // Checks the tab's first frame as well as the strip's selection, since the strip could
        // move on without its frames following.
        EXPECT_EQ(Find(frmMainAct::TabFrames()[c.to - 1].front()).Visible(), true);
    }
    // The key goes on as well: the focus has left the OK button.
    SelectTab(1);
    form->cmdOK->SetFocus();
    forms::drive::PressKey(forms::vbKeyTab);
    EXPECT_NE(form->ActiveControl(), &*form->cmdOK);
}

TEST_F(TabsAndLayout, AStoredLargeDialogIsLargeOnceTheSettingsAreLoaded) {
    // This fixture is the plain options fixture, so the settings and the data folder are set up
    // here. The folder comes first because the file's path is built from it.
    RegisterSettings();
    modMain::SetDataFolder(program);
    ASSERT_EQ(win::files::WriteAll(program.state.modMain.gstrDataFolder + u"\\settings.ini",
                                   "[DefaultSettings]\r\nDialogSmall=False\r\n"),
              ERROR_SUCCESS);
    const int smallWidth = form->Width();
    // The stored False must reach the chkSmaller box and also resize the dialog, so both are
    // checked afterwards.
    form->LoadSettings();
    EXPECT_EQ(form->chkSmaller->Value(), forms::CheckBox::kUnchecked);
    EXPECT_NEAR(form->Width(), smallWidth * 1.5, 15);
    form->cmdOK_Click();
    // Loads again what OK stored. The width must stay at 1.5 times the small one: a return to
    // small would mean that OK lost the setting, and growth from the current size would give 2.25
    // times.
    form->LoadSettings();
    EXPECT_NEAR(form->Width(), smallWidth * 1.5, 15) << "OK kept it";
}

// The one-tab view that the "more options" switch gives, drawn for a look: the six-tab strip
// and every frame but the first tab's hidden, the one-tab strip shown under "Speech".
TEST_F(TabsAndLayout, TheSimpleViewForALook) {
    form->tbtab->Visible(false);
    form->tbTabSpeech->Visible(true);
    for (const auto name : {u"txtCustom", u"txtAppearance", u"txtProg", u"txtMask", u"txtAbout"})
        Find(name).Visible(false);
    // Selecting the first tab hides the other tabs' frames; the six-tab strip can still be
    // switched while it is invisible.
    SelectTab(1);
    EXPECT_TRUE(forms::SaveAsPng(*form, Picture("options-simple.png")));
}

}  // namespace
}  // namespace vl::app::testing
