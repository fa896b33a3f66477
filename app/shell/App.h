// What the forms language's App object tells the main program about itself.
#pragma once

#include <string>

namespace vl::app::App {

// The program's executable name without its extension; the source of the errors its classes
// raise ("VLspeak4.cRegistry").
inline constexpr std::u16string_view EXEName = u"VLspeak4";

// The application's title, the program file's version and the notice the About tab shows.
inline constexpr std::u16string_view Title = u"Vocaline";
inline constexpr int Major = 6, Minor = 0, Revision = 0;
inline constexpr std::u16string_view Notice =
    u"Vocaline reads the text on your screen aloud and colours each word as it is spoken.";

// The program folder: where the program's own files lie (the executable's folder, unless
// VOCALINE_PROGRAM_FOLDER names another), without a trailing "\".
std::u16string Path();

}  // namespace vl::app::App
