/*
 * Answers questions about the screen by asking the window system, the desktop and the list of
 * forms at each call; the object keeps no state of its own. Sizes arrive in pixels and leave in
 * twips.
 */
#include "platform/forms/screen_object.h"

#include "platform/desktop/screen.h"
#include "platform/forms/form.h"
#include "platform/forms/twips.h"
#include "platform/win/cursors.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace vl::forms {

// The program-wide pointer is the window system's, which shows it over every window.
int ScreenObject::MousePointer() const {
    return win::ScreenMousePointer();
}

void ScreenObject::MousePointer(int pointer) {
    win::SetScreenMousePointer(pointer);
}

std::shared_ptr<Form> ScreenObject::ActiveForm() const {
    const win::HWND active = win::GetActiveWindow();
    if (!active) return nullptr;
    // The active window may belong to none of the forms, which gives null. IsLoaded is tested
    // first, so hWnd is asked only of loaded forms.
    for (const auto& form : Forms())
        if (form->IsLoaded() && form->hWnd() == active) return form;
    return nullptr;
}

Control* ScreenObject::ActiveControl() const {
    const auto form = ActiveForm();
    // The shared pointer to the form ends with this call, so the result keeps neither form nor
    // control alive.
    return form ? form->ActiveControl() : nullptr;
}

int ScreenObject::Width() const {
    return PixelsToTwipsX(desktop::ScreenWidth());
}

int ScreenObject::Height() const {
    return PixelsToTwipsY(desktop::ScreenHeight());
}

int ScreenObject::TwipsPerPixelX() const {
    return desktop::TwipsPerPixelX();
}

int ScreenObject::TwipsPerPixelY() const {
    return desktop::TwipsPerPixelY();
}

ScreenObject& Screen() {
    static ScreenObject screen;
    return screen;
}

}  // namespace vl::forms
