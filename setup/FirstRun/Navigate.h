// Opens an address in the web browser registered for the "http" protocol, owned by a window.
#pragma once

#include <string_view>

#include "platform/win/message_types.h"

namespace vl::firstrun {

// The browser is the program of HKEY_CLASSES_ROOT "http\shell\open\command": the text between
// its opening quotation mark and the closing one, else the text before its first blank; it gets the
// address as its one argument. Without that key the shell opens the address with the user's own
// handler. Only an http:// or https:// address is opened (it comes from the localisation file,
// which is outside input): anything else would have the shell start a program or open a file.
// Any failure ends quietly: the link then does nothing.
void Navigate(win::HWND owner, std::u16string_view address);

}  // namespace vl::firstrun
