/*
 * Turns presses and property sets into state changes and Click events for the three kinds of
 * button. A mouse click, Space and the access key all end in the virtual Pressed, which raises
 * Click directly or goes through the class's Value setter. Access by name passes up the classes:
 * each answers its own members in GetOwn and LetOwn and hands other names to its base. The default
 * and cancel roles and the option groups reach beyond one button, so they go through the form.
 */
#include "platform/forms/buttons.h"

#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/late_binding.h"
#include "platform/vb/error.h"

namespace vl::forms {

// Pictures and the shared members of the three buttons.

void ButtonControl::SetPicture(Picture picture) {
    pictures_.picture = std::move(picture);
    Invalidate();
}

void ButtonControl::DisabledPicture(Picture picture) {
    pictures_.disabledPicture = std::move(picture);
    Invalidate();
}

void ButtonControl::DownPicture(Picture picture) {
    pictures_.downPicture = std::move(picture);
    Invalidate();
}

// True tells the caller that the character was used up; characters other than Space are left to
// it.
bool ButtonControl::UserChar(int keyAscii) {
    if (keyAscii != vbKeySpace) return false;
    Pressed();
    return true;
}

// The focus moves before the press, so a Click handler finds it on this button already. A button
// that cannot take the focus is still pressed.
void ButtonControl::AccessKeyPressed() {
    if (CanTakeFocus()) SetFocus();
    Pressed();
}

bool ButtonControl::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (IsMember(name, u"Style")) {
        out = com::Variant(LONG(pictures_.Style));
        return true;
    }
    return CaptionedControl::GetOwn(name, out);
}

bool ButtonControl::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (IsMember(name, u"Style")) {
        Style(LongOf(value));
        return true;
    }
    if (IsMember(name, u"Picture")) {
        // By name a picture is given as text for LoadPicture; code that holds a Picture calls
        // SetPicture itself.
        SetPicture(LoadPicture(TextOf(value)));
        return true;
    }
    return CaptionedControl::LetOwn(name, value);
}

// Command button.

CommandButton::~CommandButton() = default;

// The copy takes over the properties and the Click handler. The two flags are cleared directly
// because Default(false) would tell the form to have no default button, and the original would
// lose its role.
std::unique_ptr<Control> CommandButton::MakeSibling() const {
    auto made = std::unique_ptr<CommandButton>(new CommandButton(*this));
    made->default_ = made->cancel_ = false;  // one default and one cancel button per form
    return made;
}

void CommandButton::Default(bool on) {
    // This test also protects the other buttons: setting False on a button that is not the default
    // must not reach the form, where the null would clear the default that another button holds.
    if (default_ == on) return;
    default_ = on;
    form_.SetDefaultButton(on ? this : nullptr);
}

void CommandButton::Cancel(bool on) {
    if (cancel_ == on) return;
    cancel_ = on;
    form_.SetCancelButton(on ? this : nullptr);
}

// A press from code raises Click even on a disabled button; the enabled test is in Pressed, for
// the user's presses. False does nothing.
void CommandButton::Value(bool press) {
    if (press) Raise(Click);
}

void CommandButton::Pressed() {
    if (EnabledInForm()) Raise(Click);
}

bool CommandButton::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (IsMember(name, u"Default")) {
        out = com::Variant(default_);
    } else if (IsMember(name, u"Cancel")) {
        out = com::Variant(cancel_);
    } else if (IsMember(name, u"Value")) {
        out = com::Variant(false);
    } else {
        return ButtonControl::GetOwn(name, out);
    }
    return true;
}

// Sets by name use the same setters as typed code, so they inform the form and raise Click in the
// same way.
bool CommandButton::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (IsMember(name, u"Default")) {
        Default(BoolOf(value));
    } else if (IsMember(name, u"Cancel")) {
        Cancel(BoolOf(value));
    } else if (IsMember(name, u"Value")) {
        Value(BoolOf(value));
    } else {
        return ButtonControl::LetOwn(name, value);
    }
    return true;
}

// Check box and option button.

void ToggleButton::Alignment(int alignment) {
    // Checked before anything is stored, so a refused value leaves the alignment as it was.
    if (alignment != kLeftJustify && alignment != kRightJustify)
        vb::Raise(vb::kInvalidPropertyValue);
    alignment_ = alignment;
    Invalidate();
}

bool ToggleButton::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (!IsMember(name, u"Alignment")) return ButtonControl::GetOwn(name, out);
    out = com::Variant(LONG(alignment_));
    return true;
}

bool ToggleButton::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (!IsMember(name, u"Alignment")) return ButtonControl::LetOwn(name, value);
    Alignment(LongOf(value));
    return true;
}

// A plain copy, so the new box starts with this one's tick, unlike a new option button, which
// starts cleared.
std::unique_ptr<Control> CheckBox::MakeSibling() const {
    return std::unique_ptr<CheckBox>(new CheckBox(*this));
}

void CheckBox::Value(int value) {
    if (value < kUnchecked || value > kGrayed) vb::Raise(vb::kInvalidPropertyValue);
    // The language raises Click only for a change: the same value again raises nothing.
    if (value_ == value) return;
    // The new value is stored before Click runs, so the handler reads it, and a handler that sets
    // the same value again ends at the test above instead of looping.
    value_ = value;
    Invalidate();
    Raise(Click);
}

void CheckBox::Pressed() {
    // Presses on a greyed box give 1, 0, 1 and so on: greyed can be set from code but not reached
    // by pressing.
    if (EnabledInForm()) Value(value_ == kChecked ? kUnchecked : kChecked);
}

bool CheckBox::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (!IsMember(name, u"Value")) return ToggleButton::GetOwn(name, out);
    out = com::Variant(LONG(value_));
    return true;
}

bool CheckBox::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (!IsMember(name, u"Value")) return ToggleButton::LetOwn(name, value);
    Value(LongOf(value));
    return true;
}

// Option button.

std::unique_ptr<Control> OptionButton::MakeSibling() const {
    auto made = std::unique_ptr<OptionButton>(new OptionButton(*this));
    made->value_ = false;  // a loaded element does not take the group's selection
    return made;
}

// With A selected, B.Value(true) marks B, clears and repaints A, then raises Click for B alone.
// Clearing the selected button returns early, which can leave a group with none selected.
void OptionButton::Value(bool value) {
    if (value_ == value) return;
    value_ = value;
    Invalidate();
    if (!value) return;
    // One selected option button per container: the others clear without events.
    for (Control* c : form_.ControlsNow()) {
        auto* other = dynamic_cast<OptionButton*>(c);
        // Containers are compared too, so groups in different frames on one form keep separate
        // selections.
        if (other && other != this && other->Container() == Container() && other->value_) {
            other->value_ = false;
            other->Invalidate();
        }
    }
    // Raised last, when the group is consistent again: a handler that reads the other buttons
    // finds them cleared.
    Raise(Click);
}

bool OptionButton::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (!IsMember(name, u"Value")) return ToggleButton::GetOwn(name, out);
    out = com::Variant(value_);
    return true;
}

bool OptionButton::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (!IsMember(name, u"Value")) return ToggleButton::LetOwn(name, value);
    // Goes through the setter, so a True by name clears the rest of the group as well.
    Value(BoolOf(value));
    return true;
}

}  // namespace vl::forms
