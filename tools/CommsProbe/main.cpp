// CommsProbe: the settings-bus monitor. On the machine root it is given ($VOCALINE_ROOT, where
// qlCommunicationControl is registered) it listens to the settings bus and shows every broadcast
// on its form, printing one line for each (see frmMain.h). Commands on standard input:
// "png FILE" saves the form as a PNG file, "quit" (or the input's end) ends it, removing its
// callback from the bus.
#include <iostream>

#include "platform/com/apartment.h"
#include "tools/CommsProbe/frmMain.h"
#include "tools/ProbeConsole/ProbeConsole.h"

int main(int argc, char**) {
    if (argc > 1) {
        std::cerr << "usage: CommsProbe (no arguments; commands on standard input)" << std::endl;
        return 2;
    }
    vl::com::ScopedApartment apartment;
    auto form = vl::forms::New<vl::commsprobe::frmMain>();
    form->Load();
    if (!form->Listening()) {
        std::cerr << "CommsProbe: " << form->StartError() << std::endl;
        form->Unload();
        return 1;
    }
    form->Show();
    vl::probe::PrintLine("Listening to the settings bus");
    vl::probe::RunUntilUnloaded(*form);
    return 0;
}
