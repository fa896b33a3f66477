// The options dialog's two sizes: the design recorded once, every control scaled from it for the
// large dialog and put back for the small one, and the caption boxes laid over the tabs.
#include <cmath>

#include "app/mainform/frmMainAct.h"
#include "app/options/DialogLayout.h"
#include "platform/forms/text_box.h"
#include "platform/forms/text_metrics.h"
#include "platform/forms/twips.h"
#include "platform/vb/trap.h"

namespace vl::app {
namespace {

namespace layout = dialog_layout;

// Controls the layout leaves alone: those without a place (timers, image lists, the common
// dialog) and those never shown.
bool Skipped(const forms::Control& control) {
    if (!(control.info().traits & forms::kHasGeometry)) return true;
    for (const std::u16string_view never : {u"chkSpeech", u"imgBack", u"HotKey"})
        if (text::EqualsNoCase(control.Name(), never)) return true;
    return false;
}

int Twips(double value) {
    return static_cast<int>(std::lround(value));
}

}  // namespace

void frmMainAct::SaveControlPositions() {
    const auto controls = Controls();
    m_ControlPositions.assign(controls.size(), {});
    vb::ResumeNext next;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        forms::Control& control = *controls[i];
        if (Skipped(control)) continue;
        ControlPosition& place = m_ControlPositions[i];
        next([&] {
            place.Left = static_cast<float>(control.Left());
            place.Top = static_cast<float>(control.Top());
            place.Width = static_cast<float>(control.Width());
            place.Height = static_cast<float>(control.Height());
        });
        if (control.info().traits & forms::kHasFont)
            place.FontSize = static_cast<float>(control.GetFont().Size);
    }
    m_DesignScaleWidth = static_cast<float>(ScaleWidth());
    m_DesignScaleHeight = static_cast<float>(ScaleHeight());
}

namespace {

// Puts every recorded control at its recorded place times the factors (1 puts it back);
// combo boxes keep the height their font gives them.
void PlaceControls(const std::vector<forms::Control*>& controls,
                   const std::vector<frmMainAct::ControlPosition>& places, double fx, double fy) {
    vb::ResumeNext next;
    for (std::size_t i = 0; i < controls.size() && i < places.size(); ++i) {
        forms::Control& control = *controls[i];
        if (Skipped(control)) continue;
        const auto& place = places[i];
        next([&] {
            const int height = control.kind() == forms::ControlKind::ComboBox
                                   ? control.Height()
                                   : Twips(fy * place.Height);
            control.Move(Twips(fx * place.Left), Twips(fy * place.Top), Twips(fx * place.Width),
                         height);
        });
        if (control.info().traits & forms::kHasFont) {
            forms::Font font = control.GetFont();
            font.Size = fy * place.FontSize;
            next([&] { control.SetFont(font); });
        }
    }
}

// The small dialog's outer size: the design's client area and this window's frame.
int SmallWidth(frmMainAct& form) {
    return frmMainAct::kDesignedWidth + form.Width() - form.ScaleWidth();
}
int SmallHeight(frmMainAct& form) {
    return frmMainAct::kDesignedHeight + form.Height() - form.ScaleHeight();
}

// Both layouts keep the dialog at least at the small size.
void KeepSmallestSize(frmMainAct& form) {
    if (form.Height() < SmallHeight(form)) form.Height(SmallHeight(form));
    if (form.Width() < SmallWidth(form)) form.Width(SmallWidth(form));
}

}  // namespace

void frmMainAct::ResizeControls() {
    KeepSmallestSize(*this);
    if (WindowState() == 1 || m_DesignScaleWidth <= 0 || m_DesignScaleHeight <= 0) return;
    PlaceControls(Controls(), m_ControlPositions, ScaleWidth() / m_DesignScaleWidth,
                  ScaleHeight() / m_DesignScaleHeight);
}

void frmMainAct::ReturnControls() {
    KeepSmallestSize(*this);
    PlaceControls(Controls(), m_ControlPositions, 1, 1);
}

// Each caption box onto its tab, its text where the tab strip draws the tab's own caption, and
// as wide as its whole text needs in the face it is drawn with. The design's widths were made
// for a narrower face: they cut the texts in the small dialog and, scaled, reach over the tabs'
// edges in the large one. The tab, sized by its caption in the same face, is a little wider than
// the box, which stays inside the tab's edges and covers the tab's own caption. Every layout ends
// here, so that the boxes lie over their tabs in both sizes of the dialog.
void frmMainAct::PlaceTabCaptions() {
    vb::ResumeNext next;
    for (std::size_t i = 0; i < kTabCaptionBoxes.size(); ++i)
        next([&] {
            auto& box = dynamic_cast<forms::TextBox&>(*FindControl(kTabCaptionBoxes[i]));
            const int needed = forms::PixelsToTwipsX(
                forms::MeasureText(box.GetFont(), box.Text()).cx + layout::kCaptionMargins);
            box.Move(tbtab->Tabs(static_cast<int>(i) + 1).Left() + layout::kCaptionOffset[i],
                     box.Top(), needed, box.Height());
        });
}

void frmMainAct::chkSmaller_Click() {
    if (chkSmaller->Value() == forms::CheckBox::kChecked) {
        tbtab_Click();
        ReturnControls();
        Height(SmallHeight(*this));
        Width(SmallWidth(*this));
        ResizeControls();
    } else {
        Height(Twips(Height() * layout::kLargeFactor));
        Width(Twips(Width() * layout::kLargeFactor));
        ResizeControls();
        // The scaled caption boxes come a tenth nearer the top, level with the tabs' captions.
        for (const std::u16string_view name : kTabCaptionBoxes) {
            forms::Control& box = *FindControl(name);
            box.Top(Twips(box.Top() / 20.0 * 18));
        }
    }
    PlaceTabCaptions();
    Refresh();
    tbtab_Click();
}

}  // namespace vl::app
