// What a notification of the icon (the lParam of the callback message) means: the event it
// raises, if any, and what the control remembers of it. A button's release counts as a click
// only when the last mouse notification was the press of the same button, however long ago.
#pragma once

#include <optional>

#include "interfaces/VL4TRAYLib.h"
#include "platform/win/message_types.h"

namespace vl::vl4tray {

struct NotificationOutcome {
    std::optional<Vl4trayEventId> event;  // none: nothing is raised
    bool addIconAgain = false;            // NIN_SELECT: the icon is added again first
    win::UINT last = 0;                   // the last mouse notification from now on
};

// `last` is the last mouse notification before this one (0 at first).
NotificationOutcome Interpret(win::LPARAM notification, win::UINT last);

}  // namespace vl::vl4tray
