/*
 * Gets the program folder from the platform layer on each call.
 */
#include "app/shell/App.h"

#include "platform/win/machine.h"

namespace vl::app::App {

std::u16string Path() {
    return win::Machine::ProgramFolder();
}

}  // namespace vl::app::App
