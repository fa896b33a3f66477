// The options dialog's three links: where each goes, and how an address is opened.
#pragma once

#include <string>
#include <string_view>

#include "app/shell/State.h"
#include "platform/win/message_types.h"

namespace vl::app {

// The product's web site, which the built-in addresses are on.
inline constexpr std::u16string_view kProductSite = u"https://www.vocaline.example";

enum class OptionsLink { OnlineHelp, WebSite, Credits };

// The localised address read at start-up when there is one, else the built-in address: the
// site's "/help/" page, its root, its "/credits/" page.
std::u16string OptionsLinkAddress(const ModMainVariables& modMain, OptionsLink link);

// Opens an http:// or https:// address (scheme in any letter case, something after it) in the
// user's browser through the shell's "open", the address being the one thing opened. Anything
// else (the localisation file is outside input) is refused quietly: false.
bool OpenWebAddress(win::HWND owner, std::u16string_view address);

}  // namespace vl::app
