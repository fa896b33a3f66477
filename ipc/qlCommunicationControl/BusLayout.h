// The settings bus's named objects, fixed because peers outside this code base use them: one
// shared-memory cell per broadcast value ("qlcomevt" + key), the client counter among them, and 23
// auto-reset events ("qlComEvtExit", "qlComEvt1" to "qlComEvt22"). docs/named-objects.md
// describes them for those peers.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "ipc/qlCommunicationControl/BusEvents.h"

namespace vl::ipc {

constexpr std::u16string_view kCellPrefix = u"qlcomevt";

std::u16string EventName(int index);

// The bus events by number (BusEvents.h lists them).
#define VL_BUS_EVENT_ENUMERATOR(number, event, ...) event = number,
enum BusEvent : int { VL_BUS_EVENTS(VL_BUS_EVENT_ENUMERATOR) };
#undef VL_BUS_EVENT_ENUMERATOR

// Event index 0 is "qlComEvtExit"; 1 to kLastEvent are the bus events, and those from
// kFirstEventOfSecondInterface on reach the second callback interface.
#define VL_COUNT_BUS_EVENT(...) +1
constexpr int kExitEvent = 0;
constexpr int kFirstEvent = 1;
constexpr int kLastEvent = 0 VL_BUS_EVENTS(VL_COUNT_BUS_EVENT);
constexpr int kFirstEventOfSecondInterface =
    1 VL_BUS_EVENTS_OF_FIRST_INTERFACES(VL_COUNT_BUS_EVENT);
constexpr int kEventCount = kLastEvent + 1;
#undef VL_COUNT_BUS_EVENT
// Fixed for peers: "qlComEvt1" to "qlComEvt22", the second interface from 17 on.
static_assert(kLastEvent == 22 && kStopSpeechEvent == kLastEvent);
static_assert(kFirstEventOfSecondInterface == kDictionaryLookupEvent);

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
    {u"voice", 1024, CellEncoding::AnsiText, kVoiceEvent},
    {u"speed", 4, CellEncoding::Int32, kSpeedEvent},
    {u"speechenabled", 2, CellEncoding::Bool16, kSpeechEnabledEvent},
    {u"custompointersenabled", 2, CellEncoding::Bool16, kCustomPointersEnabledEvent},
    {u"colouringenabled", 2, CellEncoding::Bool16, kColouringEnabledEvent},
    {u"textreaderenabled", 2, CellEncoding::Bool16, kTextReaderEnabledEvent},
    {u"translucenttextreaderenabled", 2, CellEncoding::Bool16, kTranslucentTextReaderEnabledEvent},
    {u"numofclients", 4, CellEncoding::Int32, 0},
    {u"fgcolor", 4, CellEncoding::Colour, kFGColourEvent},
    {u"bgcolor", 4, CellEncoding::Colour, kBGColourEvent},
    {u"textreadermode", 4, CellEncoding::Int32, kTextReaderModeEvent},
    {u"continuousreading", 2, CellEncoding::Bool16, kContinuousReadingEvent},
    {u"watchselections", 2, CellEncoding::Bool16, kWatchSelectionsEvent},
    {u"identifyhyperlinks", 2, CellEncoding::Bool16, kIdentifyHyperlinksEvent},
    {u"speakingstate", 2, CellEncoding::Bool16, kSpeakingStateEvent},
    {u"winhandle", 4, CellEncoding::Handle32, kSpeakSelectionEvent},
    {u"speaking", 2, CellEncoding::Bool16, kSpeakingEvent},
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
