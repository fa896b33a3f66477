// CtrlTest: the HTML highlight control's test rig, on the machine root it is given
// ($VOCALINE_ROOT, where the control is registered). It prints each change of its status texts
// (see Form1.h) and takes a script on standard input (the format is kUsage below).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program.h"
#include "platform/desktop/screen.h"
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

// Where the browser window stands on the screen.
constexpr vl::win::RECT kBrowserPlace{300, 60, 1100, 700};

constexpr std::string_view kUsage =
    R"(usage: CtrlTest < SCRIPT

Hosts the HTML highlight control on the model desktop and prints each change of its status
texts ("gav: ...", "poo: ...", "txtnav: ...") and each message box ("box: ...").

The script has one command a line:
  page FILE          open the page in a browser window of the model desktop, at screen pixels
                     300,60 to 1100,700; it prints where the page shows ("page: 304,123 to
                     1096,676"), the area that `point` aims at
  point X Y          move the mouse pointer to the screen point (the screen is 1920 by 1080)
  hover on|off       tick or clear "Hover"
  tick NAME on|off   tick or clear the check box of that name (chkUn: "Unhighlight", which
                     takes a unit's colours away once its words are read; clear it and the
                     unit stays coloured for browserpng)
  press NAME         press the button of that name (cmdPlay, cmdffwd, Command1, ...); a press
                     returns when its handler has finished (Play: after the word loop)
  wait MS            let the form run for that many milliseconds of the layer's clock (at
                     most an hour)
  png FILE           save the form as a PNG file
  browserpng FILE    save the browser window as a PNG file, once its page is painted up to
                     date (the highlights the control has made show in it)
  quit               end (so does the end of the input)
A command that cannot run says why on standard error (its bad argument and what is allowed:
"tick: no check box is called "chkNope"; the check boxes: ...") and the script goes on.
)";

struct Desktop {
    std::unique_ptr<vl::desktop::model::Program> program;
    std::unique_ptr<vl::html::model::Browser> browser;
};

using vl::probe::Refusal;

Refusal OpenPage(Desktop& desktop, const std::string& file) {
    if (file.empty()) return "takes the page's file";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return "there is no file " + file;
    if (std::filesystem::is_directory(file, ec)) return "takes a file; " + file + " is a folder";
    std::ifstream in(file, std::ios::binary);
    std::stringstream html;
    if (in) html << in.rdbuf();
    if (!in) return "cannot read " + file;
    if (!desktop.program) {
        desktop.program = std::make_unique<vl::desktop::model::Program>(u"iexplore.exe");
        desktop.browser =
            std::make_unique<vl::html::model::Browser>(*desktop.program, u"Page", kBrowserPlace);
    }
    desktop.browser->navigate(u"http://ctrltest.test/", html.str());
    vl::win::model::ActivateWindow(desktop.browser->windows().frame);
    const auto shown = vl::win::GetWindowRect(desktop.browser->documentWindow());
    vl::probe::PrintLine("page: " + std::to_string(shown.left) + "," + std::to_string(shown.top) +
                         " to " + std::to_string(shown.right) + "," + std::to_string(shown.bottom));
    return std::nullopt;
}

Refusal Point(const std::string& rest) {
    std::istringstream words(rest);
    std::string x, y, more;
    words >> x >> y >> more;
    if (y.empty() || !more.empty()) return "takes a screen pixel: X Y, not \"" + rest + "\"";
    const auto left = vl::probe::WholeNumber(x, 0, vl::desktop::ScreenWidth() - 1, "X");
    if (!left) return left.error();
    const auto top = vl::probe::WholeNumber(y, 0, vl::desktop::ScreenHeight() - 1, "Y");
    if (!top) return top.error();
    vl::desktop::model::MovePointer({*left, *top});
    return std::nullopt;
}

// "on" or "off" as a check box's value.
std::optional<int> OnOff(const std::string& state) {
    if (state == "on") return 1;
    if (state == "off") return 0;
    return std::nullopt;
}

// The names of the form's controls of one kind.
template <class Kind>
std::vector<std::string> NamesOf(Form1& form) {
    std::vector<std::string> names;
    for (vl::forms::Control* control : form.Controls())
        if (dynamic_cast<Kind*>(control)) names.push_back(vl::text::ToUtf8(control->Name()));
    return names;
}

// The control of that kind and name; else the refusal naming those there are.
template <class Kind>
vl::Result<Kind*, std::string> Named(Form1& form, const std::string& name, const char* kind,
                                     const char* kinds) {
    if (auto* control = dynamic_cast<Kind*>(form.FindControl(vl::text::FromUtf8(name))))
        return control;
    return vl::Failure("no " + std::string(kind) + " is called \"" + name + "\"; the " + kinds +
                       ": " + vl::probe::OneOf(NamesOf<Kind>(form)));
}

Refusal Tick(Form1& form, const std::string& rest) {
    std::istringstream words(rest);
    std::string name, state, more;
    words >> name >> state >> more;
    const auto value = OnOff(state);
    if (name.empty() || !value || !more.empty())
        return "takes a check box's name and on or off, not \"" + rest + "\"";
    const auto box = Named<vl::forms::CheckBox>(form, name, "check box", "check boxes");
    if (!box) return box.error();
    (*box)->Value(*value);
    return std::nullopt;
}

Refusal Press(Form1& form, const std::string& name) {
    const auto button = Named<vl::forms::CommandButton>(form, name, "button", "buttons");
    if (!button) return button.error();
    vl::forms::drive::Press(**button);
    return std::nullopt;
}

Refusal SaveBrowser(Desktop& desktop, const std::string& file) {
    if (!desktop.browser) return "no page is open: page FILE opens one";
    if (file.empty()) return "takes the PNG file to write";
    // The page repaints on the browser's own thread: the picture waits for that paint.
    vl::gdi::UpdateWindow(desktop.browser->documentWindow());
    desktop.program->Run([] {});
    if (!vl::desktop::SaveWindowAsPng(desktop.browser->windows().frame, file))
        return "cannot write " + file;
    vl::probe::PrintLine("Saved " + file);
    return std::nullopt;
}

std::vector<vl::probe::Command> Commands(Form1& form, Desktop& desktop) {
    return {
        {"page", [&](const std::string& rest) { return OpenPage(desktop, rest); }},
        {"point", Point},
        {"hover",
         [&](const std::string& rest) -> Refusal {
             const auto value = OnOff(rest);
             if (!value) return "takes on or off, not \"" + rest + "\"";
             form.chkHoverTool->Value(*value);
             return std::nullopt;
         }},
        {"tick", [&](const std::string& rest) { return Tick(form, rest); }},
        {"press", [&](const std::string& rest) { return Press(form, rest); }},
        {"wait", vl::probe::Wait},
        {"browserpng", [&](const std::string& rest) { return SaveBrowser(desktop, rest); }},
    };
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
    vl::probe::RunUntilUnloaded(*form, Commands(*form, desktop));
    return 0;
}
