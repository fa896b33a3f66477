// The numbers that cross the reading components: the text code of a reading unit (the HTML
// highlight control's and the Firefox reader's getTextType, the main program's AccessibilityText),
// the word values of the speech events (OnSpeech), the speaking status a reading request carries,
// and the two codes of the main program's shared state that say what the reader is over and doing.
//
// Each family is an unscoped enumeration in a namespace of its own name: a use reads
// `TextCode::Range` and the value still goes where the wire, an event's argument or a field of the
// shared state holds a plain number.
#pragma once

#include <cstdint>

namespace vl {

// The kind of a reading unit, as a page reader reports it for the unit read.
namespace TextCode {
enum Code : long {
    Ignore = -1,       // nothing to read; never taken
    Point = 0,         // text under a point whose sentence is still to be built; also "no code"
    Range = 1,         // a text range, with a bookmark before every word
    AltText = 2,       // alternative or title text, spoken once without bookmarks
    FormField = 3,     // form field or Flash text
    ListText = 4,      // combo box or list box text
    DropDownText = 5,  // text of an open combo box drop-down
    SpeakOnly = 99,    // accessible text under the point, spoken once, never painted
    Equation = 100,    // an equation, with a bookmark before every word
};
// The units whose speech text carries a bookmark before every word, so that the words of the
// page reader's arrays are spoken and followed.
constexpr bool HasBookmarks(long code) {
    return code == Range || code == Equation;
}
}  // namespace TextCode

// The word value of a speech event: 0 or more is the index of the word being spoken in the array
// given to Speak; the negative values are notices.
namespace SpeechWord {
enum Notice : long {
    Ended = -1,         // speech ended or was stopped
    Started = -2,       // speech started
    ServerFailed = -3,  // the speech-server voice cannot go on
    Mp3Saved = -4,      // the speech server's MP3 file has been downloaded
    Mp3Saving = -5,     // the speech server starts saving to an MP3 file
};
}  // namespace SpeechWord

// What a request of the main program's AccessibilityText asks for.
namespace SpeakingStatus {
enum Status : std::int32_t {
    Page = 3,       // the page reader's current unit (its words), else the text given
    Selection = 4,  // the text given
    SaveMp3 = 7,    // the text given, saved as an MP3 file
};
}  // namespace SpeakingStatus

// What the hover reader last armed its selection hook over.
namespace SelectionKind {
enum Kind : std::int32_t {
    WordDocument = 0,  // a Word document window
    ExcelSheet = 1,    // an Excel window
    BrowserPage = 2,   // a browser page in selection mode
};
}  // namespace SelectionKind

// Where the hover reader stands.
namespace ReadState {
enum State : std::int32_t {
    OwnWindowNotRead = 0,  // the pointer is over one of the program's own windows not read
    Stopped = 1,           // reading stopped, a menu, or the selection mode
    OwnControlsRead = 2,   // the pointer is over the program's own controls being read
    Speaking = 3,          // speech under way: continuous reading waits
};
}  // namespace ReadState

}  // namespace vl
