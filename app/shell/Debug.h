// The main program's one logging procedure. Every part passes its progress texts and trapped error
// texts here; the shipped program keeps none of them, and a test reads them through Program::log.
#pragma once

#include <string_view>

namespace vl::app {
class Program;
}

namespace vl::app::Debug {

void WriteLog(Program& program, std::u16string_view text);

}  // namespace vl::app::Debug
