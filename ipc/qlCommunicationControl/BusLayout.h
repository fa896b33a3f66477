// The settings bus's named objects, fixed because peers outside this code base use them: one
// shared-memory cell per broadcast value ("qlcomevt" + key), the client counter among them, and 23
// auto-reset events ("qlComEvtExit", "qlComEvt1" to "qlComEvt22"). docs/named-objects.md
// describes them for those peers.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vl::ipc {

constexpr std::u16string_view kCellPrefix = u"qlcomevt";

// Event index 0 is "qlComEvtExit"; 1 to 22 are the bus events.
constexpr int kEventCount = 23;
constexpr int kExitEvent = 0;
constexpr int kFirstEvent = 1;
constexpr int kLastEvent = 22;
// Events 17 to 22 reach the second callback interface.
constexpr int kFirstEventOfSecondInterface = 17;

std::u16string EventName(int index);

// The bus events by number (the controller member that broadcasts each).
enum BusEvent : int {
    kVoiceEvent = 1,
    kSpeedEvent,
    kSpeechEnabledEvent,
    kCustomPointersEnabledEvent,
    kColouringEnabledEvent,
    kPronunciationsChangedEvent,
    kTextReaderEnabledEvent,
    kTranslucentTextReaderEnabledEvent,
    kFGColourEvent,
    kBGColourEvent,
    kTextReaderModeEvent,
    kContinuousReadingEvent,
    kWatchSelectionsEvent,
    kIdentifyHyperlinksEvent,
    kSpeakingStateEvent,
    kSpeechShortcutStateChangedEvent,
    kDictionaryLookupEvent,
    kTranslateEvent,
    kSaveToMp3Event,
    kSpeakSelectionEvent,
    kSpeakingEvent,
    kStopSpeechEvent,
};
static_assert(kStopSpeechEvent == 22);

// How a cell holds its value (little-endian, at offset 0).
enum class CellEncoding {
    AnsiText,  // Windows-1252, NUL-terminated
    Int32,
    Bool16,    // True -1, False 0
    Colour,    // 0x00BBGGRR
    Handle32,  // a window handle as a 32-bit value
};

struct CellLayout {
    std::u16string_view key;
    std::size_t size;
    CellEncoding encoding;
    int event;  // the bus event that announces it; 0 for the client counter
};

// The 17 cells in the order in which they are opened (the client counter is the eighth).
inline constexpr std::array<CellLayout, 17> kCells{{
    {u"voice", 1024, CellEncoding::AnsiText, 1},
    {u"speed", 4, CellEncoding::Int32, 2},
    {u"speechenabled", 2, CellEncoding::Bool16, 3},
    {u"custompointersenabled", 2, CellEncoding::Bool16, 4},
    {u"colouringenabled", 2, CellEncoding::Bool16, 5},
    {u"textreaderenabled", 2, CellEncoding::Bool16, 7},
    {u"translucenttextreaderenabled", 2, CellEncoding::Bool16, 8},
    {u"numofclients", 4, CellEncoding::Int32, 0},
    {u"fgcolor", 4, CellEncoding::Colour, 9},
    {u"bgcolor", 4, CellEncoding::Colour, 10},
    {u"textreadermode", 4, CellEncoding::Int32, 11},
    {u"continuousreading", 2, CellEncoding::Bool16, 12},
    {u"watchselections", 2, CellEncoding::Bool16, 13},
    {u"identifyhyperlinks", 2, CellEncoding::Bool16, 14},
    {u"speakingstate", 2, CellEncoding::Bool16, 15},
    {u"winhandle", 4, CellEncoding::Handle32, 20},
    {u"speaking", 2, CellEncoding::Bool16, 21},
}};

// Index into kCells of the cell that an event announces; -1 for a command without a value.
constexpr int CellOfEvent(int event) {
    for (std::size_t i = 0; i < kCells.size(); ++i)
        if (kCells[i].event == event && event != 0) return int(i);
    return -1;
}
constexpr int kClientCounterCell = 7;
static_assert(kCells[kClientCounterCell].key == u"numofclients");

}  // namespace vl::ipc
