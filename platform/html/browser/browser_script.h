// The model browser's steps of the desktop script (desktop/desktop_script.h):
//
//   page FILE                 opens a browser window (of a program "iexplore.exe") showing the
//                             page in FILE as http://vocaline.test/<its name>, brings it to the
//                             front and rests the pointer on its first paragraph
//   select first-paragraph    selects that paragraph's text, as the user's drag would; the
//                             last word the other steps watch for is then the paragraph's
//   print highlights          from now on prints each word the page highlights (a selection of
//                             one word, each new one once) on standard output, a line each
//   png-at-last-word FILE     when the page highlights its last word, saves the screen as FILE
//   wait-last-word MS         waits until the page has highlighted its last word; fails after
//                             MS milliseconds on the layer's clock
//   firefox TITLE...          opens a Firefox window (of a program "firefox.exe") titled
//                             "TITLE - Mozilla Firefox", brings it to the front and rests the
//                             pointer on the middle of its page; what the page holds is the
//                             Firefox extension's (docs/firefox-bridge.md), which the program
//                             reads it through
//
// The steps but `firefox` act on the page the last `page` opened; before one, they fail.
#pragma once

#include <memory>

namespace vl::html::model {

// Registers the steps. The browser a script opens lives as long as the answer is held (a
// program holds it for its life): dropping it closes the window.
[[nodiscard]] std::shared_ptr<void> RegisterBrowserScriptVerbs();

}  // namespace vl::html::model
