/*
 * Holds one constant table with a row for each control kind, and answers questions from it. A
 * kind's numeric value is its row number, so lookup by kind is plain indexing, while the window
 * class test scans the rows. Nothing is changed at run time, so calls need no set-up or order.
 */
#include "platform/forms/control_kind.h"

#include <array>

#include "platform/base/text.h"

namespace vl::forms {

namespace {

// The traits common to ordinary windowed kinds. Rows adjust it by masking: Frame clears
// kTakesFocus and adds kIsContainer, so it keeps its tab index but takes no focus.
constexpr std::uint32_t kWindowed = kHasGeometry | kHasVisible | kHasEnabled | kHasFont |
                                    kHasColours | kHasTabIndex | kTakesFocus | kHasToolTip |
                                    kHasWindow;

// Rows must stay in the order of ControlKind's enumerators: Frame has value 2 and so must be the
// third row. The array's size is deduced from the rows, so a forgotten one still compiles and
// shifts those after it.
constexpr std::array kKinds{
    KindInfo{ControlKind::TextBox, u"TextBox", u"VlTextBox", kWindowed},
    KindInfo{ControlKind::Label, u"Label", u"",
             kHasGeometry | kHasVisible | kHasEnabled | kHasFont | kHasColours | kHasTabIndex |
                 kHasToolTip},
    KindInfo{ControlKind::Frame, u"Frame", u"VlFrame", (kWindowed & ~kTakesFocus) | kIsContainer},
    KindInfo{ControlKind::CheckBox, u"CheckBox", u"VlCheckBox", kWindowed},
    KindInfo{ControlKind::OptionButton, u"OptionButton", u"VlOptionButton", kWindowed},
    KindInfo{ControlKind::CommandButton, u"CommandButton", u"VlCommandButton", kWindowed},
    KindInfo{ControlKind::ComboBox, u"ComboBox", u"VlComboBox", kWindowed},
    KindInfo{ControlKind::ListBox, u"ListBox", u"VlListBox", kWindowed},
    KindInfo{ControlKind::PictureBox, u"PictureBox", u"VlPictureBox", kWindowed | kIsContainer},
    KindInfo{ControlKind::Image, u"Image", u"",
             kHasGeometry | kHasVisible | kHasEnabled | kHasToolTip},
    KindInfo{ControlKind::ImageList, u"ImageList", u"", 0},
    KindInfo{ControlKind::Slider, u"Slider", u"VlSlider", kWindowed & ~kHasFont},
    KindInfo{ControlKind::TabStrip, u"TabStrip", u"VlTabStrip", kWindowed},
    KindInfo{ControlKind::ProgressBar, u"ProgressBar", u"VlProgressBar",
             (kWindowed & ~(kTakesFocus | kHasFont)) | kHasTabIndex},
    KindInfo{ControlKind::Timer, u"Timer", u"", kHasEnabled},
    KindInfo{ControlKind::Menu, u"Menu", u"", kHasVisible | kHasEnabled | kIsContainer},
    KindInfo{ControlKind::UserControl, u"UserControl", u"VlUserControl", kWindowed | kIsContainer},
    KindInfo{ControlKind::HostedControl, u"HostedControl", u"VlControlHost",
             kHasGeometry | kHasVisible | kHasTabIndex | kTakesFocus | kHasToolTip | kHasWindow},
    KindInfo{ControlKind::CommonDialog, u"CommonDialog", u"", 0},
    KindInfo{ControlKind::Shape, u"Shape", u"",
             kHasGeometry | kHasVisible | kHasColours | kNoMouse},
    KindInfo{ControlKind::WebBrowser, u"WebBrowser", u"VlWebBrowser",
             kHasGeometry | kHasVisible | kHasTabIndex | kTakesFocus | kHasWindow},
    KindInfo{ControlKind::Winsock, u"Winsock", u"", 0},
};

}  // namespace

const KindInfo& InfoOf(ControlKind kind) {
    // No range check: `kind` must be a declared enumerator.
    return kKinds[static_cast<std::size_t>(kind)];
}

// The span views the static table, so it stays valid while the program runs.
std::span<const KindInfo> AllKinds() {
    return kKinds;
}

bool IsToolkitWindowClass(std::u16string_view className) {
    const auto same = [&](std::u16string_view name) {
        // Windowless rows have an empty class; without the first test an empty `className` would
        // match Label's row.
        return !name.empty() && text::EqualsNoCase(className, name);
    };
    // These classes belong to no control kind, so the table has no row for them.
    if (same(kFormClass) || same(kComboListClass) || same(kToolTipClass)) return true;
    for (const KindInfo& info : kKinds)
        if (same(info.windowClass)) return true;
    return false;
}

}  // namespace vl::forms
