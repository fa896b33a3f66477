// The alternative keypress: the key-name table, the assignment box that takes a combination as
// the user presses it, and the stored assignment put back into the main form's hot-key control
// `HotKey`, whose properties name the combination and switch it on or off.
//
// The box's text is what the settings store; the control follows it. Unlike a plain "press
// unregisters" box, the combination in force stays registered until another is accepted: a
// refused, incomplete or reserved key changes nothing, and a combination that another program
// holds (the control's registration gets no hot key) is reported and the previous one kept.
// Escape clears the assignment ("None").
#include <array>

#include "app/mainform/frmMainAct.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "platform/base/text.h"
#include "platform/forms/keys.h"
#include "platform/vb/strings.h"

namespace vl::app {
namespace {

constexpr std::u16string_view kNone = u"None";
constexpr std::u16string_view kShiftRefused =
    u"The Shift Assignment is not allowed as this would disable all uppercase characters";
constexpr std::u16string_view kAltRefused =
    u"The Alt Assignment is not allowed as this would disable the accelerator key";
constexpr std::u16string_view kHeldElsewhere =
    u"This keypress is already used by another program. Your previous keypress is kept.";

// The modifier texts by the key event's Shift argument (bit 0 Shift, 1 Ctrl, 2 Alt); empty for
// the states that are not assigned (none held; Shift or Alt alone).
constexpr std::array<std::u16string_view, 8> kModifierTexts{
    u"", u"", u"Ctl", u"Ctl Shft", u"", u"Alt Shft", u"Ctl Alt", u"Ctl Alt Shft"};

struct KeyName {
    int code;
    std::u16string_view name;
};
constexpr KeyName kKeyNames[] = {
    {1, u"Lbtn"},      {2, u"Rbtn"},     {3, u"Cncl"},        {4, u"Mbtn"},      {12, u"Clear"},
    {18, u"Menu"},     {19, u"Pause"},   {20, u"CapsLk"},     {27, u"Esc"},      {33, u"PgUp"},
    {34, u"PgDn"},     {35, u"End"},     {36, u"Home"},       {37, u"Left"},     {38, u"Up"},
    {39, u"Right"},    {40, u"Down"},    {41, u"Selct"},      {42, u"Prnt"},     {43, u"Exe"},
    {44, u"SnpSht"},   {45, u"Insert"},  {46, u"Del"},        {47, u"Help"},     {106, u"Mul"},
    {107, u"+"},       {108, u"Sep"},    {109, u"Sub"},       {110, u"Decimal"}, {111, u"Div"},
    {144, u"NumLock"}, {145, u"ScrlLk"}, {186, u"':;'"},      {187, u"'+='"},    {188, u"'<,'"},
    {189, u"'_-'"},    {190, u"'>.'"},   {191, u"'?/'"},      {192, u"'@''"},    {219, u"'{['"},
    {220, u"'|\\'"},   {221, u"'}]'"},   {223, u"'\u00AC`'"},
};

bool Contains(std::u16string_view text, std::u16string_view word) {
    return text::Upper(text).find(text::Upper(word)) != std::u16string::npos;
}

// A combination as the hot-key control holds it.
struct Combination {
    std::int32_t vKey = 0;
    bool ctrl = false, alt = false, shift = false;
};

// Puts a combination into the control in the order the control wants (the Windows key is never
// used), with the shortcut switched off meanwhile, so that only the finished combination is
// registered; then switches it on or leaves it off. Answers whether it is registered now.
bool SetCombination(VBHotKey& hotKey, const Combination& keys, bool enable) {
    hotKey.Enabled(false);
    hotKey.CtrlKey(keys.ctrl);
    hotKey.AltKey(keys.alt);
    hotKey.ShiftKey(keys.shift);
    hotKey.WinKey(false);
    hotKey.VKey(keys.vKey);
    if (enable) hotKey.Enabled(true);
    return enable && hotKey.hKey() != 0;
}

}  // namespace

std::u16string frmMainAct::GetKeyName(int keyCode) {
    // Digits, letters and the keypad's digit keys are named by the character of their code (so
    // the keypad's show "`" and "a" to "i"): the stored texts of earlier versions read so.
    if ((keyCode >= 48 && keyCode <= 57) || (keyCode >= 65 && keyCode <= 90) ||
        (keyCode >= 96 && keyCode <= 105))
        return std::u16string(1, static_cast<char16_t>(keyCode));
    if (keyCode >= 112 && keyCode <= 127) return u"F" + text::U16(std::to_string(keyCode - 111));
    for (const KeyName& key : kKeyNames)
        if (key.code == keyCode) return std::u16string(key.name);
    return u"";
}

void frmMainAct::txtHotKeyAssign_GotFocus(int index) {
    forms::TextBox& box = txtHotKeyAssign(index);
    box.SelStart(0);
    box.SelLength(static_cast<int>(box.Text().size()));
}

void frmMainAct::txtHotKeyAssign_KeyPress(int /*index*/, int& keyAscii) {
    keyAscii = 0;  // the text changes only as a combination is pressed
}

void frmMainAct::txtHotKeyAssign_KeyDown(int index, int& keyCode, int shift) {
    forms::TextBox& box = txtHotKeyAssign(index);
    VBHotKey& hotKey = *HotKey;
    if (keyCode == forms::vbKeyEscape) {
        box.Text(kNone);
        hotKey.Enabled(false);
        return;
    }
    if (keyCode == forms::vbKeyShift || keyCode == forms::vbKeyControl ||
        keyCode == forms::vbKeyMenu)
        return;  // a modifier on its own: the rest of the combination is still to come
    if (shift == forms::kShiftMask) {
        ShowMessage(program(), program().state.modMain.gstrLocShiftMessage.empty()
                                   ? std::u16string(kShiftRefused)
                                   : program().state.modMain.gstrLocShiftMessage);
        return;
    }
    if (shift == forms::kAltMask) {
        ShowMessage(program(), program().state.modMain.gstrLocAltMessage.empty()
                                   ? std::u16string(kAltRefused)
                                   : program().state.modMain.gstrLocAltMessage);
        return;
    }
    const std::u16string_view modifiers = kModifierTexts[static_cast<std::size_t>(shift & 7)];
    if (modifiers.empty()) return;
    if (keyCode == forms::vbKeyReturn || keyCode == forms::vbKeyBack ||
        keyCode == forms::vbKeySpace || keyCode == forms::vbKeyTab)
        return;  // these keep their work in the dialog

    const Combination previous{hotKey.VKey(), hotKey.CtrlKey(), hotKey.AltKey(), hotKey.ShiftKey()};
    const bool wasEnabled = hotKey.Enabled();
    const Combination pressed{keyCode, (shift & forms::kCtrlMask) != 0,
                              (shift & forms::kAltMask) != 0, (shift & forms::kShiftMask) != 0};
    if (!SetCombination(hotKey, pressed, true)) {
        SetCombination(hotKey, previous, wasEnabled);
        ShowMessage(program(), std::u16string(kHeldElsewhere));
        return;
    }
    box.Text(std::u16string(modifiers) + u" " + GetKeyName(keyCode));
    program().state.modMain.gintHotKeyCode = static_cast<std::int16_t>(keyCode);
}

bool frmMainAct::HotKeyAssigned() {
    // An empty box and "None" both mean that no keypress is assigned.
    const std::u16string trimmed = vb::Trim(txtHotKeyAssign(0).Text());
    return !trimmed.empty() && trimmed != kNone;
}

void frmMainAct::ApplyHotKeySettings() {
    const std::u16string& text = txtHotKeyAssign(0).Text();
    SetCombination(*HotKey,
                   {program().state.modMain.gintHotKeyCode, Contains(text, u"Ctl"),
                    Contains(text, u"Alt"), Contains(text, u"Shft")},
                   chkHotkey->Value() == forms::CheckBox::kChecked && HotKeyAssigned());
}

}  // namespace vl::app
