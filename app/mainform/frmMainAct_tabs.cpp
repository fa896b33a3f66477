// The options dialog's tabs: the switch that shows the frames of the selected tab where the
// small or the large dialog puts them, and the Tab key cycling through the tabs.
#include <cmath>

#include "app/mainform/frmMainAct.h"
#include "app/options/DialogLayout.h"
#include "app/shell/ErrorHandling.h"
#include "platform/forms/keys.h"

namespace vl::app {
namespace {

namespace layout = dialog_layout;

constexpr int kAboutTab = 6;
constexpr int kLastCycledTab = 5;  // Tab cycles through the first five: About is left out

}  // namespace

void frmMainAct::tbtab_Click() {
    vb::OnErrorGoTo(
        [&] {
            const int selected = tbtab->SelectedItem().Index();
            if (selected < 1 || selected > static_cast<int>(TabFrames().size())) return;
            for (std::size_t tab = 0; tab < TabFrames().size(); ++tab) {
                const bool shown = static_cast<int>(tab) + 1 == selected;
                for (const std::u16string_view name : TabFrames()[tab]) {
                    forms::Control* frame = FindControl(name);
                    frame->Visible(shown);
                    frame->Enabled(shown);
                }
            }
            const bool small = chkSmaller->Value() == forms::CheckBox::kChecked;
            const int shift = small ? 0 : layout::kLargeShift;
            const auto frame = [this](std::u16string_view name) { return FindControl(name); };
            switch (selected) {
                case 2: {
                    forms::Control& read = *frame(u"fraRead");
                    read.Top(small ? layout::kFrameTop : layout::kLargeTop);
                    frame(u"fraInteraction")
                        ->Top(small ? layout::kInteractionTop
                                    : read.Top() + layout::kInteractionBelowRead);
                    break;
                }
                case 3:
                case 4:
                    for (const std::u16string_view name : TabFrames()[selected - 1])
                        frame(name)->Left(layout::kFrameLeft + shift);
                    break;
                case 5:
                    frame(u"fraMask")
                        ->Move(layout::kFrameLeft + shift, layout::kFrameTop + shift,
                               frame(u"fraMask")->Width(), frame(u"fraMask")->Height());
                    break;
                case kAboutTab: {
                    fraAbout->Left(small ? layout::kFrameLeft : layout::kFrameLeft + shift);
                    fraAbout->Top(small ? layout::kFrameTop : layout::kLargeTop);
                    // From the credits link's recorded place, so that showing the tab again
                    // leaves it where it is.
                    int top = layout::kCreditsTop;
                    if (!small) {
                        const auto controls = Controls();
                        for (std::size_t i = 0; i < controls.size(); ++i)
                            if (controls[i] == &*txtVisitCredits && i < m_ControlPositions.size() &&
                                m_DesignScaleHeight > 0)
                                top = static_cast<int>(
                                          std::lround(m_ControlPositions[i].Top * ScaleHeight() /
                                                      m_DesignScaleHeight)) +
                                      layout::kCreditsLargeDrop;
                    }
                    txtVisitCredits->Top(top);
                    break;
                }
                default:
                    break;
            }
        },
        [&](const vb::ErrorInfo& e) { ShowMessage(program(), e.description); });
}

void frmMainAct::Form_KeyDown(int& keyCode, int shift) {
    if (keyCode != forms::vbKeyTab) return;
    Contained(program(), u"Form_KeyDown", [&] {
        const int current = tbtab->SelectedItem().Index();
        if (current == kAboutTab) return;
        const bool backward =
            shift == forms::kShiftMask || shift == (forms::kShiftMask | forms::kCtrlMask);
        int next = backward ? current - 1 : current + 1;
        if (next < 1) next = kLastCycledTab;
        if (next > kLastCycledTab) next = 1;
        // Selecting the tab switches the frames as a click on it does; the key goes on too, so
        // the focus also moves to the next control.
        tbtab->SelectedItem(tbtab->Tabs(next));
    });
}

}  // namespace vl::app
