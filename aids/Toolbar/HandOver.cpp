#include "aids/Toolbar/HandOver.h"

#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace vl::toolbar {

std::u16string HandOverFile() {
    // The folder the APPDATA variable names on the platform: the machine's per-user one.
    return win::JoinPath(win::Machine::SpecialFolderPath(win::SpecialFolder::AppData),
                         u"Quillon Systems\\Vocaline\\6.0\\RivedoRodaVudu.ini");
}

bool HandOver(std::u16string_view text) {
    return win::profile::WriteStringW(HandOverFile(), u"ScreenRead", u"Text", text);
}

}  // namespace vl::toolbar
