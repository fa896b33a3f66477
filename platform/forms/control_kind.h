// The kinds of control a form holds, in one table: the language's type name, the window class of
// the control's window (none for the windowless kinds, which the form draws itself), and which of
// the shared members a kind has. The reading controller tells the program's own windows by these
// class names, so they are fixed here and nowhere else.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vl::forms {

enum class ControlKind : std::uint8_t {
    TextBox,
    Label,
    Frame,
    CheckBox,
    OptionButton,
    CommandButton,
    ComboBox,
    ListBox,
    PictureBox,
    Image,
    ImageList,
    Slider,
    TabStrip,
    ProgressBar,
    Timer,
    Menu,
    UserControl,
    HostedControl,
    CommonDialog,
    Shape,
    WebBrowser,
    Winsock,
};

// Which shared members a kind answers by name (Control::Get/Let); a member outside its set
// raises error 438.
enum KindTraits : std::uint32_t {
    kHasGeometry = 1u << 0,  // Left, Top, Width, Height, Move
    kHasVisible = 1u << 1,
    kHasEnabled = 1u << 2,
    kHasFont = 1u << 3,      // Font, FontName, FontSize, FontBold, FontItalic
    kHasColours = 1u << 4,   // ForeColor, BackColor
    kHasTabIndex = 1u << 5,  // TabIndex
    kTakesFocus = 1u << 6,   // TabStop, SetFocus, GotFocus/LostFocus, keys
    kHasToolTip = 1u << 7,   // ToolTipText
    kIsContainer = 1u << 8,  // other controls may sit inside it
    kHasWindow = 1u << 9,    // hWnd
    kNoMouse = 1u << 10,     // the pointer passes through it (a windowless shape)
};

struct KindInfo {
    ControlKind kind;
    std::u16string_view typeName;     // as the language's TypeName answers
    std::u16string_view windowClass;  // empty for windowless kinds
    std::uint32_t traits;
};

const KindInfo& InfoOf(ControlKind kind);
std::span<const KindInfo> AllKinds();

// The window class of every form, of a combo box's drop-down list, and of a tooltip (tool_tip.h).
inline constexpr std::u16string_view kFormClass = u"VlForm";
inline constexpr std::u16string_view kComboListClass = u"ComboLBox";
inline constexpr std::u16string_view kToolTipClass = u"VlToolTip";

// Whether a window class is one of the toolkit's own: a form, a control's window, a combo box's
// drop-down list or a tooltip (letter case ignored, as window classes compare).
bool IsToolkitWindowClass(std::u16string_view className);

}  // namespace vl::forms
