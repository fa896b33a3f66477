/*
 * Hands a text to the program's log, or drops it when none is set.
 */
#include "app/shell/Debug.h"

#include "app/shell/Program.h"

namespace vl::app::Debug {

void WriteLog(Program& program, std::u16string_view text) {
    if (program.log) program.log(text);
}

}  // namespace vl::app::Debug
