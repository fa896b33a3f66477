// Cursors and icons from ".cur" and ".ico" files, as handles of the window system's cursor table
// (platform/win/cursors.h): the picture is decoded here (picture.h) and handed to
// win::CreateCursorFromImage. A file of another kind, or a damaged one, gives no handle and an
// error, never a crash.
#pragma once

#include <string_view>

#include "platform/win/cursors.h"

namespace vl::gdi {

// A new cursor from a ".cur" (or ".ico") file, with the hot spot the file gives (an icon's is
// its middle). 0 when the file is missing (ERROR_FILE_NOT_FOUND) or unreadable
// (ERROR_ACCESS_DENIED), damaged or not a cursor or icon file (ERROR_BAD_FORMAT), or too large
// (ERROR_NOT_ENOUGH_MEMORY); the thread's last error says which.
win::HCURSOR LoadCursorFromFile(std::u16string_view path);
// A new icon from an ".ico" (or ".cur") file, which holds one icon: index 0. 0 as
// LoadCursorFromFile, or for another index (ERROR_RESOURCE_NAME_NOT_FOUND).
win::HICON ExtractIcon(std::u16string_view path, int index);

}  // namespace vl::gdi
