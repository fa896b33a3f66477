// CtrlTest: the HTML highlight control's test rig, on the machine root it is given
// ($VOCALINE_ROOT, where the control is registered). It prints each change of its status texts
// (see Form1.h) and takes a script on standard input (the format is kUsage below).
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program.h"
#include "platform/desktop/screen_image.h"
#include "platform/forms/driving.h"
#include "platform/gdi/window_paint.h"
#include "platform/html/browser/model_browser.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "tools/CtrlTest/Form1.h"
#include "tools/ProbeConsole/ProbeConsole.h"

namespace {

using vl::ctrltest::Form1;

constexpr std::string_view kUsage =
    R"(usage: CtrlTest < SCRIPT

Hosts the HTML highlight control on the model desktop and prints each change of its status
texts ("gav: ...", "poo: ...", "txtnav: ...") and each message box ("box: ...").

The script has one command a line:
  page FILE          open the page in a browser window of the model desktop, at screen pixels
                     300,60 to 1100,700; it prints where the page shows ("page: 304,120 to
                     1096,696"), the area that `point` aims at
  point X Y          move the mouse pointer to the screen point
  hover on|off       tick or clear "Hover"
  tick NAME on|off   tick or clear the check box of that name (chkUn: "Unhighlight", which
                     takes a unit's colours away once its words are read; clear it and the
                     unit stays coloured for browserpng)
  press NAME         press the button of that name (cmdPlay, cmdffwd, Command1, ...); a press
                     returns when its handler has finished (Play: after the word loop)
  wait MS            let the form run for that many milliseconds of the layer's clock
  png FILE           save the form as a PNG file
  browserpng FILE    save the browser window as a PNG file, once its page is painted up to
                     date (the highlights the control has made show in it)
  quit               end (so does the end of the input)
A command that fails prints an error line and the script goes on.
)";

struct Desktop {
    std::unique_ptr<vl::desktop::model::Program> program;
    std::unique_ptr<vl::html::model::Browser> browser;
};

bool OpenPage(Desktop& desktop, const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream html;
    html << in.rdbuf();
    if (!in) return false;
    if (!desktop.program) {
        desktop.program = std::make_unique<vl::desktop::model::Program>(u"iexplore.exe");
        desktop.browser = std::make_unique<vl::html::model::Browser>(
            *desktop.program, u"Page", vl::win::RECT{300, 60, 1100, 700});
    }
    desktop.browser->navigate(u"http://ctrltest.test/", html.str());
    vl::win::model::ActivateWindow(desktop.browser->windows().frame);
    const auto shown = vl::win::GetWindowRect(desktop.browser->documentWindow());
    vl::probe::PrintLine("page: " + std::to_string(shown.left) + "," + std::to_string(shown.top) +
                         " to " + std::to_string(shown.right) + "," + std::to_string(shown.bottom));
    return true;
}

bool Command(Form1& form, Desktop& desktop, const std::string& command, const std::string& rest) {
    std::istringstream words(rest);
    if (command == "page") return OpenPage(desktop, rest);
    if (command == "point") {
        int x = 0, y = 0;
        if (!(words >> x >> y)) return false;
        vl::desktop::model::MovePointer({x, y});
        return true;
    }
    if (command == "hover") {
        form.chkHoverTool->Value(rest == "on" ? 1 : 0);
        return rest == "on" || rest == "off";
    }
    if (command == "tick") {
        std::string name, state;
        if (!(words >> name >> state) || (state != "on" && state != "off")) return false;
        auto* box = dynamic_cast<vl::forms::CheckBox*>(form.FindControl(vl::text::FromUtf8(name)));
        if (!box) return false;
        box->Value(state == "on" ? 1 : 0);
        return true;
    }
    if (command == "press") {
        auto* control = form.FindControl(vl::text::FromUtf8(rest));
        auto* button = dynamic_cast<vl::forms::CommandButton*>(control);
        if (!button) return false;
        vl::forms::drive::Press(*button);
        return true;
    }
    if (command == "wait") {
        int ms = 0;
        if (!(words >> ms)) return false;
        vl::win::PumpMessagesFor(vl::win::Millis(ms));
        return true;
    }
    if (command == "browserpng") {
        if (!desktop.browser) return false;
        // The page repaints on the browser's own thread: the picture waits for that paint.
        vl::gdi::UpdateWindow(desktop.browser->documentWindow());
        desktop.program->Run([] {});
        const bool saved = vl::desktop::SaveWindowAsPng(desktop.browser->windows().frame, rest);
        if (saved) vl::probe::PrintLine("Saved " + rest);
        return saved;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const std::string_view option = argv[1];
        (option == "--help" ? std::cout : std::cerr) << kUsage;
        return option == "--help" ? 0 : 2;
    }
    vl::com::ScopedApartment apartment;
    Desktop desktop;
    auto form = vl::forms::New<Form1>();
    form->print = [](const std::string& line) { vl::probe::PrintLine(line); };
    form->Load();
    form->Show();
    vl::probe::PrintLine("Ready");
    vl::probe::RunUntilUnloaded(*form, [&](const std::string& command, const std::string& rest) {
        return Command(*form, desktop, command, rest);
    });
    return 0;
}
