#include "platform/forms/forms_script.h"

#include <chrono>
#include <future>
#include <memory>

#include "platform/base/text.h"
#include "platform/desktop/desktop_script.h"
#include "platform/desktop/mouse.h"
#include "platform/desktop/pointer.h"
#include "platform/forms/control.h"
#include "platform/forms/form.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::forms {
namespace {

constexpr win::Millis kShowTime{30'000};
constexpr win::Millis kLookAgain{50};
constexpr std::chrono::seconds kFormThreadAnswer{10};

// The visible top-level window titled exactly `title`, or 0.
win::HWND FindTitled(const std::u16string& title) {
    win::HWND found = 0;
    win::EnumWindows([&](win::HWND window) {
        if (win::IsWindowVisible(window) && win::GetWindowText(window) == title) found = window;
        return found == 0;
    });
    return found;
}

// The window of the control `name` of the form shown in `formWindow`, asked on the form's
// thread; 0 when the form has no such control shown or its thread does not answer.
win::HWND ControlWindow(win::HWND formWindow, const std::u16string& name) {
    auto answer = std::make_shared<std::promise<win::HWND>>();
    auto future = answer->get_future();
    const bool posted = win::PostClosure(win::GetWindowThreadProcessId(formWindow).thread, [=] {
        win::HWND control = 0;
        for (const auto& form : Forms()) {
            if (form->hWnd() != formWindow) continue;
            if (Control* found = form->FindControl(name)) control = found->hWnd();
        }
        answer->set_value(control);
    });
    if (!posted || future.wait_for(kFormThreadAnswer) != std::future_status::ready) return 0;
    return future.get();
}

}  // namespace

void RegisterFormsScriptVerbs() {
    desktop::model::RegisterScriptVerb(
        "press", [](const desktop::model::ScriptArguments& a, std::string& error) {
            if (a.size() < 2)
                return error = "press takes a control's name and a form's title", false;
            std::string title = a[1];
            for (std::size_t i = 2; i < a.size(); ++i)
                title += " " + a[i];
            const std::u16string wanted = text::FromUtf8(title);
            const auto deadline = win::Now() + kShowTime;
            win::HWND form = 0;
            while ((form = FindTitled(wanted)) == 0 && win::Now() < deadline)
                win::Sleep(kLookAgain);
            if (!form) return error = "no window \"" + title + "\" shows", false;
            const win::HWND control = ControlWindow(form, text::FromUtf8(a[0]));
            if (!control || !win::IsWindowVisible(control))
                return error = "\"" + title + "\" shows no control " + a[0], false;
            const win::RECT r = win::GetWindowRect(control);
            desktop::model::MovePointer({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            desktop::model::Click();
            return true;
        });
}

}  // namespace vl::forms
