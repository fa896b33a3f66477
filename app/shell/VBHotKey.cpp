/*
 * Keeps the shortcut's key choice in plain fields and mirrors it into a clsHotkey registration,
 * which exists from UserControl_Initialize until StopHotkey. In user mode
 * UserControl_ReadProperties fills the registration, registers it if enabled and joins the
 * program's collections; later key changes pass through LetKey. A reported key press comes in
 * through RaiseKeyPressEvent, which compares it with the registration before raising the event.
 */
#include "app/shell/VBHotKey.h"

#include "app/shell/modHotkey.h"
#include "platform/com/variant.h"
#include "platform/vb/error.h"

namespace vl::app {
namespace {

using com::Variant;

constexpr bool kAltDefault = false, kShiftDefault = false, kCtrlDefault = false;
constexpr bool kWinDefault = true, kEnabledDefault = true;
// The defaults serve new controls, reading and writing alike. A value at its default is not saved,
// so changing 65 here would also change the key of saved forms that hold no VKey.
constexpr std::int32_t kVKeyDefault = 65;

}  // namespace

VBHotKey::~VBHotKey() = default;

// For callers that cannot work without a registration; hWnd and UniqueKey test the pointer
// themselves and answer 0 or empty text instead.
clsHotkey& VBHotKey::Registration() const {
    if (!registration_) vb::Raise(vb::kObjectVariableNotSet);
    return *registration_;
}

void VBHotKey::Enabled(bool enabled) {
    // The flag is stored and reported before the registration is reached, so it keeps the new
    // value even when error 91 follows. Keys changed while the shortcut was off are already in the
    // registration.
    enabled_ = enabled;
    PropertyChanged(u"Enabled");
    if (enabled)
        Registration().Register();
    else
        Registration().Unregister();
}

std::int32_t VBHotKey::hAtom() const {
    return Registration().hAtom();
}

std::int32_t VBHotKey::hKey() const {
    return Registration().hKey();
}

win::HWND VBHotKey::hWnd() const {
    return registration_ ? registration_->hWnd() : 0;
}

void VBHotKey::RaiseKeyPressEvent(std::int32_t vKey, std::int32_t modifier) {
    // A temporary object carries the reported key only so that MatchedKey can do the comparison;
    // it is not registered here.
    clsHotkey pressed;
    pressed.VKey(vKey);
    pressed.Modifier(modifier);
    if (pressed.MatchedKey(Registration())) RaiseEvent(HotkeyPressed);
}

void VBHotKey::StopHotkey() {
    // A zero window_ means the control never started, so there is nothing to undo. After a stop
    // window_ keeps its value; the released registration is what ends a second call here.
    if (!registration_ || window_ == 0) return;
    if (program_) modHotkey::UnsubclassWindow(*program_, window_);
    registration_->Unregister();
    registration_.reset();
}

std::u16string VBHotKey::UniqueKey() const {
    return registration_ ? registration_->UniqueKey() : std::u16string();
}

void VBHotKey::RaiseError(const std::u16string& message, const std::u16string& source) {
    RaiseEvent(ErrorOccured, message, source);
}

template <class Value>
void VBHotKey::LetKey(Value& field, Value value, std::u16string_view name,
                      const std::function<void(clsHotkey&)>& apply) {
    if (field == value) return;
    field = value;
    PropertyChanged(name);
    // Outside user mode the fields alone hold the choice; UserControl_ReadProperties copies them
    // over at the start.
    if (!Ambient().UserMode || !registration_) return;
    // A shortcut the user switched off stays off: the new key waits in the registration.
    if (enabled_ && registration_->hAtom() != 0) {
        // Unregister runs while the registration still holds the old combination, and Register
        // once the new one is complete. Turning CtrlKey from False to True goes through all three
        // steps; setting True again ends at the first test.
        registration_->Unregister();
        apply(*registration_);
        registration_->Register();
    } else {
        apply(*registration_);
    }
}

void VBHotKey::AltKey(bool on) {
    LetKey(alt_, on, u"AltKey", [on](clsHotkey& r) { r.AltKey(on); });
}

void VBHotKey::ShiftKey(bool on) {
    LetKey(shift_, on, u"ShiftKey", [on](clsHotkey& r) { r.ShiftKey(on); });
}

void VBHotKey::CtrlKey(bool on) {
    LetKey(ctrl_, on, u"CtrlKey", [on](clsHotkey& r) { r.ControlKey(on); });
}

void VBHotKey::WinKey(bool on) {
    LetKey(win_, on, u"WinKey", [on](clsHotkey& r) { r.WinKey(on); });
}

void VBHotKey::VKey(std::int32_t key) {
    LetKey(vKey_, key, u"VKey", [key](clsHotkey& r) { r.VKey(key); });
}

void VBHotKey::UserControl_Initialize() {
    // The registration is given program_ as it stands now, so SetProgram has to come first.
    registration_ = std::make_unique<clsHotkey>(program_);
}

void VBHotKey::UserControl_InitProperties() {
    alt_ = kAltDefault;
    shift_ = kShiftDefault;
    ctrl_ = kCtrlDefault;
    win_ = kWinDefault;
    vKey_ = kVKeyDefault;
    enabled_ = kEnabledDefault;
}

void VBHotKey::UserControl_ReadProperties(const forms::PropertyBag& bag) {
    alt_ = bag.ReadProperty(u"AltKey", Variant(kAltDefault)).ToBool();
    shift_ = bag.ReadProperty(u"ShiftKey", Variant(kShiftDefault)).ToBool();
    ctrl_ = bag.ReadProperty(u"CtrlKey", Variant(kCtrlDefault)).ToBool();
    vKey_ = bag.ReadProperty(u"VKey", Variant(LONG(kVKeyDefault))).ToLong();
    win_ = bag.ReadProperty(u"WinKey", Variant(kWinDefault)).ToBool();
    enabled_ = bag.ReadProperty(u"Enabled", Variant(kEnabledDefault)).ToBool();
    if (!Ambient().UserMode) return;

    const win::HWND window = UserControl::hWnd();
    // Leaving here keeps window_ at 0, which later makes StopHotkey do nothing.
    if (window == 0 || !registration_) return;
    window_ = window;
    clsHotkey& registration = *registration_;
    registration.AltKey(alt_);
    registration.ShiftKey(shift_);
    registration.ControlKey(ctrl_);
    registration.WinKey(win_);
    registration.VKey(vKey_);
    registration.hWnd(window);
    // A saved shortcut that is switched off is not made live by the start.
    if (enabled_) registration.Register();
    if (!program_) return;
    modHotkey::SubclassWindow(*program_, window);
    // The collection holds a plain pointer to this control, so the control must be stopped before
    // it is destroyed.
    modHotkey::AddStartedControl(*program_, *this);
}

void VBHotKey::UserControl_WriteProperties(forms::PropertyBag& bag) {
    bag.WriteProperty(u"AltKey", Variant(alt_), Variant(kAltDefault));
    bag.WriteProperty(u"ShiftKey", Variant(shift_), Variant(kShiftDefault));
    bag.WriteProperty(u"CtrlKey", Variant(ctrl_), Variant(kCtrlDefault));
    bag.WriteProperty(u"VKey", Variant(LONG(vKey_)), Variant(LONG(kVKeyDefault)));
    bag.WriteProperty(u"WinKey", Variant(win_), Variant(kWinDefault));
    bag.WriteProperty(u"Enabled", Variant(enabled_), Variant(kEnabledDefault));
}

void VBHotKey::UserControl_Resize() {
    // The test ends the recursion: a width of 600 is moved to 450, and a Resize caused by that
    // move finds both sizes right.
    if (Width() != kSizeTwips || Height() != kSizeTwips)
        Move(Left(), Top(), kSizeTwips, kSizeTwips);
}

void VBHotKey::UserControl_Terminate() {
    // Does nothing if the program's unload has already stopped the shortcut.
    StopHotkey();
}

}  // namespace vl::app
