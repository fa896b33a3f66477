// The options dialog's handlers on its designed controls: the layout switch, the alternative
// keypress box, the caption and link boxes, and the mouse moves that take a link's look off.
#include "app/mainform/frmMainAct.h"
#include "app/options/OptionsLinks.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "platform/forms/caption_box.h"
#include "platform/vb/strings.h"

namespace vl::app {
namespace {

// A link's colour once the pointer or the focus has left it.
constexpr OLE_COLOR kLinkLeftColour = 16711680;  // blue

void Underline(forms::TextBox& box, bool on) {
    forms::Font font = box.GetFont();
    font.Underline = on;
    box.SetFont(font);
}

}  // namespace

void frmMainAct::WireOptionsDialog() {
    chkSmaller->Click = [this] {
        Contained(program(), u"chkSmaller_Click", [&] { chkSmaller_Click(); });
    };
    txtHotKeyAssign.Wire([this](forms::TextBox& box, int index) {
        box.GotFocus = [this, index] {
            Contained(program(), u"txtHotKeyAssign_GotFocus",
                      [&] { txtHotKeyAssign_GotFocus(index); });
        };
        box.KeyPress = [this, index](int& keyAscii) { txtHotKeyAssign_KeyPress(index, keyAscii); };
        box.KeyDown = [this, index](int& keyCode, int shift) {
            Contained(program(), u"txtHotKeyAssign_KeyDown",
                      [&] { txtHotKeyAssign_KeyDown(index, keyCode, shift); });
        };
    });
    fraAbout->MouseMove = [this](int, int, double, double) { fraAbout_MouseMove(); };
    tbtab->MouseMove = [this](int, int, double, double) { tbtab_MouseMove(); };
    chkAdvanced->MouseMove = [this](int, int, double, double) { chkAdvanced_MouseMove(); };
    WireCaptionBoxes();
    WireSwitches();
    WireChoices();
    WirePreviews();
}

void frmMainAct::WireCaptionBoxes() {
    // The tab captions select their tab and hand the focus to the tab strip; "Speech" stands
    // over the one-tab strip as well, where it selects nothing.
    for (std::size_t i = 0; i < kTabCaptionBoxes.size(); ++i) {
        const int tab = static_cast<int>(i) + 1;
        auto& box = static_cast<forms::TextBox&>(*FindControl(kTabCaptionBoxes[i]));
        forms::MakeCaptionBox(box, {.passFocusTo = [this] { return &*tbtab; },
                                    .activate =
                                        [this, tab] {
                                            Contained(program(), u"tab caption Click", [&] {
                                                if (!tbtab->Visible()) return;
                                                tbtab->SelectedItem(tbtab->Tabs(tab));
                                                if (tbtab->CanTakeFocus()) tbtab->SetFocus();
                                            });
                                        }});
    }
    // Captions of single controls hand the focus to the control they caption.
    struct Captioned {
        std::u16string_view box, target;
    };
    for (const Captioned& c :
         {Captioned{u"txtCurrent", u"cmbVoices"}, Captioned{u"lblClear", u"sdrOpacity"},
          Captioned{u"lblOpaque", u"sdrOpacity"}, Captioned{u"lblThin", u"sdrUnderline"},
          Captioned{u"lblThick", u"sdrUnderline"}}) {
        const std::u16string target(c.target);
        forms::MakeCaptionBox(static_cast<forms::TextBox&>(*FindControl(c.box)),
                              {.passFocusTo = [this, target] { return FindControl(target); }});
    }
    // Fixed texts.
    for (const std::u16string_view name : {u"txtTitle", u"txtVersion", u"txtLastUpdate"})
        forms::MakeCaptionBox(static_cast<forms::TextBox&>(*FindControl(name)),
                              {.arrowProgramWide = false});
    // The links.
    struct Link {
        forms::TextBox& box;
        OptionsLink link;
    };
    for (const Link& l :
         {Link{*txtOnlineHelp, OptionsLink::OnlineHelp}, Link{*txtVisitVL, OptionsLink::WebSite},
          Link{*txtVisitCredits, OptionsLink::Credits}}) {
        const OptionsLink link = l.link;
        forms::MakeCaptionBox(
            l.box, {.activate =
                        [this, link] {
                            Contained(program(), u"link Click", [&] {
                                OpenWebAddress(hWnd(),
                                               OptionsLinkAddress(program().state.modMain, link));
                            });
                        },
                    .link = true,
                    .linkLeftColour = kLinkLeftColour});
    }
    // The link text the reader speaks before a link: all of it selected on arrival, and never
    // left empty.
    txtHyper->GotFocus = [this] {
        if (!txtHyper->Enabled()) return;
        txtHyper->SelStart(0);
        txtHyper->SelLength(static_cast<int>(txtHyper->Text().size()));
    };
    txtHyper->LostFocus = [this] {
        if (vb::Trim(txtHyper->Text()).empty()) txtHyper->Text(u"link");
    };
}

// The pointer left the links for the dialog's face, the About frame, the tab strip or the
// more-options box: their underline goes, and two of them turn blue.
void frmMainAct::Form_MouseMove(int, int, double, double) {
    Underline(*txtVisitCredits, false);
    Underline(*txtVisitVL, false);
    txtVisitVL->ForeColor(kLinkLeftColour);
    Underline(*txtOnlineHelp, false);
    txtOnlineHelp->ForeColor(kLinkLeftColour);
    forms::HideCaretAndSelection(*txtVisitVL);
    forms::HideCaretAndSelection(*txtOnlineHelp);
}

void frmMainAct::fraAbout_MouseMove() {
    txtVisitVL->ForeColor(kLinkLeftColour);
    Underline(*txtVisitVL, false);
    Underline(*txtVisitCredits, false);
}

void frmMainAct::tbtab_MouseMove() {
    Underline(*txtOnlineHelp, false);
    txtOnlineHelp->ForeColor(kLinkLeftColour);
}

void frmMainAct::chkAdvanced_MouseMove() {
    tbtab_MouseMove();
}

}  // namespace vl::app
