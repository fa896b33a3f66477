// The language's Screen object: the program-wide mouse pointer, which overrides every window's
// own pointer while it is not 0 (default), the active form and control, and the screen's size.
#pragma once

#include <memory>

namespace vl::forms {

class Control;
class Form;

class ScreenObject {
public:
    // The language's pointer numbers that the programs set program-wide.
    static constexpr int kDefaultPointer = 0;
    static constexpr int kHourglass = 11;

    int MousePointer() const;
    void MousePointer(int pointer);
    // The loaded form whose window is the active window of the calling thread (null: none),
    // and its active control.
    std::shared_ptr<Form> ActiveForm() const;
    Control* ActiveControl() const;
    // In twips.
    int Width() const;
    int Height() const;
    int TwipsPerPixelX() const;
    int TwipsPerPixelY() const;
};

ScreenObject& Screen();

}  // namespace vl::forms
