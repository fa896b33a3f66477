/*
 * Builds the floating window, fits it to the shared settings and text of Module(), and hands its
 * place and size back for storing. Design creates the text box and the grip, and Form_Load then
 * gives them the font, colours, position and words, so it relies on both controls being there.
 * Form_Resize keeps the grip in the corner and the box in step with the window, and stores the
 * geometry, as Form_Unload does once more. Most steps run under vb::ResumeNext, so one that fails
 * does not keep the later ones from running.
 */
#include "aids/ReaderWin/frmReaderWin.h"

#include <algorithm>

#include "aids/ReaderWin/MakeDataFolder.h"
#include "aids/ReaderWin/modReader.h"
#include "platform/base/colour.h"
#include "platform/forms/screen_object.h"
#include "platform/forms/text_metrics.h"
#include "platform/forms/twips.h"
#include "platform/gdi/window_paint.h"
#include "platform/vb/trap.h"
#include "platform/win/window.h"

namespace vl::readerwin {

namespace {
constexpr int kArrow = 1;
constexpr int kSizeNorthWestSouthEast = 8;
constexpr int kDarkShadow = 21;  // the system's 3-D dark shadow colour
constexpr int kGripInset = 40;   // twips between the grip and the inner corner
// The minimum sizes match the box as Design makes it: 1560 - 620 = 940 twips high and 6700 - 360 =
// 6340 wide. Change one of these and the others must follow.
constexpr int kMinimumHeight = 1560;
constexpr int kMinimumWidth = 6700;
constexpr int kBoxHeightLess = 620;
constexpr int kBoxWidthLess = 360;
constexpr int kBoxLineExtra = 200;
constexpr std::uint8_t kTranslucentAlpha = 250;
}  // namespace

void frmReaderWin::Design() {
    Caption(kReaderTitle);
    BorderStyle(forms::kBorderSizableToolWindow);  // a caption bar, sizable, no minimise button
    ShowInTaskbar(false);
    auto& box = Add<forms::TextBox>(u"txtTR2", {0, 0, 6340, 940});
    box.MultiLine(true);
    box.Locked(true);
    box.HideSelection(false);
    auto& grip = Add<forms::Label>(u"Label1", {0, 0, 255, 255});
    grip.Caption(u"o");
    grip.SetFont({.Name = u"Marlett", .Size = 12});
    grip.ForeColor(colour::SystemColour(kDarkShadow));
    grip.BackStyle(0);
    grip.MousePointer(kSizeNorthWestSouthEast);
    // Sizing from the grip needs the window manager's own sizing loop, which the model desktop
    // does not have; the pointer still shows what the grip is for.

    const auto plainArrow = [this] {
        forms::Screen().MousePointer(kArrow);
        txtTR2->SelStart(0);
    };
    box.Click = plainArrow;
    box.DblClick = plainArrow;
    box.KeyDown = [this](int&, int) { txtTR2->SelStart(0); };
    box.KeyPress = [this](int&) { txtTR2->SelStart(0); };
    box.MouseMove = [this](int, int, double, double) {
        MakeTranslucent();
        forms::Screen().MousePointer(kArrow);
    };
}

void frmReaderWin::Form_Load() {
    const ReaderSettings& s = Module().settings;
    vb::ResumeNext next;
    next([&] {
        forms::Label& grip = *Label1;
        const win::SIZE size = forms::MeasureText(grip.GetFont(), grip.Caption());
        // The grip takes the measured size of its letter, because Form_Resize places it by its own
        // width and height.
        grip.Width(forms::PixelsToTwipsX(size.cx));
        grip.Height(forms::PixelsToTwipsY(size.cy));
    });
    next([&] {
        forms::TextBox& box = *txtTR2;
        box.SetFont(s.font);
        box.ForeColor(s.textColour);
        box.BackColor(s.backgroundColour);
        // The form needs the font too, since TextHeight measures in the form's font and not in the
        // box's. The box only ever grows here: at 940 twips it stays as it is until "Gy" is more
        // than 740 high.
        SetFont(s.font);
        box.Height(std::max(box.Height(), TextHeight(u"Gy") + kBoxLineExtra));
    });
    next([&] { Move(s.left, s.top, s.width, s.height); });
    next([&] { Topmost(true); });
    next([&] { txtTR2->Text(Module().text.FullText()); });
}

void frmReaderWin::Form_Resize() {
    vb::ResumeNext next;
    next([&] {
        Label1->Move(ScaleWidth() - Label1->Width() - kGripInset,
                     ScaleHeight() - Label1->Height() - kGripInset, Label1->Width(),
                     Label1->Height());
    });
    next([&] {
        // The minimums come before the box is sized, so that the box is computed from the
        // corrected height and width.
        if (Height() < kMinimumHeight) Height(kMinimumHeight);
    });
    next([&] {
        if (Width() < kMinimumWidth) Width(kMinimumWidth);
    });
    next([&] {
        // This return leaves only the one step; the geometry is still stored for a hidden window.
        if (!Visible()) return;
        txtTR2->Height(Height() - kBoxHeightLess);
        txtTR2->Width(Width() - kBoxWidthLess);
    });
    next([&] { StoreGeometry(); });
}

void frmReaderWin::Form_Unload(int&) {
    vb::ResumeNext next;
    next([&] { StoreGeometry(); });
}

void frmReaderWin::Form_MouseMove(int, int, double, double) {
    MakeTranslucent();
}

void frmReaderWin::StoreGeometry() {
    // The qualifier picks the namespace's function; without it the name would find this method and
    // its empty parameter list. The order is top, left, height, width, unlike that of Move.
    readerwin::StoreGeometry(MakeDataFolder(), Top(), Left(), Height(), Width());
}

void frmReaderWin::MakeTranslucent() {
    const win::HWND hwnd = hWnd();
    // The layered style must be set before the alpha can be applied. It is added to the styles
    // already there, so repeated calls change nothing more.
    win::SetWindowExStyle(hwnd, win::GetWindowExStyle(hwnd) | win::WS_EX_LAYERED);
    gdi::SetLayeredWindowAttributes(hwnd, RGB(0, 0, 0), kTranslucentAlpha, gdi::LWA_ALPHA);
}

void frmReaderWin::HighlightWord(long n) {
    if (n == -1) {
        txtTR2->Text(u"");  // ClearWindow
        return;
    }
    vb::ResumeNext next;
    next([&] { txtTR2->Visible(true); });
    next([&] {
        // A number without a word, -2 included, raises here and the step is skipped, which leaves
        // the previous selection standing.
        const auto span = Module().text.Span(n);
        if (!span) vb::Raise(vb::kSubscriptOutOfRange);
        txtTR2->SelStart(span->start);
        txtTR2->SelLength(span->length);
    });
}

}  // namespace vl::readerwin
