// What the forms language's App object tells the main program about itself.
#pragma once

#include <string>

namespace vl::app::App {

// The program's executable name without its extension; the source of the errors its classes
// raise ("VLspeak4.cRegistry").
inline constexpr std::u16string_view EXEName = u"VLspeak4";

// The program folder: where the program's own files lie (the executable's folder, unless
// VOCALINE_PROGRAM_FOLDER names another), without a trailing "\".
std::u16string Path();

}  // namespace vl::app::App
