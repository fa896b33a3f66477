// Type library HTMLCTRLLib 1.0: the HTML highlight control, coclass Htmlctrl. Hosts (the main
// program, the control's test program) reach it late-bound through its dispatch interface
// _DHtmlctrl by these dispatch identifiers; its events come through _DHtmlctrlEvents. Colours
// are six hexadecimal digits, red first; methods answer a Boolean that hosts mostly ignore.
#pragma once

#include <string_view>

#include "platform/com/dispatch.h"

inline constexpr GUID LIBID_HTMLCTRLLib = MakeGuid("1A3E7672-41FA-4796-9FC3-1FE7F2F25652");
inline constexpr CLSID CLSID_Htmlctrl = MakeGuid("28BE9EF1-C3CA-463D-82EC-60F14AFFD8DA");
inline constexpr std::u16string_view kHtmlctrlProgId = u"VL4WebReader.VLctrl.1";

struct _DHtmlctrl : IDispatch {};
VL_DEFINE_IID(_DHtmlctrl, "8EC105C0-07DE-4E75-9724-773AE3DB019C");
struct _DHtmlctrlEvents : IDispatch {};
VL_DEFINE_IID(_DHtmlctrlEvents, "AE149DF7-52DC-478F-93BD-60585D070C53");

namespace HtmlctrlIE {

// The members by dispatch identifier: properties 1 to 25, methods 26 to 69 (their place in the
// dispatch map).
enum Member : DISPID {
    iniFile = 1,
    canHighlight = 2,
    readyToSpeak = 3,
    waitCount = 4,
    pauseTag = 5,
    bookmarkPrefix = 6,
    bookmarkSuffix = 7,
    pipeReplace = 8,
    firstBookmark = 9,
    fgColor = 10,
    bgColor = 11,
    hoverColor = 12,
    hoverShade = 13,
    hoverOverHighlight = 14,
    hoverShadeImg = 15,
    allowBackgroundHover = 16,
    pullWindowsToFront = 17,
    stopSpeechNow = 18,
    contRead = 19,
    digForWindow = 20,
    doHoverPaint = 21,
    doChunk = 22,
    doColor = 23,
    hyperlinks = 24,
    requireSelectionForBuild = 25,
    findIE = 26,
    getCursorX = 27,
    getCursorY = 28,
    getCursorHwnd = 29,
    startFromPoint = 30,
    init = 31,
    highlight = 32,
    unhighlight = 33,
    highlightWord = 34,
    getText = 35,
    getSpeechText = 36,
    countWords = 37,
    getMainURL = 38,
    getActiveURL = 39,
    getWordCount = 40,
    sleep = 41,
    hasFocusChanged = 42,
    resetFocusChanged = 43,
    getTextType = 44,
    fastForward = 45,
    rewind = 46,
    startFromHwnd = 47,
    hover = 48,
    isHoverable = 49,
    noReset = 50,
    killHover = 51,
    enableSpeechHighlight = 52,
    canSpeechHighlight = 53,
    disableSpeechHighlight = 54,
    startSession = 55,
    areWindowsBusy = 56,
    getSelection = 57,
    headerParse = 58,
    headerData = 59,
    canFastForward = 60,
    ignore = 61,
    getSpeechTextArraySize = 62,
    getSpeechTextArrayEntry = 63,
    getSpeechTextLinkStart = 64,
    getSpeechTextLinkEnd = 65,
    resetHover = 66,
    getOrigTextArrayEntry = 67,
    getOrigTextArraySize = 68,
    scrollToCurrentText = 69,
};

// Every member's name, for hosts and doubles that bind by name.
inline constexpr std::u16string_view kMemberNames[] = {
    u"iniFile",
    u"canHighlight",
    u"readyToSpeak",
    u"waitCount",
    u"pauseTag",
    u"bookmarkPrefix",
    u"bookmarkSuffix",
    u"pipeReplace",
    u"firstBookmark",
    u"fgColor",
    u"bgColor",
    u"hoverColor",
    u"hoverShade",
    u"hoverOverHighlight",
    u"hoverShadeImg",
    u"allowBackgroundHover",
    u"pullWindowsToFront",
    u"stopSpeechNow",
    u"contRead",
    u"digForWindow",
    u"doHoverPaint",
    u"doChunk",
    u"doColor",
    u"hyperlinks",
    u"requireSelectionForBuild",
    u"findIE",
    u"getCursorX",
    u"getCursorY",
    u"getCursorHwnd",
    u"startFromPoint",
    u"init",
    u"highlight",
    u"unhighlight",
    u"highlightWord",
    u"getText",
    u"getSpeechText",
    u"countWords",
    u"getMainURL",
    u"getActiveURL",
    u"getWordCount",
    u"sleep",
    u"hasFocusChanged",
    u"resetFocusChanged",
    u"getTextType",
    u"fastForward",
    u"rewind",
    u"startFromHwnd",
    u"hover",
    u"isHoverable",
    u"noReset",
    u"killHover",
    u"enableSpeechHighlight",
    u"canSpeechHighlight",
    u"disableSpeechHighlight",
    u"startSession",
    u"areWindowsBusy",
    u"getSelection",
    u"headerParse",
    u"headerData",
    u"canFastForward",
    u"ignore",
    u"getSpeechTextArraySize",
    u"getSpeechTextArrayEntry",
    u"getSpeechTextLinkStart",
    u"getSpeechTextLinkEnd",
    u"resetHover",
    u"getOrigTextArrayEntry",
    u"getOrigTextArraySize",
    u"scrollToCurrentText",
};

// The events of _DHtmlctrlEvents.
enum Event : DISPID {
    generalMessage = 1,
    statusChange = 2,
    halt = 3,
    navStart = 4,
    navComplete = 5,
    haltSpeech = 6
};

}  // namespace HtmlctrlIE
