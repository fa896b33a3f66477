// The bus's shared memory as peers see it: names, sizes, encodings, and what a write signals.
#include "ipc/qlCommunicationControl/qlCommunicationCells.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "platform/base/text.h"
#include "platform/testing/child_process.h"
#include "platform/win/file_mapping.h"

namespace {

using namespace vl::ipc;
using namespace std::chrono_literals;
using vl::text::U16;
using vl::win::FileMapping;

qlCommunicationCells OpenedCells() {
    qlCommunicationCells cells;
    EXPECT_TRUE(cells.OpenCells());
    return cells;
}

// What another process sees of a cell: the whole mapping, opened by name.
std::string CellBytes(std::u16string_view key) {
    const auto mapping = FileMapping::Open(u"qlcomevt" + std::u16string(key));
    if (!mapping) return "<missing>";
    return std::string(reinterpret_cast<const char*>(mapping->Data()), mapping->Size());
}

std::atomic_ref<std::int32_t> Int32At(const FileMapping& mapping) {
    return std::atomic_ref(*reinterpret_cast<std::int32_t*>(mapping.Data()));
}

std::int32_t CellInt32(std::u16string_view key) {
    std::int32_t value = 0;
    std::memcpy(&value, CellBytes(key).data(), sizeof value);
    return value;
}

TEST(BusCells, EveryCellExistsUnderItsNameWithItsSize) {
    // Written out here rather than taken from the code's table: add-ons outside this code base
    // rely on these names, sizes and events.
    struct Cell {
        const char16_t* name;
        std::size_t size;
        int event;  // 0: the client counter
    };
    const Cell table[] = {
        {u"qlcomevtvoice", 1024, 1},
        {u"qlcomevtspeed", 4, 2},
        {u"qlcomevtspeechenabled", 2, 3},
        {u"qlcomevtcustompointersenabled", 2, 4},
        {u"qlcomevtcolouringenabled", 2, 5},
        {u"qlcomevttextreaderenabled", 2, 7},
        {u"qlcomevttranslucenttextreaderenabled", 2, 8},
        {u"qlcomevtnumofclients", 4, 0},
        {u"qlcomevtfgcolor", 4, 9},
        {u"qlcomevtbgcolor", 4, 10},
        {u"qlcomevttextreadermode", 4, 11},
        {u"qlcomevtcontinuousreading", 2, 12},
        {u"qlcomevtwatchselections", 2, 13},
        {u"qlcomevtidentifyhyperlinks", 2, 14},
        {u"qlcomevtspeakingstate", 2, 15},
        {u"qlcomevtwinhandle", 4, 20},
        {u"qlcomevtspeaking", 2, 21},
    };
    const auto cells = OpenedCells();
    ASSERT_EQ(kCells.size(), std::size(table));
    for (const Cell& cell : table) {
        const std::string name = vl::text::ToUtf8(cell.name);
        const auto mapping = FileMapping::Open(cell.name);
        ASSERT_TRUE(mapping) << name;
        EXPECT_EQ(mapping->Size(), cell.size) << name;
        if (cell.event == 0) continue;
        // The event announces this cell and no other.
        const int index = CellOfEvent(cell.event);
        ASSERT_GE(index, 0) << name;
        EXPECT_EQ(u"qlcomevt" + std::u16string(kCells[index].key), cell.name) << name;
    }
    for (int command : {6, 16, 17, 18, 19, 22})
        EXPECT_EQ(CellOfEvent(command), -1) << command;
    for (int i = 0; i < kEventCount; ++i)
        EXPECT_TRUE(vl::win::NamedEvent::Open(EventName(i))) << i;
    EXPECT_TRUE(vl::win::NamedEvent::Open(u"qlComEvtExit"));
    EXPECT_TRUE(vl::win::NamedEvent::Open(u"qlComEvt22"));
}

TEST(BusCells, ValuesAreStoredInTheirEncodings) {
    const auto cells = OpenedCells();
    cells.WriteLong(kTextReaderModeEvent, trmWord);
    cells.WriteLong(kSpeedEvent, -5);
    cells.WriteBoolean(kSpeakingStateEvent, VARIANT_TRUE);
    cells.WriteBoolean(kWatchSelectionsEvent, VARIANT_FALSE);
    cells.WriteLong(kSpeakSelectionEvent, 0x00012345);
    EXPECT_EQ(CellInt32(u"textreadermode"), 2);
    EXPECT_EQ(CellInt32(u"speed"), -5);
    EXPECT_EQ(CellBytes(u"speakingstate"), std::string("\xFF\xFF", 2));
    EXPECT_EQ(CellBytes(u"watchselections"), std::string(2, '\0'));
    EXPECT_EQ(CellInt32(u"winhandle"), 0x00012345);
    EXPECT_EQ(cells.ReadBoolean(kSpeakingStateEvent), VARIANT_TRUE);
    EXPECT_EQ(cells.ReadLong(kSpeedEvent), -5);
}

TEST(BusCells, ColoursAreStoredAsThePlainColourTheyStandFor) {
    const auto cells = OpenedCells();
    vl::colour::SetSysColor(vl::colour::COLOR_WINDOW, RGB(1, 2, 3));
    EXPECT_TRUE(
        cells.WriteColour(kFGColourEvent, vl::colour::SystemColour(vl::colour::COLOR_WINDOW)));
    EXPECT_EQ(CellInt32(u"fgcolor"), 0x00030201);
    EXPECT_TRUE(cells.WriteColour(kBGColourEvent, RGB(0x10, 0x20, 0x30)));
    EXPECT_EQ(CellInt32(u"bgcolor"), 0x00302010);
    vl::colour::ResetSysColors();

    // A value that stands for no colour is not stored, but the event is still announced.
    const auto& event = cells.signals().Event(kBGColourEvent);
    const std::uint32_t broadcasts = cells.signals().Broadcasts(kBGColourEvent);
    EXPECT_FALSE(cells.WriteColour(kBGColourEvent, 0x01000005));
    EXPECT_FALSE(cells.WriteColour(kBGColourEvent, vl::colour::SystemColour(200)));
    EXPECT_EQ(CellInt32(u"bgcolor"), 0x00302010);
    EXPECT_EQ(cells.signals().Broadcasts(kBGColourEvent), broadcasts + 2);
    EXPECT_EQ(event.SetCount(), 0u);  // no callback registered anywhere
}

TEST(BusCells, TheVoiceCellHoldsAnsiTextEndedByANulInsideTheCell) {
    const auto cells = OpenedCells();
    struct Case {
        std::u16string voice;
        std::string stored;  // the cell's bytes up to its first NUL
    };
    const std::string longest(1023, 'a');
    const Case cases[] = {
        {u"Heather", "Heather"},
        {u"Zo\u00eb \u20ac", "Zo\xeb \x80"},  // Windows-1252
        {u"\u4e2d", "?"},                     // no ANSI form
        {std::u16string(1023, u'a'), longest},
        {std::u16string(1500, u'b'), std::string(1023, 'b')},  // cut to fit
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(cells.WriteVoice(c.voice));
        const std::string bytes = CellBytes(u"voice");
        ASSERT_EQ(bytes.size(), 1024u);
        EXPECT_EQ(bytes.substr(0, bytes.find('\0')), c.stored);
        EXPECT_EQ(bytes.find_first_not_of('\0', c.stored.size()), std::string::npos)
            << "the rest of the cell is zeroed";
        EXPECT_EQ(cells.ReadVoice(), vl::text::FromAnsi(c.stored));
    }
    // An empty name changes nothing and announces nothing.
    const std::uint32_t broadcasts = cells.signals().Broadcasts(kVoiceEvent);
    EXPECT_FALSE(cells.WriteVoice(u""));
    EXPECT_EQ(cells.ReadVoice(), std::u16string(1023, u'b'));
    EXPECT_EQ(cells.signals().Broadcasts(kVoiceEvent), broadcasts);
}

TEST(BusCells, AVoiceCellWithoutANulReadsToItsEnd) {
    const auto cells = OpenedCells();
    const auto mapping = FileMapping::Open(u"qlcomevtvoice").value();
    std::memset(mapping.Data(), 'x', mapping.Size());
    EXPECT_EQ(cells.ReadVoice(), std::u16string(1024, u'x'));
}

TEST(BusCells, EventsAreSetOncePerCallbackThatDoesNotWatchTheRecord) {
    const auto cells = OpenedCells();
    const auto& event = cells.signals().Event(kSpeedEvent);

    // No callbacks anywhere: the value is stored and no event is set.
    cells.WriteLong(kSpeedEvent, 7);
    EXPECT_EQ(cells.ReadLong(kSpeedEvent), 7);
    EXPECT_EQ(event.SetCount(), 0u);
    EXPECT_EQ(event.Wait(vl::win::DeadlineAfterMs(0)), vl::win::WaitStatus::TimedOut);

    // Callbacks of receivers that watch the record need no sets; others (counted by peers
    // outside, or left by processes that died) get one each.
    cells.CountCallback(+2);
    cells.WriteLong(kSpeedEvent, 8);
    EXPECT_EQ(event.SetCount(), 0u);
    const auto counter = FileMapping::Open(u"qlcomevtnumofclients").value();
    Int32At(counter).fetch_add(3);
    EXPECT_EQ(cells.ClientCount(), 5);
    cells.SendCommand(kSpeedEvent);
    EXPECT_EQ(event.SetCount(), 3u);
    EXPECT_EQ(event.Wait(vl::win::DeadlineAfterMs(0)), vl::win::WaitStatus::Signalled);
}

TEST(BusCells, WordsAnotherProcessPlantsCostAWriterAtMost256SetsAndNoOverflow) {
    const auto cells = OpenedCells();
    const auto& event = cells.signals().Event(kSpeedEvent);
    struct Case {
        const char* what;
        std::int32_t counter, callbacks;  // as planted
        std::uint32_t sets;               // what one broadcast sets
    };
    const Case cases[] = {
        {"a counter at 2^31 - 1 (once hours of sets)", 0x7FFFFFFF, 0, 256},
        {"callbacks at -1 below it: 2^31 does not fit a signed 32-bit difference", 0x7FFFFFFF, -1,
         256},
        {"a counter at -2^31 above a callback: nor does -2^31 - 1", INT32_MIN, 1, 0},
        {"a few callbacks that wait on the events: one set each", 3, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Any process of the user may write both words.
        vl::testing::ChildProcess planter([&] {
            const auto counter = FileMapping::Open(u"qlcomevtnumofclients");
            const auto record = FileMapping::Open(kBroadcastRecordName);
            if (!counter || !record) return 1;
            Int32At(*counter).store(c.counter);
            Int32At(*record).store(c.callbacks);  // `callbacks` is the record's first word
            return 0;
        });
        ASSERT_EQ(planter.Wait(), 0);
        const std::uint32_t setsBefore = event.SetCount();
        // The writer is a process of its own, so that a writer held for hours fails the test
        // instead of stopping it.
        vl::testing::ChildProcess writer([&] {
            const auto start = std::chrono::steady_clock::now();
            cells.WriteLong(kSpeedEvent, 12);
            return std::chrono::steady_clock::now() - start < 1s ? 0 : 1;
        });
        EXPECT_EQ(writer.Wait(10000), 0) << "the write took a second or more";
        EXPECT_EQ(event.SetCount() - setsBefore, c.sets);
        EXPECT_EQ(cells.ReadLong(kSpeedEvent), 12);
    }
}

TEST(BusCells, ASecondOpenerSeesTheSameCells) {
    const auto writer = OpenedCells();
    writer.WriteLong(kSpeedEvent, 42);
    writer.CountCallback(+1);
    const auto reader = OpenedCells();
    EXPECT_EQ(reader.ReadLong(kSpeedEvent), 42);
    EXPECT_EQ(reader.ClientCount(), 1);
}

TEST(BusCells, ACellThatExistsTooSmallIsRefused) {
    const auto small = FileMapping::Create(u"qlcomevtvoice", 16).value();
    qlCommunicationCells cells;
    EXPECT_FALSE(cells.OpenCells());
}

}  // namespace
