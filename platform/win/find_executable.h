// The program that opens a document, as the shell finds it: by the document's extension in
// HKEY_CLASSES_ROOT (the extension key's default value names the document class, whose
// "shell\open\command" holds the command line), the program being the command's first word
// (a quoted path without its quotes). A document that is itself a program is its own answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/shell_execute.h"

namespace vl::win {

constexpr std::intptr_t ERROR_BAD_FORMAT_SHELL = 11;  // the command names no program

// Answers above 32 with the program's path in `program`, else an error number: SE_ERR_FNF (the
// document does not exist), SE_ERR_PNF (its folder does not exist), SE_ERR_NOASSOC (no class or
// no open command), ERROR_BAD_FORMAT_SHELL (an empty command). `directory` is where a relative
// document name is looked for.
std::intptr_t FindExecutable(std::u16string_view file, std::u16string_view directory,
                             std::u16string& program);

}  // namespace vl::win
