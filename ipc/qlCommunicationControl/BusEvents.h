// The 22 bus events: the one list from which the bus's code is made (the BusEvent numbers, the
// controller's members, the receiver's private members, their relay and proxies, the watcher's
// table and what each receiver member delivers). A new event is one new line here.
//
// Each line is X(number, event, controller member, value, private member, callback member):
//   event              the BusEvent enumerator
//   controller member  the member of IqlCommunicationController(2) that broadcasts it
//   value              what it carries: Voice (text), Long, Boolean, Colour, Mode (a text reader
//                      mode), Handle (a window) or Command (nothing)
//   private member     the member of IqlCommunicationReceiverPrivate(2) that delivers it
//   callback member    the member of IqlCommunicationReceiverCallback(2) that receives it
// Events 1 to 16 belong to the first interface of each pair, 17 to 22 to the second.
#pragma once

// clang-format off
#define VL_BUS_EVENTS_OF_FIRST_INTERFACES(X)                                                     \
    X(1, kVoiceEvent, put_Voice, Voice, OnVoiceChangedPrv, OnVoiceChanged)                       \
    X(2, kSpeedEvent, put_Speed, Long, OnSpeedChangedPrv, OnSpeedChanged)                        \
    X(3, kSpeechEnabledEvent, put_SpeechEnabled, Boolean, OnSpeechEnabledChangedPrv,             \
      OnSpeechEnabledChanged)                                                                    \
    X(4, kCustomPointersEnabledEvent, put_CustomPointersEnabled, Boolean,                        \
      OnCustomPointerEnabledChangedPrv, OnCustomPointerEnabledChanged)                           \
    X(5, kColouringEnabledEvent, put_ColouringEnabled, Boolean, OnColouringEnabledPrv,           \
      OnColouringEnabled)                                                                        \
    X(6, kPronunciationsChangedEvent, PronunciationsChanged, Command, OnPronunciationsChangedPrv, \
      OnPronunciationsChanged)                                                                   \
    X(7, kTextReaderEnabledEvent, put_TextReaderEnabled, Boolean, OnTextReaderEnabledChangedPrv, \
      OnTextReaderEnabledChanged)                                                                \
    X(8, kTranslucentTextReaderEnabledEvent, put_TranslucentTextReaderEnabled, Boolean,          \
      OnTranslucentTextReaderEnabledChangedPrv, OnTranslucentTextReaderEnabledChanged)           \
    X(9, kFGColourEvent, put_FGColour, Colour, OnFGColorChangedPrv, OnFGColorChanged)            \
    X(10, kBGColourEvent, put_BGColour, Colour, OnBGColorChangedPrv, OnBGColorChanged)           \
    X(11, kTextReaderModeEvent, put_TextReaderMode, Mode, OnTextReaderModeChangedPrv,            \
      OnTextReaderModeChanged)                                                                   \
    X(12, kContinuousReadingEvent, put_ContinuousReading, Boolean,                               \
      OnContinuousReadingChangedPrv, OnContinuousReadingChanged)                                 \
    X(13, kWatchSelectionsEvent, put_WatchSelections, Boolean, OnWatchSelectionsChangedPrv,      \
      OnWatchSelectionsChanged)                                                                  \
    X(14, kIdentifyHyperlinksEvent, put_IdentifyHyperlinks, Boolean,                             \
      OnIdentifyHyperlinksChangedPrv, OnIdentifyHyperlinksChanged)                               \
    X(15, kSpeakingStateEvent, put_SpeakingState, Boolean, OnSpeakingStateChangedPrv,            \
      OnSpeakingStateChanged)                                                                    \
    X(16, kSpeechShortcutStateChangedEvent, SpeechShortcutStateChanged, Command,                 \
      OnSpeechShortcutStateChangedPrv, OnSpeechShortcutStateChanged)

#define VL_BUS_EVENTS_OF_SECOND_INTERFACES(X)                                                    \
    X(17, kDictionaryLookupEvent, DoDictionaryLookup, Command, OnDictionaryLookupPrv,            \
      OnDictionaryLookup)                                                                        \
    X(18, kTranslateEvent, DoTranslate, Command, OnTranslatePrv, OnTranslate)                    \
    X(19, kSaveToMp3Event, SaveToMp3, Command, OnSaveToMp3Prv, OnSaveToMp3)                      \
    X(20, kSpeakSelectionEvent, SpeakSelection, Handle, OnSpeakSelectionPrv, OnSpeakSelection)   \
    X(21, kSpeakingEvent, put_Speaking, Boolean, OnSpeakingChangedPrv, OnSpeakingChanged)        \
    X(22, kStopSpeechEvent, StopSpeech, Command, OnStopSpeechPrv, OnStopSpeech)

#define VL_BUS_EVENTS(X)                  \
    VL_BUS_EVENTS_OF_FIRST_INTERFACES(X)  \
    VL_BUS_EVENTS_OF_SECOND_INTERFACES(X)

// The parameter list of a controller member, and the argument that passes it on, by value.
#define VL_BUS_PARAMETERS_Voice BSTR value
#define VL_BUS_PARAMETERS_Long LONG value
#define VL_BUS_PARAMETERS_Boolean VARIANT_BOOL value
#define VL_BUS_PARAMETERS_Colour OLE_COLOR value
#define VL_BUS_PARAMETERS_Mode qlTextReaderMode value
#define VL_BUS_PARAMETERS_Handle OLE_HANDLE value
#define VL_BUS_PARAMETERS_Command
#define VL_BUS_ARGUMENTS_Voice , value
#define VL_BUS_ARGUMENTS_Long , value
#define VL_BUS_ARGUMENTS_Boolean , value
#define VL_BUS_ARGUMENTS_Colour , value
#define VL_BUS_ARGUMENTS_Mode , value
#define VL_BUS_ARGUMENTS_Handle , value
#define VL_BUS_ARGUMENTS_Command
// clang-format on
