// The toolbar window (the form "Toolbar"): a borderless, topmost window cut to the outline of
// its skin, with eight picture buttons over the skin and a label before each that gives it its
// access key. It is titled "Vocaline 6 Toolbar", by which the main program finds it. It owns the
// process's screen mask (a clsShadeover, made with the window object and released when the
// window closes) and reports its buttons to the toolbar objects connected to it.
#pragma once

#include <string>
#include <vector>

#include "aids/Toolbar/ToolbarLayout.h"
#include "interfaces/Shadeover.h"
#include "platform/com/com_ptr.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/static_controls.h"

namespace vl::toolbar {

inline constexpr std::u16string_view kToolbarTitle = u"Vocaline 6 Toolbar";

// The window's events, as a connected toolbar object receives them.
class ToolbarEvents {
public:
    virtual void ShowSettings() = 0;
    virtual void Translate() = 0;
    virtual void DictionaryLookup() = 0;
    virtual void HoverOff() = 0;
    virtual void HoverOn(bool& state) = 0;
    virtual void Mp3() = 0;
    virtual void Play() = 0;
    virtual void Hide() = 0;
    virtual void ScreenRead(std::u16string& text) = 0;

protected:
    ~ToolbarEvents() = default;
};

class Toolbar : public forms::Form {
public:
    Toolbar() : Form(u"Toolbar") {}

    forms::Ref<forms::PictureBox> Picture1{*this, u"Picture1"};
    forms::Ref<forms::CheckBox> btnHover{*this, u"btnHover"};
    forms::Ref<forms::CommandButton> btnPlay{*this, u"btnPlay"};
    forms::Ref<forms::CommandButton> btnTranslate{*this, u"btnTranslate"};
    forms::Ref<forms::CommandButton> btnDictionary{*this, u"btnDictionary"};
    forms::Ref<forms::CheckBox> chkMask{*this, u"chkMask"};
    forms::Ref<forms::CommandButton> btnMP3{*this, u"btnMP3"};
    forms::Ref<forms::CommandButton> btnOptions{*this, u"btnOptions"};
    forms::Ref<forms::CommandButton> btnHide{*this, u"btnHide"};
    // The button of that place (loads the window).
    forms::ButtonControl& Button(ButtonId id);

    // The Hover button's state when the window is built.
    bool HoverChecked = false;
    // Whether the window has these buttons; read when it is built.
    void SetShowDict(bool show) { showDict_ = show; }
    void SetShowTrans(bool show) { showTrans_ = show; }

    // The Hover button down or up; a change runs the Hover button's click.
    void SetHoverButtonState(bool state);
    // While the window is visible: the keyboard focus off the picture buttons, which end
    // enabled as the hover rule says (whatever the main program had disabled).
    void SetFocusNonImageButton();
    // The tooltip under the pointer, raised as ScreenRead when it differs from the last one.
    void ScreenReadText(const std::u16string& text);

    // The mask object, made with the window object; errors of its calls are raised.
    void CreateMask();
    void ReleaseMask() { mask_.reset(); }
    _clsShadeover& Mask();
    void SetShow(bool showIn);
    void HideMask();
    void ShowMask();
    void SetupMask(short opacity, LONG colour, short thickness, bool underlineMask);
    void mskOpacityChange(short opacity);
    void mskColourChange(LONG colour);
    void mskUnderlineThicknessChange(short thickness);
    void mskUnderlineStatusChange(bool mask);

    // The toolbar objects that get the window's events.
    void Connect(ToolbarEvents& listener);
    void Disconnect(ToolbarEvents& listener);
    bool IsConnected(const ToolbarEvents& listener) const;

protected:
    void Design() override;
    void Form_Load() override;

private:
    template <class F>
    void RaiseEvent(F&& fire);
    void AddButtons(const ToolbarLayout& layout);
    void HoverClick();
    void DisableHoverButtons(bool disable);
    void WaitAfterClick();
    void Drag(double x, double y);

    bool showDict_ = false, showTrans_ = false;
    std::u16string lastTooltip_;
    com::ComPtr<_clsShadeover> mask_;
    std::vector<ToolbarEvents*> listeners_;
};

// The file of a picture in the program folder.
std::u16string ProgramFile(std::u16string_view name);

}  // namespace vl::toolbar
