// Buttons: the command button, the check box and the option button.
//
// What a set from code raises (the language's rules, which the forms rely on):
//   - CheckBox.Value: 0 unticked, 1 ticked, 2 greyed. A set to another value raises Click once;
//     a set to the value it has raises nothing. Other values raise error 380.
//   - OptionButton.Value: True selects it, clears the other option buttons of its container
//     (without events for them) and raises Click; a set to True while it is selected raises
//     nothing; False clears it and raises nothing.
//   - CommandButton.Value: True raises Click (a press from code); it always reads False.
// The user's click (or Space while it has the focus) raises Click on a command button; on a
// check box it ticks an unticked or greyed box and clears a ticked one, then raises Click; on an
// option button it selects it as a set from code does.
#pragma once

#include <functional>
#include <memory>

#include "platform/forms/captioned.h"
#include "platform/forms/picture.h"

namespace vl::forms {

// What a check box, option button or command button shows: 0 the standard look, 1 graphical
// (a picture button).
struct ButtonPictures {
    int Style = 0;
    Picture picture;
    Picture disabledPicture;
    Picture downPicture;
};

class ButtonControl : public CaptionedControl {
public:
    std::function<void()> Click;

    int Style() const { return pictures_.Style; }
    void Style(int style) { pictures_.Style = style; }
    const Picture& GetPicture() const { return pictures_.picture; }
    void SetPicture(Picture picture);
    const Picture& DisabledPicture() const { return pictures_.disabledPicture; }
    void DisabledPicture(Picture picture);
    const Picture& DownPicture() const { return pictures_.downPicture; }
    void DownPicture(Picture picture);

    void UserClick(win::POINT) override { Pressed(); }
    bool UserChar(int keyAscii) override;
    void AccessKeyPressed() override;
    // The user's press: what a click does.
    virtual void Pressed() = 0;

protected:
    using CaptionedControl::CaptionedControl;
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;

private:
    ButtonPictures pictures_;
};

class CommandButton : public ButtonControl {
public:
    void Paint(gdi::DC& dc) const override;
    explicit CommandButton(const ControlSite& site)
        : ButtonControl(site, ControlKind::CommandButton) {}
    std::unique_ptr<Control> MakeSibling() const override;
    ~CommandButton() override;

    // Enter clicks the form's default button, Esc its cancel button; one of each per form.
    bool Default() const { return default_; }
    void Default(bool on);
    bool Cancel() const { return cancel_; }
    void Cancel(bool on);
    bool Value() const { return false; }
    void Value(bool press);
    void Pressed() override;
    bool WantsReturn() const override { return true; }

protected:
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;

private:
    friend class Form;
    bool default_ = false;
    bool cancel_ = false;
};

// The check box and the option button: a square or circle beside the caption.
class ToggleButton : public ButtonControl {
public:
    // Where the square or circle stands: 0 left of the caption, 1 right (the caption then starts
    // at the left edge); other values raise error 380.
    enum : int { kLeftJustify = 0, kRightJustify = 1 };
    int Alignment() const { return alignment_; }
    void Alignment(int alignment);

protected:
    using ButtonControl::ButtonControl;
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;
    // The square or circle and the caption's rectangle within the client area, as the
    // alignment places them.
    struct Parts {
        win::RECT mark;
        win::RECT caption;
    };
    Parts Layout() const;

private:
    int alignment_ = kLeftJustify;
};

class CheckBox : public ToggleButton {
public:
    void Paint(gdi::DC& dc) const override;
    explicit CheckBox(const ControlSite& site) : ToggleButton(site, ControlKind::CheckBox) {}
    std::unique_ptr<Control> MakeSibling() const override;

    enum : int { kUnchecked = 0, kChecked = 1, kGrayed = 2 };
    int Value() const { return value_; }
    void Value(int value);
    void Pressed() override;

protected:
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;

private:
    int value_ = kUnchecked;
};

class OptionButton : public ToggleButton {
public:
    void Paint(gdi::DC& dc) const override;
    explicit OptionButton(const ControlSite& site)
        : ToggleButton(site, ControlKind::OptionButton) {}
    std::unique_ptr<Control> MakeSibling() const override;

    bool Value() const { return value_; }
    void Value(bool value);
    void Pressed() override { Value(true); }

protected:
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;

private:
    bool value_ = false;
};

}  // namespace vl::forms
