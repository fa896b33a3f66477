// The HTML highlight control as the main program calls it: late-bound through its dispatch
// interface _DHtmlctrl, by these dispatch identifiers. Colours are six hexadecimal digits, red
// first (modMain::ColourToHex); methods answer a Boolean that the program mostly ignores.
#pragma once

#include "platform/com/types.h"

namespace vl::app::HtmlctrlIE {

enum Member : DISPID {
    // Set-up properties, written by the main form's load.
    iniFile = 1,
    canHighlight = 2,
    waitCount = 4,
    fgColor = 10,
    bgColor = 11,
    hoverColor = 12,
    hoverShade = 13,
    hoverOverHighlight = 14,
    hoverShadeImg = 15,
    allowBackgroundHover = 16,
    pullWindowsToFront = 17,
    contRead = 19,
    requireSelectionForBuild = 25,
    init = 31,
    // State read by the program.
    readyToSpeak = 3,
    stopSpeechNow = 18,
    // Units and hover.
    startFromPoint = 30,
    hasFocusChanged = 42,
    resetFocusChanged = 43,
    fastForward = 45,
    startFromHwnd = 47,
    hover = 48,
    isHoverable = 49,
    killHover = 51,
    startSession = 55,
    areWindowsBusy = 56,
    canFastForward = 60,
    ignore = 61,
    resetHover = 66,
    // The text of the current unit.
    getText = 35,
    getSpeechText = 36,
    getMainURL = 38,
    getWordCount = 40,
    getTextType = 44,
    getSelection = 57,
    getSpeechTextArraySize = 62,
    getSpeechTextArrayEntry = 63,
    getSpeechTextLinkStart = 64,
    getSpeechTextLinkEnd = 65,
    getOrigTextArrayEntry = 67,
    getOrigTextArraySize = 68,
    // Highlighting.
    highlight = 32,
    unhighlight = 33,
    highlightWord = 34,
    scrollToCurrentText = 69,
};

// The events of _DHtmlctrlEvents that the main form handles.
enum Event : DISPID { halt = 3, navStart = 4, navComplete = 5, haltSpeech = 6 };

}  // namespace vl::app::HtmlctrlIE
