// EngineProbe: drives the ECI engine plug-in directly, on the machine root it is given
// ($VOCALINE_ROOT, where the plug-in, the speech records and the ECI engine are registered), with
// the configuration C:\config.ini (lang.ini beside it) or the one --config names; the speech is
// played on the device VOCALINE_AUDIO_DEVICE chooses. It prints every word event (see Form1.h).
//
//   EngineProbe [--config FILE]
//
// Commands on standard input, one per line, act on the form as a person would:
//   speak | stop | pause | mp3        press Speak, Stop, Pause or Save as Mp3
//   bookmarks enabled|disabled        pick in the Bookmarks list
//   voice NAME                        pick a voice of the engine's list
//   rate N | volume N | pitch N       move a scroll bar to N (0 to 100)
//   wait MS                           let the form run for that many milliseconds of the
//                                     layer's clock (its word events print meanwhile)
//   png FILE                          save the form as a PNG file
//   quit                              end (so does the end of the input)
// A command whose argument it cannot take is refused on standard error, naming the argument and
// what is allowed ("voice: no voice is called "Nobody"; the voices: ..."), and the probe goes on.
// When the plug-in cannot be set up, it says which step failed and ends with status 1.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/forms/driving.h"
#include "platform/win/message_queue.h"
#include "tools/EngineProbe/Form1.h"
#include "tools/ProbeConsole/ProbeConsole.h"

namespace {

using vl::engineprobe::Form1;
using vl::probe::Refusal;
namespace drive = vl::forms::drive;

// The items of a list, as the form shows them.
std::vector<std::string> Items(vl::forms::ListControl& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.ListCount(); ++i)
        items.push_back(vl::text::ToUtf8(list.List(i)));
    return items;
}

// Picks the item of that text, as a person picks it; else names the items there are.
Refusal Pick(vl::forms::ListControl& list, const std::string& text, const std::string& what) {
    const auto items = Items(list);
    const auto found = std::find(items.begin(), items.end(), text);
    if (found == items.end())
        return "no " + what + " is called \"" + text + "\"; the " + what +
               "s: " + vl::probe::OneOf(items);
    drive::Pick(list, static_cast<int>(found - items.begin()));
    return std::nullopt;
}

// Moves the scroll bar to the value, within its range.
Refusal Move(vl::forms::Slider& bar, const std::string& value) {
    const auto number = vl::probe::WholeNumber(value, bar.Min(), bar.Max(), "a value");
    if (!number) return number.error();
    bar.Value(*number);
    return std::nullopt;
}

// A button that takes no argument, pressed.
vl::probe::Command Press(const char* name, vl::forms::CommandButton& button) {
    return {name, [&button](const std::string& rest) {
                if (auto refusal = vl::probe::NoArgument(rest)) return refusal;
                drive::Press(button);
                return Refusal();
            }};
}

std::vector<vl::probe::Command> Commands(Form1& form) {
    return {
        Press("speak", *form.Command1),
        Press("stop", *form.Command2),
        Press("pause", *form.Command3),
        Press("mp3", *form.btnSaveMp3),
        {"bookmarks",
         [&](const std::string& rest) {
             return Pick(*form.cboBookmarks, rest, "bookmarks setting");
         }},
        {"voice", [&](const std::string& rest) { return Pick(*form.cboVoiceBox, rest, "voice"); }},
        {"rate", [&](const std::string& rest) { return Move(*form.hsRate, rest); }},
        {"volume", [&](const std::string& rest) { return Move(*form.hsVolume, rest); }},
        {"pitch", [&](const std::string& rest) { return Move(*form.hsPitch, rest); }},
        {"wait", vl::probe::Wait},
    };
}

}  // namespace

int main(int argc, char** argv) {
    std::u16string configuration = u"c:\\config.ini";
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--config" && i + 1 < argc) {
            configuration = vl::text::U16(argv[++i]);
        } else {
            std::cerr << "usage: EngineProbe [--config FILE]" << std::endl;
            return 2;
        }
    }
    vl::com::ScopedApartment apartment;
    auto form = vl::forms::New<Form1>();
    form->ConfigurationFile(configuration);
    form->Load();
    if (!form->StartError().empty()) {
        std::cerr << "EngineProbe: " << form->StartError() << std::endl;
        form->Unload();
        return 1;
    }
    form->Show();
    vl::probe::PrintLine("Ready");
    vl::probe::RunUntilUnloaded(*form, Commands(*form));
    return 0;
}
