// One of the three mask windows (TopMask, BottomMask, UnderlineMouse): borderless, out of the
// taskbar, layered with a constant alpha, topmost, hidden until shown. The screen draws a layered
// window only once its alpha is set, so a window shown before any opacity shows nothing.
#pragma once

#include <string>

#include "platform/forms/form.h"

namespace vl::shadeover {

class MaskWindow : public forms::Form {
public:
    // The window's name and its design size in twips.
    MaskWindow(std::u16string name, int designWidth, int designHeight)
        : Form(std::move(name)), designWidth_(designWidth), designHeight_(designHeight) {}

    // The background colour (an OLE colour: RGB or a system colour).
    void SetColor(OLE_COLOR colour) { BackColor(colour); }
    // Alpha = opacity x 25; the caller has checked that it is a byte.
    void setOpacity(int opacity);
    // The window's height: thickness x 100 twips.
    void setThickness(int thickness) { Place(Left(), Top(), Width(), thickness * 100); }
    // Moves and sizes it (twips); a new size is painted anew in the window's colour.
    void Place(int left, int top, int width, int height);
    // Shown without taking the activation from the window being read.
    void ShowWithoutActivation();
    // Back above the other topmost windows (the toolbar among them), without activation.
    void RaiseToTop();

protected:
    void Design() override;
    void Form_Load() override;

private:
    const int designWidth_, designHeight_;
};

// The three windows with their names and design sizes (twips).
class TopMaskWindow : public MaskWindow {
public:
    TopMaskWindow() : MaskWindow(u"TopMask", 100005, 3195) {}
};
class BottomMaskWindow : public MaskWindow {
public:
    BottomMaskWindow() : MaskWindow(u"BottomMask", 100005, 100005) {}
};
class UnderlineMouseWindow : public MaskWindow {
public:
    UnderlineMouseWindow() : MaskWindow(u"UnderlineMouse", 4680, 795) {}
};

}  // namespace vl::shadeover
