/*
 * Builds the button bar's window and turns clicks, pointer moves and drags into events for the
 * connected listeners or calls on the mask object. Design makes the controls from a ToolbarLayout,
 * then Form_Load sets the Hover button and cuts the window to its skin. The state of the Hover
 * button decides which other buttons may be enabled, so the methods that enable buttons here start
 * from it. Calls to the mask pass through Mask(), which needs CreateMask to have run first.
 */
#include "aids/Toolbar/Toolbar.h"

#include <algorithm>

#include "aids/Toolbar/Skinner.h"
#include "aids/Toolbar/modMain.h"
#include "platform/com/creation.h"
#include "platform/desktop/screen.h"
#include "platform/forms/picture.h"
#include "platform/forms/twips.h"
#include "platform/vb/com_call.h"
#include "platform/vb/error.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"

namespace vl::toolbar {
namespace {

using vb::Check;

constexpr int kArrowPointer = 1;
// The labels stand far below the window's designed height of 1536 twips, so they are out of sight
// while their access keys still work.
constexpr int kLabelTop = 6720, kLabelWidth = 600, kLabelHeight = 480;

struct ButtonDesign {
    std::u16string_view label, accessKey, name, toolTip;
    std::u16string_view picture;  // the pictures' name: Toolbar<name>.gif, ...Off.gif, ...Down.gif
};
// Indexed by ButtonId, so the rows must keep the order of that enum. The last row has no picture
// name because the hide button shows a caption instead.
constexpr ButtonDesign kButtons[kButtonCount] = {
    {u"lblHover", u"&Hover", u"btnHover", u"Turn Hover Highlighting On or Off (Alt+H)", u"Hover"},
    {u"lblPlay", u"&Play", u"btnPlay", u"Play/Stop Selection (Alt+P)", u"Play"},
    {u"lblTrans", u"&T", u"btnTranslate", u"Translate selected word (Alt+T)", u"Translate"},
    {u"lblDictionary", u"&D", u"btnDictionary",
     u"Search for Dictionary Definition for selected word (Alt+D)", u"Dictionary"},
    {u"lblMask", u"&m", u"chkMask", u"Turn the Screen Mask On or Off (Alt+M)", u"Mask"},
    {u"lblMp3", u"&3", u"btnMP3", u"Create MP3 (Alt+3) ", u"MP3"},
    {u"lblOptions", u"&o", u"btnOptions", u"Show Vocaline Options (Alt+O)", u"Options"},
    {u"lblMinimise", u"&I", u"btnHide", u"", u""}};

forms::Picture ProgramPicture(std::u16string_view name, std::u16string_view suffix) {
    return forms::LoadPicture(
        ProgramFile(u"Toolbar" + std::u16string(name) + std::u16string(suffix) + u".gif"));
}

}  // namespace

std::u16string ProgramFile(std::u16string_view name) {
    return win::JoinPath(win::Machine::ProgramFolder(), name);
}

// The two show flags are read here, once for the build: changing them afterwards does not move,
// add or remove a button.
void Toolbar::Design() {
    const ToolbarLayout layout = LayoutFor(showDict_, showTrans_, desktop::PixelsPerInch());
    Caption(kToolbarTitle);
    BorderStyle(forms::kBorderNone);
    ControlBox(false);
    ShowInTaskbar(false);
    Move(0, 0, layout.width, layout.height);
    AddButtons(layout);
    // The skin last: the controls made first lie on top, so the buttons lie over it.
    auto& skin = Add<forms::PictureBox>(u"Picture1", {0, 0, 7176, 1248});
    skin.BorderStyle(0);
    skin.AutoSize(true);
    skin.TabStop(false);
    skin.SetPicture(forms::LoadPicture(ProgramFile(layout.skin)));
    skin.MouseDown = [this](int button, int, double x, double y) {
        if (button == forms::kLeftButton) Drag(x, y);
    };
}

// Makes all eight buttons whatever the layout says, then wires their handlers. The handlers
// capture this and reach the controls through the form's members, so they rely on the names in
// kButtons matching those the members look up.
void Toolbar::AddButtons(const ToolbarLayout& layout) {
    for (int id = 0; id < kButtonCount; ++id) {
        const ButtonDesign& d = kButtons[id];
        // The label has to be added just before its button: an access key on a label goes to the
        // next control in tab order that can take the focus.
        auto& label = Add<forms::Label>(std::u16string(d.label),
                                        {id * kLabelWidth, kLabelTop, kLabelWidth, kLabelHeight});
        label.Caption(d.accessKey);
        const forms::Placement place = layout.buttons[id];
        forms::ButtonControl* button = nullptr;
        if (id == kHover || id == kMask) {
            auto& box = Add<forms::CheckBox>(std::u16string(d.name), place);
            box.MousePointer(kArrowPointer);
            box.DownPicture(ProgramPicture(d.picture, u"Down"));
            button = &box;
        } else {
            button = &Add<forms::CommandButton>(std::u16string(d.name), place);
        }
        if (id == kHide) {
            button->Caption(u"_");
        } else {
            // Style 1 is the graphical style, without which a button does not show its pictures.
            button->Style(1);
            button->SetPicture(ProgramPicture(d.picture, u""));
            button->DisabledPicture(ProgramPicture(d.picture, u"Off"));
            button->ToolTipText(d.toolTip);
        }
        // A left-out button still exists, so Button(id) and the hover rule can treat all places
        // alike. Code that later enables it does not bring it back, as it stays invisible.
        if (!layout.present[id]) {
            button->Enabled(false);
            button->Visible(false);
        }
        // The tooltip is read at the time of the move, so texts replaced after the build are the
        // ones reported.
        button->MouseMove = [this, button](int, int, double, double) {
            ScreenReadText(button->ToolTipText());
        };
    }
    btnHover->Click = [this] { HoverClick(); };
    btnPlay->Click = [this] {
        RaiseEvent([](ToolbarEvents& l) { l.Play(); });
        WaitAfterClick();
    };
    btnTranslate->Click = [this] { RaiseEvent([](ToolbarEvents& l) { l.Translate(); }); };
    btnDictionary->Click = [this] { RaiseEvent([](ToolbarEvents& l) { l.DictionaryLookup(); }); };
    // The mask is told directly and no listener hears of this click. The box has already changed
    // when Click runs, so Value is the new state.
    chkMask->Click = [this] {
        VARIANT_BOOL on = ToVariantBool(chkMask->Value() == forms::CheckBox::kChecked);
        Check(Mask().MaskClick(&on));
    };
    btnMP3->Click = [this] {
        RaiseEvent([](ToolbarEvents& l) { l.Mp3(); });
        WaitAfterClick();
    };
    btnOptions->Click = [this] { RaiseEvent([](ToolbarEvents& l) { l.ShowSettings(); }); };
    // The window goes first, so listeners handling the event find it already hidden.
    btnHide->Click = [this] {
        Hide();
        RaiseEvent([](ToolbarEvents& l) { l.Hide(); });
    };
}

void Toolbar::Form_Load() {
    // With HoverChecked set this changes the box from its unchecked start, so HoverClick runs
    // during loading and disables the four buttons that Hover governs.
    SetHoverButtonState(HoverChecked);
    Topmost(true);  // without moving, sizing or showing it
    // The region is measured from the drawing's own corner, so the picture must sit at 0,0 for the
    // outline to match what is seen.
    Picture1->Move(0, 0, Picture1->Width(), Picture1->Height());
    SkinForm(*Picture1, *this);
}

forms::ButtonControl& Toolbar::Button(ButtonId id) {
    switch (id) {
        case kHover:
            return *btnHover;
        case kPlay:
            return *btnPlay;
        case kTranslate:
            return *btnTranslate;
        case kDictionary:
            return *btnDictionary;
        case kMask:
            return *chkMask;
        case kMp3:
            return *btnMP3;
        case kOptions:
            return *btnOptions;
        case kHide:
        case kButtonCount:
            break;
    }
    return *btnHide;
}

// Works on a copy of the list, as a handler that connects or disconnects would otherwise upset the
// loop. If A's handler disconnects B, B is still in the copy but fails IsConnected and is skipped;
// its pointer is compared, not followed, so B may even have been destroyed. An object connected
// meanwhile waits for the next event.
template <class F>
void Toolbar::RaiseEvent(F&& fire) {
    // A handler may connect or disconnect objects: the ones connected now get the event.
    const std::vector<ToolbarEvents*> now = listeners_;
    for (ToolbarEvents* l : now)
        if (IsConnected(*l)) fire(*l);
}

// The buttons are switched before the event goes out. All listeners share one state variable, so a
// change made by one is seen by the next, but it is not written back to the button.
void Toolbar::HoverClick() {
    bool state = btnHover->Value() == forms::CheckBox::kChecked;
    DisableHoverButtons(state);
    RaiseEvent([&state](ToolbarEvents& l) { l.HoverOn(state); });
}

void Toolbar::DisableHoverButtons(bool disable) {
    for (ButtonId id : {kTranslate, kDictionary, kMp3, kPlay})
        Button(id).Enabled(!disable);
}

void Toolbar::SetHoverButtonState(bool state) {
    btnHover->Value(state ? forms::CheckBox::kChecked : forms::CheckBox::kUnchecked);
}

// Does nothing on a hidden window, so a caller that is about to hide the bar must call this first.
void Toolbar::SetFocusNonImageButton() {
    if (!Visible()) return;
    const forms::Control* focus = ActiveControl();
    // The focus leaves before the loop below disables the picture buttons, so that none of them is
    // disabled while holding it.
    if (focus && focus != &*btnHide && btnHide->CanTakeFocus()) btnHide->SetFocus();
    for (ButtonId id : {kHover, kPlay, kTranslate, kDictionary, kMask, kMp3, kOptions})
        Button(id).Enabled(false);
    const bool hover = btnHover->Value() == forms::CheckBox::kChecked;
    // With Hover down, Hover and Mask come back here and Options below, while Play, Translate,
    // Dictionary and MP3 stay disabled. With Hover up all seven come back.
    for (ButtonId id : {kHover, kPlay, kTranslate, kDictionary, kMask, kMp3})
        if (!hover || id == kHover || id == kMask) Button(id).Enabled(true);
    btnOptions->Enabled(true);
}

// Pointer moves arrive in streams over one button, so a text equal to the last is dropped. The new
// text is stored before the event, so a nested call with the same text ends at once. Listeners get
// a copy they may change without touching lastTooltip_.
void Toolbar::ScreenReadText(const std::u16string& text) {
    if (text == lastTooltip_) return;
    lastTooltip_ = text;
    std::u16string handed = text;
    RaiseEvent([&handed](ToolbarEvents& l) { l.ScreenRead(handed); });
}

// After Play and MP3 the click's handling goes on for about a second: waiting messages run at
// its start and half-way, so a second click then is handled inside the first one's.
void Toolbar::WaitAfterClick() {
    forms::DoEvents();
    Pause(0.5);
    forms::DoEvents();
    Pause(0.5);
}

// A press on the skin drags the window as if the skin were its caption bar: the system's move
// loop holds the mouse until the button comes up, so the window follows however fast the pointer
// goes. lParam carries the press's screen point (x, y are twips on the skin), as the platform's
// own press on a caption does.
void Toolbar::Drag(double x, double y) {
    const win::POINT at = win::ClientToScreen(
        Picture1->hWnd(), {forms::TwipsToPixelsX(int(x)), forms::TwipsToPixelsY(int(y))});
    // The press gave the skin the mouse capture; it must be let go or the system's move loop would
    // not get the mouse.
    win::ReleaseCapture();
    win::SendMessage(hWnd(), win::WM_NCLBUTTONDOWN, win::HTCAPTION, win::MakeLParam(at.x, at.y));
}

// The mask.

void Toolbar::CreateMask() {
    // A second call keeps the mask there is, along with its settings.
    if (!mask_) Check(com::CoCreate(CLSID_clsShadeover, mask_));
}

// Raises an error instead of following a null pointer when the mask was not made or has been
// released.
_clsShadeover& Toolbar::Mask() {
    if (!mask_) vb::Raise(vb::kObjectVariableNotSet);
    return *mask_;
}

void Toolbar::SetShow(bool showIn) {
    Check(Mask().put_Showing(ToVariantBool(showIn)));
}
void Toolbar::HideMask() {
    Check(Mask().hideMask());
}
void Toolbar::ShowMask() {
    Check(Mask().ShowMask());
}
// The mask's interface takes its arguments by address. These are the method's own copies, so
// nothing written through them gets back to the caller.
void Toolbar::SetupMask(short opacity, LONG colour, short thickness, bool underlineMask) {
    VARIANT_BOOL mode = ToVariantBool(underlineMask);
    Check(Mask().SetMaskProperties(&opacity, &colour, &thickness, &mode));
}
void Toolbar::mskOpacityChange(short opacity) {
    Check(Mask().setOpacity(&opacity));
}
void Toolbar::mskColourChange(LONG colour) {
    Check(Mask().setColour(&colour));
}
void Toolbar::mskUnderlineThicknessChange(short thickness) {
    Check(Mask().setThickness(&thickness));
}
void Toolbar::mskUnderlineStatusChange(bool mask) {
    VARIANT_BOOL mode = ToVariantBool(mask);
    Check(Mask().mskUnderlineStatusChange(&mode));
}

// Connections.

void Toolbar::Connect(ToolbarEvents& listener) {
    // An object is listed once however often it connects, so it hears an event once. The list does
    // not own its objects: each must disconnect before it is destroyed.
    if (!IsConnected(listener)) listeners_.push_back(&listener);
}
void Toolbar::Disconnect(ToolbarEvents& listener) {
    std::erase(listeners_, &listener);
}
bool Toolbar::IsConnected(const ToolbarEvents& listener) const {
    return std::find(listeners_.begin(), listeners_.end(), &listener) != listeners_.end();
}

}  // namespace vl::toolbar
