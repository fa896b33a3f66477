// The controller: what each member writes, what it answers, and the 50 ms pump after it.
#include "ipc/qlCommunicationControl/qlCommunicationController.h"

#include <gtest/gtest.h>

#include <future>

#include "platform/com/apartment.h"
#include "platform/com/bstr.h"
#include "platform/com/connection_point.h"
#include "platform/testing/child_process.h"
#include "platform/win/message_queue.h"

namespace {

using namespace vl::ipc;
using namespace std::chrono_literals;
using vl::com::ComPtr;

// Each test gets a fresh controller and, opened separately after it, a set of cells of its own.
// What a member wrote is therefore read back through another object on the same named cells, not
// through the controller itself.
class Controller : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(vl::com::CreateObject(controller_), S_OK);
        ASSERT_TRUE(cells_.OpenCells());
    }
    // The count runs on across calls, so tests take it before a call and look at the difference.
    std::uint32_t Broadcasts(int event) const { return cells_.signals().Broadcasts(event); }

    // Declared first so that it is destroyed last: the controller below must be released while the
    // apartment still exists.
    vl::com::ScopedApartment apartment_;
    // The 50 ms pumps pass at once unless a test is about them.
    vl::win::ScopedVirtualClock clock_{vl::win::VirtualTime::AutoAdvance};
    ComPtr<qlCommunicationController> controller_;
    qlCommunicationCells cells_;
};

TEST_F(Controller, AnswersExactlyItsInterfaces) {
    IUnknown* object = controller_->Identity();
    for (const IID& iid : kqlCommunicationControllerInterfaces) {
        ComPtr<IUnknown> answer;
        EXPECT_EQ(object->QueryInterface(iid, answer.put_void()), S_OK);
    }
    // The controller only sends. It offers no connection points, not even for its own events
    // interface, and it does not answer for the receiver's interface.
    for (const IID& iid : {IID_IConnectionPointContainer, IID__IqlCommunicationControllerEvents,
                           IID_IqlCommunicationReceiver}) {
        ComPtr<IUnknown> answer;
        EXPECT_EQ(object->QueryInterface(iid, answer.put_void()), E_NOINTERFACE);
    }
}

// Runs one table over both interfaces. Each row makes one call and checks that exactly one
// broadcast of its event went out and, where the event has a cell, that the cell holds the
// expected value.
TEST_F(Controller, EachMemberWritesItsCellAndAnnouncesItsEvent) {
    IqlCommunicationController& first = *controller_;
    IqlCommunicationController2& second = *controller_;
    struct Case {
        int event;
        std::function<HRESULT()> call;
        std::int32_t stored;  // the cell's value after the call (unused for commands)
    };
    // VARIANT_TRUE is -1, so that is what a boolean cell reads back. RGB puts red in the lowest
    // byte, so RGB(1, 2, 3) is stored as 0x030201.
    const Case cases[] = {
        {kSpeedEvent, [&] { return first.put_Speed(-5); }, -5},
        {kSpeechEnabledEvent, [&] { return first.put_SpeechEnabled(VARIANT_TRUE); }, -1},
        {kCustomPointersEnabledEvent, [&] { return first.put_CustomPointersEnabled(VARIANT_TRUE); },
         -1},
        {kColouringEnabledEvent, [&] { return first.put_ColouringEnabled(VARIANT_TRUE); }, -1},
        {kPronunciationsChangedEvent, [&] { return first.PronunciationsChanged(); }, 0},
        {kTextReaderEnabledEvent, [&] { return first.put_TextReaderEnabled(VARIANT_TRUE); }, -1},
        {kTranslucentTextReaderEnabledEvent,
         [&] { return first.put_TranslucentTextReaderEnabled(VARIANT_TRUE); }, -1},
        {kFGColourEvent, [&] { return first.put_FGColour(RGB(1, 2, 3)); }, 0x030201},
        {kBGColourEvent, [&] { return first.put_BGColour(RGB(4, 5, 6)); }, 0x060504},
        {kTextReaderModeEvent, [&] { return first.put_TextReaderMode(trmFloating); }, 1},
        {kContinuousReadingEvent, [&] { return first.put_ContinuousReading(VARIANT_TRUE); }, -1},
        {kWatchSelectionsEvent, [&] { return first.put_WatchSelections(VARIANT_TRUE); }, -1},
        {kIdentifyHyperlinksEvent, [&] { return first.put_IdentifyHyperlinks(VARIANT_TRUE); }, -1},
        {kSpeakingStateEvent, [&] { return first.put_SpeakingState(VARIANT_TRUE); }, -1},
        {kSpeechShortcutStateChangedEvent, [&] { return first.SpeechShortcutStateChanged(); }, 0},
        {kDictionaryLookupEvent, [&] { return second.DoDictionaryLookup(); }, 0},
        {kTranslateEvent, [&] { return second.DoTranslate(); }, 0},
        {kSaveToMp3Event, [&] { return second.SaveToMp3(); }, 0},
        {kSpeakSelectionEvent, [&] { return second.SpeakSelection(0xBEEF); }, 0xBEEF},
        {kSpeakingEvent, [&] { return second.put_Speaking(VARIANT_TRUE); }, -1},
        {kStopSpeechEvent, [&] { return second.StopSpeech(); }, 0},
    };
    for (const Case& c : cases) {
        // Taken per row, because the count need not start at zero. The unsigned subtraction below
        // gives 1 even if the count wraps.
        const std::uint32_t before = Broadcasts(c.event);
        EXPECT_EQ(c.call(), S_OK) << c.event;
        EXPECT_EQ(Broadcasts(c.event) - before, 1u) << c.event;
        const int cell = CellOfEvent(c.event);
        // A negative index means the event is a command with no cell, so there is no value to
        // compare and the row's 0 is ignored.
        if (cell < 0) continue;
        // The cell's size picks the reader: two bytes hold a VARIANT_BOOL, which widens to -1 or
        // 0, and the others in this table are read as a 32-bit value.
        const std::int32_t value =
            kCells[cell].size == 2 ? cells_.ReadBoolean(c.event) : cells_.ReadLong(c.event);
        EXPECT_EQ(value, c.stored) << c.event;
    }
    // The voice is checked apart from the table because its cell holds text, which does not fit
    // the integer column.
    EXPECT_EQ(first.put_Voice(vl::com::Bstr(u"Daniel").get()), S_OK);
    EXPECT_EQ(cells_.ReadVoice(), u"Daniel");
}

TEST_F(Controller, MembersCanBeCalledByDispatchIdentifier) {
    ComPtr<IDispatch> dispatch =
        ComPtr<IqlCommunicationController>(controller_.get()).As<IDispatch>();
    // A property put passes its new value as an argument named DISPID_PROPERTYPUT, so the one
    // argument is counted both as an argument and as a named one.
    vl::com::Variant mode{LONG(trmWord)};
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&mode, &named, 1, 1};
    // Identifier 11 has to reach put_TextReaderMode: trmWord is 2, and the mode cell is read for
    // that value below.
    EXPECT_EQ(dispatch->Invoke(11, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params,
                               nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(cells_.ReadLong(kTextReaderModeEvent), 2);
}

TEST_F(Controller, WhatCannotBeWrittenStillAnswersSuccess) {
    // Known values go in first, so that a cell left alone can be told from one that was cleared.
    ASSERT_EQ(controller_->put_Voice(vl::com::Bstr(u"Kept").get()), S_OK);
    ASSERT_EQ(controller_->put_FGColour(RGB(9, 9, 9)), S_OK);
    // Both counts are taken after the two writes above, whose broadcasts must not enter the
    // comparison.
    const std::uint32_t voices = Broadcasts(kVoiceEvent);
    const std::uint32_t colours = Broadcasts(kFGColourEvent);

    // An empty voice (both shipped settings files hold one) is not sent.
    EXPECT_EQ(controller_->put_Voice(nullptr), S_OK);
    // By COM convention a null BSTR and an empty one mean the same, so both must be ignored alike.
    EXPECT_EQ(controller_->put_Voice(vl::com::Bstr(u"").get()), S_OK);
    EXPECT_EQ(cells_.ReadVoice(), u"Kept");
    EXPECT_EQ(Broadcasts(kVoiceEvent), voices);
    // A colour that stands for no colour leaves the cell as it was; the event still goes out.
    EXPECT_EQ(controller_->put_FGColour(0x02000000), S_OK);  // a palette entry
    // Still RGB(9, 9, 9) from the start of the test. The voice differs from this: there the event
    // is held back too.
    EXPECT_EQ(cells_.ReadLong(kFGColourEvent), 0x090909);
    EXPECT_EQ(Broadcasts(kFGColourEvent), colours + 1);
}

TEST_F(Controller, EveryMemberPumpsTheCallersMessagesFor50Milliseconds) {
    // From here virtual time moves only through Advance, so the pump cannot end before the other
    // thread lets it.
    clock_->SetAutoAdvance(false);
    // A message posted before the call is dispatched during it, and so is one that arrives
    // while it pumps; the call returns once 50 ms have passed, even when it sent nothing.
    bool early = false, during = false;
    // Posted to this thread's own queue, so it can run only once the call below starts to pump.
    vl::win::PostClosure(vl::win::CurrentThreadId(), [&] { early = true; });
    const auto caller = vl::win::CurrentThreadId();
    // A second thread has to move the clock, since this one is inside put_Voice until the 50 ms
    // are over.
    auto advancer = std::async(std::launch::async, [&] {
        vl::win::InvokeOnThread(caller, [] {});  // the caller is pumping now
        clock_->Advance(49ms);
        // At 49 ms the pump must still be running, so this closure is dispatched inside the call.
        // The last millisecond then brings the total to 50 and lets the call return.
        vl::win::InvokeOnThread(caller, [&] { during = true; });
        clock_->Advance(1ms);
    });
    EXPECT_EQ(controller_->put_Voice(nullptr), S_OK);
    // Waits for the other thread, which uses this test's locals by reference, before the flags are
    // read.
    advancer.get();
    EXPECT_TRUE(early);
    EXPECT_TRUE(during) << "returned before 50 ms had passed";
}

TEST(ControllerAcrossProcesses, AControllerMadeAfterAnotherProcessWroteSeesItsCells) {
    // The first signal tells the parent that the value is stored. The second keeps the child, and
    // with it its open cells, alive until the parent has read them: a named mapping disappears
    // with its last handle.
    vl::testing::PipeSignal written, done;
    vl::testing::ChildProcess writer([&] {
        qlCommunicationCells mine;
        if (!mine.OpenCells()) return 1;
        mine.WriteLong(kSpeedEvent, 9);
        written.Notify();
        done.WaitFor();
        return 0;
    });
    ASSERT_EQ(written.WaitFor(), 1);
    // Opening cells that exist keeps what they hold.
    ComPtr<qlCommunicationController> controller;
    // The controller opens the cells before the reader does. If creating it cleared them, the read
    // below would not find 9.
    ASSERT_EQ(vl::com::CreateObject(controller), S_OK);
    qlCommunicationCells reader;
    ASSERT_TRUE(reader.OpenCells());
    EXPECT_EQ(reader.ReadLong(kSpeedEvent), 9);
    // Lets the child leave its wait and return 0; it returns 1 if it could not open the cells.
    done.Notify();
    EXPECT_EQ(writer.Wait(), 0);
}

}  // namespace
