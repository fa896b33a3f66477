// The model browser's steps of the desktop script (desktop/desktop_script.h):
//
//   page FILE                 opens a browser window (of a program "iexplore.exe") showing the
//                             page in FILE as http://vocaline.test/<its name>, its frames showing
//                             the files they name (local_frames.h), brings it to the front and
//                             rests the pointer on the first readable text the window shows
//                             (reading_place.h), whose page (a frame's, when the text is a
//                             frame's) the other steps then watch; fails at once when it shows
//                             none
//   open-page FILE            as `page`, but the pointer is moved beside the window before it
//                             opens and stays there: a reader sees the page before the text
//   point-at-text             rests the pointer on the first readable text the window of the
//                             last `page` or `open-page` showed
//   select first-paragraph    selects the text of the first paragraph the window shows (the
//                             first <p> that holds a readable word and whose box is in the
//                             window), as the user's drag would; the last word the other steps
//                             watch for is then the paragraph's
//   print highlights          from now on prints each word the page highlights (a selection of
//                             one word, without the white space around it, whatever its kind;
//                             once for each place: a repeated word prints again) on standard
//                             output, a line each
//   png-at-last-word FILE     when the page highlights its last word (by its place in the page,
//                             not its text), saves the screen as FILE
//   wait-last-word MS         waits until the page has highlighted its last word, for as long as
//                             reading goes on: fails when MS milliseconds pass on the layer's
//                             clock without a word further on highlighted, and when the picture
//                             png-at-last-word names could not be written
//   wait-words N MS           waits until the page has highlighted N words, each further on than
//                             those before it (or its last word); fails after MS milliseconds
//   firefox TITLE...          opens a Firefox window (of a program "firefox.exe") titled
//                             "TITLE - Mozilla Firefox", brings it to the front and rests the
//                             pointer on the middle of its page; what the page holds is the
//                             Firefox extension's (docs/firefox-bridge.md), which the program
//                             reads it through
//
// The steps but `firefox` act on the page the last `page` or `open-page` opened; before one, they
// fail.
#pragma once

#include <memory>

namespace vl::html::model {

// Registers the steps. The browser a script opens lives as long as the answer is held (a
// program holds it for its life): dropping it closes the window.
[[nodiscard]] std::shared_ptr<void> RegisterBrowserScriptVerbs();

}  // namespace vl::html::model
