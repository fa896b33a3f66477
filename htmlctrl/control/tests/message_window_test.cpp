// The browser helper's side: a real second process finds the message window by its class and
// sends navigation records and a halt check; the repaint requests restart one 100 ms timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "htmlctrl/control/qlMessageHandler.h"
#include "htmlctrl/control/tests/host_kit.h"
#include "platform/testing/child_process.h"
#include "platform/testing/dispatch_event_log.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"

namespace vl::htmlctrl::testing {
namespace {

namespace ie = HtmlctrlIE;
using namespace std::chrono_literals;

// Lays out the bytes as the tests' sender needs them: the type in the first four, the address from
// byte 4, the browser window at kRecordWindowOffset. A size other than kRecordSize gives a
// malformed record on purpose.
std::vector<std::byte> Record(std::int32_t type, std::u16string_view address, std::uint32_t browser,
                              std::size_t size = kRecordSize) {
    // The buffer starts at full size or more, so the three copies stay in bounds even when a size
    // of 0 is asked for; the resize at the end then cuts it down.
    std::vector<std::byte> record(std::max(size, kRecordSize));
    std::memcpy(&record[0], &type, 4);
    // Two bytes per UTF-16 unit. A longer address is cut at the field's end, and a shorter one is
    // ended by the zeros the vector was filled with.
    std::memcpy(&record[4], address.data(), std::min(address.size(), kRecordUrlUnits) * 2);
    std::memcpy(&record[kRecordWindowOffset], &browser, 4);
    record.resize(size);
    return record;
}

// True means that the window took the message within five seconds, not that the control accepted
// the record, so refused records count as sent too. The call waits for the answer, which is why a
// local structure and the caller's buffer can be passed.
bool SendRecord(win::HWND target, const std::vector<std::byte>& record, std::uintptr_t kind = 0) {
    const win::COPYDATASTRUCT data{kind, std::uint32_t(record.size()), record.data()};
    return win::SendMessageTimeout(target, win::WM_COPYDATA, 0,
                                   reinterpret_cast<win::LPARAM>(&data), win::SMTO_NORMAL, 5000)
               .status == win::SendStatus::Delivered;
}

TEST(NavigationRecord, IsReadOnlyWithItsKindAndSizeAndNeverBeyondTheAddressField) {
    const auto record = Record(1, u"http://a.test/", 0x00C0FFEE);
    const auto read = ReadNavigationRecord(0, record);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type, 1);
    EXPECT_EQ(U8(read->url), "http://a.test/");
    EXPECT_EQ(read->window, 0x00C0FFEEu);

    // The size must match exactly: one byte less, one byte more and an empty block are each
    // refused.
    for (std::size_t size : {kRecordSize - 1, kRecordSize + 1, std::size_t(0)})
        EXPECT_FALSE(ReadNavigationRecord(0, Record(1, u"x", 1, size))) << size;
    EXPECT_FALSE(ReadNavigationRecord(1, record)) << "another kind of WM_COPYDATA";

    // An address without a null ends with its field.
    const auto full = Record(2, std::u16string(kRecordUrlUnits, u'a'), 0x01010101);
    // The window number 0x01010101 has no zero byte, so a read that ran on into it would find no
    // terminator there and the address would come out too long.
    EXPECT_EQ(ReadNavigationRecord(0, full)->url.size(), kRecordUrlUnits);
}

class MessageWindow : public ControlHostTest {
protected:
    // Counts whole lines that equal the text, not lines that begin with it. That keeps the plain
    // processBhoEvent line apart from the one that goes on with "check URL".
    long Traced(std::string_view text) const {
        const auto lines = traced.texts();
        return std::count(lines.begin(), lines.end(), std::string(text));
    }
};

// Every message window of the process, in no particular order.
std::vector<win::HWND> MessageWindows() {
    std::vector<win::HWND> found;
    // Each search resumes after the window found last; the initial 0 starts at the beginning, and
    // a 0 returned ends the loop.
    for (win::HWND w = 0; (w = win::FindWindowEx(0, w, kMessageWindowClass, std::nullopt));)
        found.push_back(w);
    return found;
}

// The message window that is not `other`.
win::HWND WindowBesides(win::HWND other) {
    // Gives 0 when `other` is the only message window, so callers check the result before sending
    // to it.
    for (const win::HWND w : MessageWindows())
        if (w != other) return w;
    return 0;
}

constexpr std::uint32_t kOtherBrowser = 0x00ABCDEF;

// The browser helper of another process: once told that the message window is there, it finds
// it by its class and sends it records and halt checks about the window being read (its
// arguments: the signal's reading end and that window).
int SendAsTheBrowserHelper(const std::vector<std::string>& arguments) {
    // However long a loaded machine takes to set the control up; a parent that ends first
    // closes the pipe, which ends this wait too.
    if (arguments.size() != 2 || vl::testing::PipeSignal::WaitOn(arguments[0], 120'000) != 1)
        return 2;
    const auto reading = static_cast<std::uint32_t>(std::stoul(arguments[1]));
    // The class name is also asked for as the window's title, so this look-up is stricter than the
    // ones by class alone further down.
    const win::HWND target = win::FindWindow(kMessageWindowClass, kMessageWindowClass);
    if (!target) return 3;
    // The order is the script the parent test checks. Of the eight records, two have a wrong size
    // and one a wrong kind; another names a different browser and one has the unknown type 7. The
    // && chain stops at the first message that is not delivered.
    const bool sent =
        SendRecord(target, Record(1, u"javascript:void(0)", reading)) &&  // suppressed
        SendRecord(target, Record(1, u"http://x.test/", reading, kRecordSize - 1)) &&
        SendRecord(target, Record(1, u"http://x.test/", reading, kRecordSize + 1)) &&
        SendRecord(target, Record(1, u"http://x.test/", reading), 7) &&
        SendRecord(target, Record(1, u"http://x.test/", kOtherBrowser)) &&
        SendRecord(target, Record(7, u"http://x.test/", reading)) &&
        SendRecord(target, Record(1, u"http://next.test/", reading)) &&
        win::SendMessageTimeout(target, kHaltMessage, 0, win::LPARAM(kOtherBrowser),
                                win::SMTO_NORMAL, 5000)
                .status == win::SendStatus::Delivered &&
        win::SendMessageTimeout(target, kHaltMessage, 0, win::LPARAM(reading), win::SMTO_NORMAL,
                                5000)
                .status == win::SendStatus::Delivered &&
        SendRecord(target, Record(2, u"http://next.test/", kOtherBrowser));
    // The exit code tells the parent what went wrong: 1 for a message not delivered, 2 for bad
    // arguments or no signal, 3 for no message window.
    return sent ? 0 : 1;
}
// Registered while statics are initialised, so the fresh run of this program can find the entry by
// the name the test passes to it.
[[maybe_unused]] const bool kHelperRegistered =
    vl::testing::RegisterChildEntry("browser-helper", SendAsTheBrowserHelper);

// The helper starts first and waits on the pipe while this process sets up the control, the sink
// and the highlight. After the signal this thread has to pump messages, because a message sent
// from another process is handled only when the receiving thread attends to its queue.
TEST_F(MessageWindow, ASecondProcessHaltsTheWindowBeingReadAndReportsNavigations) {
    stillClock.reset();  // the helper's records are waited for on the real clock
    const Page page = Show("<p>First sentence here. Second one follows.</p>");
    const win::HWND reading = window();
    // Declared before the helper, which is given its reading end, so it also outlives the helper.
    vl::testing::PipeSignal windowReady;
    // A fresh run of this program, not a fork: the browser's threads run already, and a fork
    // would keep any lock they held at that moment (the allocator's) held in the child for ever.
    vl::testing::ChildProcess helper(vl::testing::FreshRun{
        "browser-helper", {windowReady.ReadingEnd(), std::to_string(std::uint32_t(reading))}});

    const Host host = StartControl();
    vl::testing::DispatchEventLog sink(host.control(), IID__DHtmlctrlEvents);
    std::vector<std::string> textsInEvents;
    // Only haltSpeech asks for the text, so four events leave two entries in textsInEvents.
    sink.handler = [&](DISPID id, DISPPARAMS&) {
        if (id == ie::haltSpeech) textsInEvents.push_back(host.text(ie::getText));
    };
    ASSERT_TRUE(win::model::ActivateWindow(browser.windows().frame));
    ASSERT_TRUE(host.yes(ie::startFromPoint, At(OnText(page, "First"))));
    ASSERT_TRUE(host.yes(ie::highlight));
    // The signal comes last: a record that arrived before the sink, the started unit and the
    // highlight were in place would leave nothing to observe.
    windowReady.Notify();

    ASSERT_TRUE(win::PumpUntil([&] { return sink.events.size() >= 4; }, win::Now() + 20s))
        << "the helper process ended with " << helper.Wait(0) << " (-1000: still running)";
    // Blocking without pumping works here because the fourth event comes from the helper's last
    // message, which has been answered by the time PumpUntil returns.
    EXPECT_EQ(helper.Wait(), 0);
    // The record for next.test gives the first two events, the halt check naming the window being
    // read gives the third, and the type 2 record gives the last. The other browser's type 1
    // record and halt check, the suppressed address and type 7 raise none.
    EXPECT_EQ(sink.ids(),
              (std::vector<DISPID>{ie::haltSpeech, ie::navStart, ie::haltSpeech, ie::navComplete}));
    EXPECT_EQ(U8(sink.events[0].args.at(0).ToString()), "nav");
    EXPECT_EQ(U8(sink.events[1].args.at(0).ToString()), "http://next.test/");
    EXPECT_EQ(sink.events[1].args.at(1).lVal, LONG(reading));
    EXPECT_EQ(U8(sink.events[2].args.at(0).ToString()), "halt");
    EXPECT_EQ(sink.events[3].args.at(1).lVal, LONG(kOtherBrowser)) << "whatever its window";
    EXPECT_EQ(textsInEvents,
              (std::vector<std::string>{"First sentence here. ", "First sentence here. "}))
        << "the host calls back into the control from its event";

    // Eight records arrive; the two of wrong size and the one of kind 7 stop before
    // processBhoEvent, which leaves five.
    EXPECT_EQ(Traced("MessageWndProc - WM_COPYDATA"), 8) << "every record is traced";
    EXPECT_EQ(Traced("** CHtmlctrlCtrl::processBhoEvent"), 5) << "the malformed three refused";
    EXPECT_EQ(Traced("## Default BHO event, not handled: 7"), 1);
    EXPECT_EQ(Traced("** CHtmlctrlCtrl::processBhoEvent  check URL: javascript:void(0)"), 1)
        << "a suppressed address is still checked";
    EXPECT_EQ(Markup(page).find("background"), std::string::npos)
        << "the highlight went with the first record for the window being read";
}

// On the virtual clock the first request comes at 0 ms and the second at 60 ms, which moves the
// due time from 100 to 160. Nothing has fired at 159 ms, and the single repaint comes at 160.
TEST_F(MessageWindow, RepaintRequestsRestartOneTimer) {
    win::ScopedVirtualClock clock;
    const Host host = StartControl();
    const win::HWND target = win::FindWindow(kMessageWindowClass, std::nullopt);
    const auto repaints = [&] {
        // The timer's message is handled only when the queue is pumped, so each count pumps first.
        // The count is cumulative, which is why the last check still expects 1.
        win::DoEvents();
        return Traced("CHtmlctrlCtrl::OnTimer - repaint");
    };
    win::SendMessage(target, kTimerRestartMessage, 0, 0);
    (*clock).Advance(60ms);
    EXPECT_EQ(repaints(), 0);
    win::SendMessage(target, kTimerRestartMessage, 0, 0);
    (*clock).Advance(99ms);
    EXPECT_EQ(repaints(), 0) << "counted from the second request";
    (*clock).Advance(1ms);
    EXPECT_EQ(repaints(), 1);
    (*clock).Advance(500ms);
    EXPECT_EQ(repaints(), 1) << "one action, then the timer is gone";
}

TEST_F(MessageWindow, EachInitMakesAWindowAndOnlyTheNewestGoesWithTheControl) {
    const win::HWND before = win::FindWindow(kMessageWindowClass, std::nullopt);
    // The test counts windows of this class in the whole process, so it must begin with none left
    // by an earlier test.
    EXPECT_EQ(before, 0u);
    win::HWND first = 0;
    {
        const Host host = StartControl();
        first = win::FindWindow(kMessageWindowClass, std::nullopt);
        // A second init on the same control succeeds and adds a window while the first stays.
        // Leaving the block then releases the control.
        EXPECT_TRUE(host.yes(ie::init));
        EXPECT_EQ(MessageWindows().size(), 2u);
    }
    EXPECT_TRUE(win::IsWindow(first));
    EXPECT_EQ(MessageWindows(), std::vector<win::HWND>{first});
    // What reaches a window whose control has gone is dropped.
    win::SendMessage(first, kHaltMessage, 0, 1);
    EXPECT_EQ(Traced("** CHtmlctrlCtrl::ProcessHaltEvent  exit"), 0);
    // No control is left to remove this window, and later tests that look one up by class in this
    // process would find it.
    win::DestroyWindow(first);
}

// Both sinks listen at once, and comparing the full list of ids shows that neither control hears a
// record sent to the other's window. The last record shows that the first control's window still
// leads to it after the second has gone.
TEST_F(MessageWindow, TwoControlsEachHearTheirOwnWindowAndTheFirstStillHearsAfterTheSecondGoes) {
    const Host one = StartControl();
    vl::testing::DispatchEventLog oneHeard(one.control(), IID__DHtmlctrlEvents);
    const win::HWND oneWindow = win::FindWindow(kMessageWindowClass, std::nullopt);
    // Type 2 is reported whatever window it names, so this test needs no page and no unit being
    // read.
    const auto complete = [](std::u16string_view address) {
        return Record(2, address, 0x00ABCDEF);
    };
    win::HWND twoWindow = 0;
    {
        const Host two = StartControl();
        vl::testing::DispatchEventLog twoHeard(two.control(), IID__DHtmlctrlEvents);
        // With two windows of one class, a search by class could return either, so the second is
        // found by excluding the first.
        twoWindow = WindowBesides(oneWindow);
        ASSERT_NE(twoWindow, 0u);
        EXPECT_TRUE(SendRecord(oneWindow, complete(u"http://one.test/")));
        EXPECT_TRUE(SendRecord(twoWindow, complete(u"http://two.test/")));
        // No pumping is needed: the sender and the window share a thread, so the record has been
        // handled when SendRecord returns.
        ASSERT_EQ(oneHeard.ids(), std::vector<DISPID>{ie::navComplete});
        EXPECT_EQ(U8(oneHeard.events[0].args.at(0).ToString()), "http://one.test/");
        ASSERT_EQ(twoHeard.ids(), std::vector<DISPID>{ie::navComplete});
        EXPECT_EQ(U8(twoHeard.events[0].args.at(0).ToString()), "http://two.test/");
    }
    EXPECT_FALSE(win::IsWindow(twoWindow)) << "the second control's window went with it";
    EXPECT_TRUE(SendRecord(oneWindow, complete(u"http://again.test/")));
    // The sink keeps its earlier event, so the new one is the second in the list.
    ASSERT_EQ(oneHeard.ids(), (std::vector<DISPID>{ie::navComplete, ie::navComplete}));
    EXPECT_EQ(U8(oneHeard.events[1].args.at(0).ToString()), "http://again.test/");
}

}  // namespace
}  // namespace vl::htmlctrl::testing
