// The update notifier program: Form1 is its start object. It reads no command line (the main
// program passes "ASP,Silent"). The process ends when Form1 unloads: at once when there is no
// newer version or the check failed, else when the user clicks the link or OK.
#pragma once

namespace vl::updatefetch {

// Loads Form1 (which runs the check) and runs the thread's messages while a form is loaded.
int RunUpdateFetch();

}  // namespace vl::updatefetch
