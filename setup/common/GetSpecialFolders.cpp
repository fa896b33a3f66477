/*
 * Maps two CSIDL numbers to the machine's folder paths with a closing backslash, and answers empty
 * text for any other number or when the lookup throws a standard exception.
 */
#include "setup/common/GetSpecialFolders.h"

#include <exception>

#include "platform/win/machine.h"

namespace vl::setup {

std::u16string GetSpecialFolderA(std::int32_t csidl) {
    try {
        switch (csidl) {
            case CSIDL_APPDATA:
                return win::Machine::SpecialFolderPath(win::SpecialFolder::AppData) + u"\\";
            case CSIDL_PROGRAM_FILES:
                return win::Machine::SpecialFolderPath(win::SpecialFolder::ProgramFiles) + u"\\";
            default:
                return {};
        }
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace vl::setup
