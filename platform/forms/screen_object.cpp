#include "platform/forms/screen_object.h"

#include <atomic>

#include "platform/desktop/screen.h"
#include "platform/forms/form.h"
#include "platform/forms/twips.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace vl::forms {

namespace {
std::atomic<int>& ScreenPointer() {
    static std::atomic<int> pointer{0};
    return pointer;
}
}  // namespace

int ScreenObject::MousePointer() const {
    return ScreenPointer();
}

void ScreenObject::MousePointer(int pointer) {
    ScreenPointer() = pointer;
}

std::shared_ptr<Form> ScreenObject::ActiveForm() const {
    const win::HWND active = win::GetActiveWindow();
    if (!active) return nullptr;
    for (const auto& form : Forms())
        if (form->IsLoaded() && form->hWnd() == active) return form;
    return nullptr;
}

Control* ScreenObject::ActiveControl() const {
    const auto form = ActiveForm();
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
