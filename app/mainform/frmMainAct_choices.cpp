// The options dialog's choices that act before OK: the voice list switches the speech manager to
// the chosen voice, the reader-window list sets the single-word mode that OK writes, and the font
// button chooses the text reader window's font.
#include <cmath>

#include "app/mainform/frmMainAct.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "platform/vb/error.h"

namespace vl::app {
namespace {

constexpr int kSmallestFontSize = 8;  // for a dialog that answers no size
constexpr int kLargestFontSize = 72;

}  // namespace

void frmMainAct::WireChoices() {
    Add<forms::CommonDialog>(u"CommonDialog1", {});
    cmbVoices->Click = [this] { cmbVoices_Click(); };
    cmbReaderWin->Click = [this] {
        Contained(program(), u"cmbReaderWin_Click", [&] { cmbReaderWin_Click(); });
    };
    auto& font = static_cast<forms::CommandButton&>(*FindControl(u"cmdTRFont"));
    font.Click = [this] { Contained(program(), u"cmdTRFont_Click", [&] { cmdTRFont_Click(); }); };
}

void frmMainAct::cmbReaderWin_Click() {
    auto& m = program().state.modMain;
    switch (cmbReaderWin->ListIndex()) {
        case 0:
            m.gblnTRSingle = false;
            break;
        case 1:
            m.gblnTRSingle = true;
            break;
        default:
            break;
    }
}

void frmMainAct::cmdTRFont_Click() {
    // The reader window closes; OK opens it again with the new font.
    program().state.frmMainAct.TRW.reset();
    vb::OnErrorGoTo(
        [&] {
            forms::CommonDialog& dialog = *CommonDialog1;
            dialog.FontName(m_FontName);
            dialog.FontBold(m_FontBold);
            dialog.FontItalic(m_FontItalic);
            dialog.FontSize(m_FontSize);
            dialog.Flags(forms::cdlCFScreenFonts);
            dialog.ShowFont();
            m_FontName = dialog.FontName();
            m_FontItalic = dialog.FontItalic();
            m_FontBold = dialog.FontBold();
            const double size = dialog.FontSize();
            if (size == 0)
                m_FontSize = kSmallestFontSize;
            else if (size > kLargestFontSize)
                m_FontSize = kLargestFontSize;
            else
                m_FontSize = static_cast<std::int16_t>(std::nearbyint(size));  // halves to even
            // The dialog offers neither; they come back as the control holds them.
            m_FontUnderline = dialog.FontUnderline();
            m_FontStrikethru = dialog.FontStrikethru();
        },
        [](const vb::ErrorInfo&) {});
}

}  // namespace vl::app
