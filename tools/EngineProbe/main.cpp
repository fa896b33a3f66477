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
//   voice NAME                        pick a voice
//   rate N | volume N | pitch N       move a scroll bar to N (0 to 100)
//   wait MS                           let the form run for that many milliseconds of the
//                                     layer's clock (its word events print meanwhile)
//   png FILE                          save the form as a PNG file
//   quit                              end (so does the end of the input)
// When the plug-in cannot be set up, it says which step failed and ends with status 1.
#include <iostream>
#include <string>

#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/forms/driving.h"
#include "platform/win/message_queue.h"
#include "tools/EngineProbe/Form1.h"
#include "tools/ProbeConsole/ProbeConsole.h"

namespace {

using vl::engineprobe::Form1;
namespace drive = vl::forms::drive;

// The list item of that text, or -1.
int IndexOf(vl::forms::ListControl& list, const std::string& text) {
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.List(i) == vl::text::U16(text)) return i;
    return -1;
}

bool Pick(vl::forms::ListControl& list, const std::string& text) {
    const int index = IndexOf(list, text);
    if (index < 0) return false;
    drive::Pick(list, index);
    return true;
}

bool Move(vl::forms::Slider& bar, const std::string& value) {
    try {
        bar.Value(std::stoi(value));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Wait(const std::string& ms) {
    try {
        const int value = std::stoi(ms);
        if (value < 0) return false;
        vl::win::PumpMessagesFor(vl::win::Millis(value));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Command(Form1& form, const std::string& command, const std::string& rest) {
    if (command == "speak")
        drive::Press(*form.Command1);
    else if (command == "stop")
        drive::Press(*form.Command2);
    else if (command == "pause")
        drive::Press(*form.Command3);
    else if (command == "mp3")
        drive::Press(*form.btnSaveMp3);
    else if (command == "bookmarks")
        return Pick(*form.cboBookmarks, rest);
    else if (command == "voice")
        return Pick(*form.cboVoiceBox, rest);
    else if (command == "rate")
        return Move(*form.hsRate, rest);
    else if (command == "volume")
        return Move(*form.hsVolume, rest);
    else if (command == "pitch")
        return Move(*form.hsPitch, rest);
    else if (command == "wait")
        return Wait(rest);
    else
        return false;
    return true;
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
    vl::probe::RunUntilUnloaded(*form, [&](const std::string& command, const std::string& rest) {
        return Command(*form, command, rest);
    });
    return 0;
}
