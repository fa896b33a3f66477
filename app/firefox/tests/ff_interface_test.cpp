// The Firefox page reader as the main program reaches it: late-bound by member name, its events
// through a connection point, over real loopback with the test extension as the peer.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/firefox/FFInterface.h"
#include "app/firefox/tests/extension_peer.h"
#include "platform/base/text.h"
#include "platform/com/connection_point.h"
#include "platform/com/invoke.h"
#include "platform/com/safearray.h"
#include "platform/vb/error.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

namespace {

using namespace std::chrono_literals;
using vl::app::firefox::testing::PumpUntil;
using vl::app::firefox::testing::U8;
using namespace vl::app::firefox;
using vl::com::Variant;

// The main form's handler of the reader's events: one line per event.
class EventSink final : public vl::com::Object<vl::com::Dispinterface<__FFInterface, EventSink>> {
public:
    // Ties each event's name and dispatch id to its handler. The table is a static local, built on
    // the first call and shared by all sinks.
    static const vl::com::DispatchTable& DispatchTable() {
        using M = vl::com::DispatchMembers<EventSink>;
        static const vl::com::DispatchTable table{
            M::Method(u"Connection", kEventConnection, &EventSink::Connection),
            M::Method(u"Halt", kEventHalt, &EventSink::Halt),
            M::Method(u"NavComplete", kEventNavComplete, &EventSink::NavComplete),
            M::Method(u"NavStart", kEventNavStart, &EventSink::NavStart)};
        return table;
    }
    // The string belongs to the caller and is only viewed here; the line that is kept is a copy.
    HRESULT Connection(BSTR info) { return Add("Connection " + U8(vl::com::View(info))); }
    HRESULT Halt() {
        const HRESULT hr = Add("Halt");
        // Runs after the line is recorded, so a test whose hook lets the reader go still finds the
        // Halt in its place among the events.
        if (onHalt) onHalt();
        return hr;
    }
    HRESULT NavComplete(BSTR url, LONG wnd) {
        return Add("NavComplete " + U8(vl::com::View(url)) + " " + std::to_string(wnd));
    }
    HRESULT NavStart(BSTR url, LONG wnd) {
        return Add("NavStart " + U8(vl::com::View(url)) + " " + std::to_string(wnd));
    }

    // The events in the order they were raised. Tests clear it to count only what a later step
    // raises.
    std::vector<std::string> heard;
    std::function<void()> onHalt;

private:
    // Returns S_OK so that a handler can record its event and answer the caller in one statement.
    HRESULT Add(std::string line) {
        heard.push_back(std::move(line));
        return S_OK;
    }
};

// Each test gets a reader of its own with its bridge listening, the sink advised and the peer
// started but not connected. Tests that need a connection call Connect, and Served as well before
// they send requests.
class FFInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        FirefoxBridgeHost host;
        // Port 0 lets the system choose a free port; the number it chose is read back from the
        // listening socket below.
        host.listenPort = 0;
        host.textReaderTicked = [] { return false; };
        // This callback and the next read the fixture's fields at the time of the call, so a test
        // can change an option between two calls without making a new reader.
        host.selectionsOnly = [this] { return selectionsOnly; };
        host.highlightWords = [this] { return highlightWords; };
        host.stopSpeech = [this] { ++speechStops; };
        host.log = [this](std::u16string_view line) { log.push_back(U8(line)); };
        object = CreateFFInterface(std::move(host));
        // A second reference to the same object. Members are called by name through this one,
        // while the typed pointer gives the tests access to the bridge behind it.
        reader = vl::com::ComPtr<IDispatch>(object.get());

        vl::com::ComPtr<IConnectionPoint> point;
        ASSERT_EQ(object->FindConnectionPoint(IID___FFInterface, point.put()), S_OK);
        // Advised before Init starts the bridge, so that the first connection's event is not
        // missed.
        ASSERT_EQ(point->Advise(sink.get(), &cookie), S_OK);

        // Set before any connection is made, because the greeting already sends both colours, the
        // foreground first: "Backcolor:FF0000,FFFF00".
        Put(u"FgColor", Variant(u"FF0000"));
        Put(u"BgColor", Variant(u"FFFF00"));
        Call(u"Init");
        ASSERT_TRUE(object->socketManager());
        // Element 0 is the listening socket; the connections are the elements from 1 on.
        port = object->socketManager()->Winsock->sockMain(0).LocalPort();
        ext.Start(port);
    }
    void TearDown() override {
        ext.Stop();
        // The bridge is shut down here, while the fields its callbacks use still exist. A test may
        // have dropped the object or shut the bridge down itself, hence both checks.
        if (object && object->socketManager()) Call(u"ShutDown");
    }

    // A member called by name, as the main program calls it.
    Variant Call(std::u16string_view name, std::vector<Variant> args = {}) {
        Variant result;
        // A failed call is reported but does not end the test; the caller then gets the result as
        // it was left. A test that expects a failure uses Invoke and looks at the result code.
        EXPECT_EQ(Invoke(name, DISPATCH_METHOD, std::move(args), result), S_OK) << U8(name);
        return result;
    }
    HRESULT Invoke(std::u16string_view name, WORD flags, std::vector<Variant> args,
                   Variant& result) {
        // The name is looked up anew on every call, so a member missing from the reader shows as a
        // failed lookup and not as a failed call.
        DISPID id = 0;
        if (const HRESULT hr = vl::com::GetDispId(reader.get(), name, id); FAILED(hr)) return hr;
        return vl::com::Invoke(reader.get(), id, flags, std::move(args), &result);
    }
    void Put(std::u16string_view name, Variant value) {
        DISPID id = 0;
        ASSERT_EQ(vl::com::GetDispId(reader.get(), name, id), S_OK);
        ASSERT_EQ(vl::com::PutProperty(reader.get(), id, std::move(value)), S_OK);
    }
    // Connects the peer and waits until the greeting (address, hover, colours) is through.
    void Connect() {
        ext.Open(1);
        // The events are raised on this thread, so it must run its messages until the Connection
        // event has come; only then are the three commands of the greeting awaited.
        ASSERT_TRUE(PumpUntil([&] { return !sink->heard.empty(); }));
        ASSERT_TRUE(ext.WaitForCommands(3));
    }
    // Valid only between Init and ShutDown: outside that time there is no manager to refer to.
    SocketManager& bridge() { return *object->socketManager(); }
    // Waits until the peer has spoken (answered its greeting, say): the requests then wait for it.
    void Served() {
        ASSERT_TRUE(PumpUntil([&] { return bridge().Connected(); }));
    }

    vl::com::ComPtr<FFInterface> object;
    vl::com::ComPtr<IDispatch> reader;
    vl::com::ComPtr<EventSink> sink = vl::com::Make<EventSink>();
    DWORD cookie = 0;
    vl::app::firefox::testing::ExtensionPeer ext;
    int port = 0;
    bool selectionsOnly = false, highlightWords = true;
    // How often the bridge has asked its host to stop the speech.
    int speechStops = 0;
    std::vector<std::string> log;
};

TEST_F(FFInterfaceTest, ConnectionIsRaisedThenTheOptionsGoOut) {
    // Answers the address request of the greeting; this answer is also what makes the connection
    // one that has spoken.
    ext.Script("on JS:* text http://first.example/");
    Connect();
    EXPECT_EQ(ext.Commands(), (std::vector<std::string>{"JS:$ql_doReturn(document.location.href);",
                                                        "CY", "Backcolor:FF0000,FFFF00"}));
    ASSERT_EQ(sink->heard.size(), 1u);
    // Only the beginning is compared; what follows "URL = " is left open.
    EXPECT_EQ(sink->heard[0].rfind("Connection 1 -- URL = ", 0), 0u) << sink->heard[0];
    // Options sent after the greeting go to a connection that has spoken: the address answer.
    Served();

    // The hover switch the options send: selections only wins over colouring the words, and
    // neither leaves it as it was.
    struct Row {
        bool selectionsOnly, highlightWords, hoverBefore;
        const char* sent;
    };
    // The first two rows start from the opposite hover state, so the command must come from the
    // options; the last two differ only in that state, and the command follows it.
    const Row rows[] = {{true, true, true, "CN"},
                        {false, true, false, "CY"},
                        {false, false, true, "CY"},
                        {false, false, false, "CN"}};
    // Each SendOptions adds two commands, the hover switch and then the colours. Starting from the
    // greeting's three, the first row waits for five and reads the entries 3 and 4.
    std::size_t count = ext.Commands().size();
    for (const Row& row : rows) {
        selectionsOnly = row.selectionsOnly;
        highlightWords = row.highlightWords;
        bridge().HoverOnOff = row.hoverBefore;
        Call(u"SendOptions");
        count += 2;
        ASSERT_TRUE(ext.WaitForCommands(count));
        const std::vector<std::string> commands = ext.Commands();
        EXPECT_EQ(commands[count - 2], row.sent) << row.selectionsOnly << row.highlightWords;
        EXPECT_EQ(commands[count - 1], "Backcolor:FF0000,FFFF00");
    }
}

TEST_F(FFInterfaceTest, RequestsAnsweredByTheExtension) {
    ext.Script("on JS:* text http://first.example/");
    // The script line carries the accented letter as its UTF-8 bytes C3 A9, and the member must
    // give it back as the one character U+00E9.
    ext.Script("on GetSelectedText text h\xc3\xa9llo");
    ext.Script("on GetBodyText text the whole page");
    ext.Script("on P speech Play these");
    Connect();
    Served();  // requests go to a connection that has spoken

    EXPECT_EQ(Call(u"GetSelection", {Variant(LONG{0})}).ToString(), u"h\u00e9llo");
    EXPECT_FALSE(bridge().ReadyToSpeakFlag);
    EXPECT_EQ(Call(u"GetPageAsText").ToString(), u"the whole page");
    EXPECT_EQ(Call(u"GetSelectionPlay").ToString(), u"Play these");
    // The three requests together stop the speech once.
    EXPECT_EQ(speechStops, 1);
    // Each word has a numbered mark before it, and one more mark follows the last word: two words,
    // marks 0 to 2.
    EXPECT_EQ(Call(u"GetSpeechText").ToString(),
              u"<bookmark mark=\"0\"/>Play <bookmark mark=\"1\"/>these <bookmark mark=\"2\"/>");

    // The address known since the connection is answered without asking, read as a value too.
    Variant url;
    ASSERT_EQ(Invoke(u"getMainURL", DISPATCH_PROPERTYGET, {}, url), S_OK);
    EXPECT_EQ(url.ToString(), u"http://first.example/");
    EXPECT_EQ(Call(u"GetURL").ToString(), u"http://first.example/");
    ASSERT_TRUE(ext.WaitForCommands(6));
    // The list ends at P: neither getMainURL nor GetURL has added a second address request.
    EXPECT_EQ(ext.Commands(), (std::vector<std::string>{"JS:$ql_doReturn(document.location.href);",
                                                        "CY", "Backcolor:FF0000,FFFF00",
                                                        "GetSelectedText", "GetBodyText", "P"}));
}

TEST_F(FFInterfaceTest, TheAddressIsAskedForWhileNoneIsKnown) {
    // Answers scripted for the same command are used in order: this one serves the greeting, the
    // next one the request that GetURL sends.
    ext.Script("on JS:* none");  // the greeting's request goes unanswered
    ext.Script("on JS:* text https://asked.example/");
    Connect();
    // Needed because requests wait for a connection that has spoken, and with its address request
    // unanswered this one has said nothing yet.
    ext.Script("send speech Hovered text");  // it speaks, but the page's address is not known
    Served();
    EXPECT_EQ(Call(u"GetURL").ToString(), u"https://asked.example/");
    ASSERT_TRUE(ext.WaitForCommands(4));
    EXPECT_EQ(ext.Commands().back(), "JS:$ql_doReturn(document.location.href);");
}

TEST_F(FFInterfaceTest, NextSentenceWordsAndHighlighting) {
    // The first moveforward is answered with a sentence, the second with a stop, which stands for
    // there being no next sentence.
    ext.Script("on DoSelection:-1 speech Next words");
    ext.Script("on DoSelection:-1 stop");
    ext.Script("on JS:* text http://page.example/");
    Connect();
    Served();

    EXPECT_TRUE(Call(u"moveforward").ToBool());
    EXPECT_EQ(Call(u"GetText").ToString(), u"Next words");
    EXPECT_TRUE(Call(u"HasFocusChanged").ToBool());
    // The kind is checked as well as the value: the late-bound caller gets a 16-bit integer.
    const Variant size = Call(u"getSpeechTextArraySize");
    EXPECT_EQ(size.vt, VT_I2);
    // The two words and a closing entry that holds a single blank. Each word entry carries two
    // blanks after its word.
    EXPECT_EQ(size.ToLong(), 3);
    EXPECT_EQ(Call(u"getWordCount").ToLong(), 3);
    EXPECT_EQ(Call(u"getSpeechTextArrayEntry", {Variant(LONG{0})}).ToString(), u"Next  ");
    EXPECT_EQ(Call(u"getSpeechTextArrayEntry", {Variant(LONG{1})}).ToString(), u"words  ");
    EXPECT_EQ(Call(u"getSpeechTextArrayEntry", {Variant(LONG{2})}).ToString(), u" ");

    // No next sentence: False, the reader halts and its texts are gone.
    sink->heard.clear();
    EXPECT_FALSE(Call(u"moveforward").ToBool());
    EXPECT_EQ(sink->heard, std::vector<std::string>{"Halt"});
    EXPECT_EQ(Call(u"GetText").ToString(), u"");
    EXPECT_EQ(Call(u"getSpeechTextArraySize").ToLong(), 0);
    // The greeting, the two requests and the highlight taken off at the stop.
    const std::size_t before = 6;
    ASSERT_TRUE(ext.WaitForCommands(before));
    EXPECT_EQ(ext.Commands().back(), "DoSelection:-2");

    // Highlightword with -1 sends the same DoSelection:-1 that moveforward does. Were the scripted
    // stop still in force, the peer would answer it and the bridge would take the highlight off
    // once more, adding to the commands counted below.
    ext.Script("off DoSelection:-1");
    Call(u"Highlightword", {Variant(LONG{2})});
    Call(u"Highlightword", {Variant(LONG{-1})});
    Call(u"UnHighlightIt");
    Call(u"KillHover");
    EXPECT_TRUE(Call(u"FastForward").ToBool());
    // Cleared first, so that Hover has a switch to make: the last command expected is CY.
    bridge().HoverOnOff = false;
    Call(u"Hover", {Variant(LONG{5}), Variant(LONG{6})});
    // Six calls make nine commands, since some of them send more than one. Waiting for the full
    // count also keeps the iterator arithmetic below within the list.
    ASSERT_TRUE(ext.WaitForCommands(before + 9));
    const std::vector<std::string> commands = ext.Commands();
    EXPECT_EQ(std::vector<std::string>(commands.begin() + before, commands.end()),
              (std::vector<std::string>{"DoSelection:2", "DoSelection:-1", "DoSelection:-2",
                                        "DoSelection:-2", "S", "CN", "DoSelection:-2", "F", "CY"}));
}

TEST_F(FFInterfaceTest, NavigationHaltsStartsAndCompletesWithTheNewAddress) {
    ext.Script("on JS:* text http://first.example/");
    Connect();
    // Takes out the Connection event, so that the three events counted next are those of the
    // navigation.
    sink->heard.clear();
    ext.Script("send nav https://next.example/page");
    ASSERT_TRUE(PumpUntil([&] { return sink->heard.size() == 3; }));
    EXPECT_EQ(sink->heard, (std::vector<std::string>{"Halt", "NavStart https://next.example/page 0",
                                                     "NavComplete https://next.example/page 0"}));
    // The address comes from the notice itself; no request has to be made for it.
    EXPECT_EQ(Call(u"getMainURL").ToString(), u"https://next.example/page");
}

TEST_F(FFInterfaceTest, TheMainFormMayDropTheReaderInsideItsEvent) {
    Connect();
    // Held apart from the reader, so that the form can still be unloaded at the end: with the
    // object gone, TearDown has nothing left to call ShutDown on.
    const std::shared_ptr<WinSockHostForm> listener = object->socketManager()->Winsock;
    // Both of the test's references go in the middle of the event. The reader must last until it
    // has raised the two events that follow, and the sink is kept by the fixture.
    sink->onHalt = [&] {
        reader.reset();
        object.reset();
    };
    ext.Script("send nav https://next.example/");
    // Four, because the Connection event is still in the list as entry 0; Halt, NavStart and
    // NavComplete follow it.
    ASSERT_TRUE(PumpUntil([&] { return sink->heard.size() == 4; }));
    EXPECT_EQ(sink->heard[1], "Halt");
    EXPECT_EQ(sink->heard[3], "NavComplete https://next.example/ 0");
    listener->Unload();
}

// Unanswered requests end on their time bound with nothing, never with an earlier answer.
TEST_F(FFInterfaceTest, UnansweredRequestsEndOnTheirBoundWithNothing) {
    // Each request is answered once and then no more. The first answers are collected below, so
    // that an old one kept by mistake would show up in place of the empty result.
    ext.Script("on GetSelectedText text earlier selection");
    ext.Script("on GetSelectedText none");
    ext.Script("on GetBodyText text earlier page");
    ext.Script("on GetBodyText none");
    ext.Script("on P speech earlier play");
    ext.Script("on P none");
    ext.Script("on DoSelection:-1 none");
    ext.Script("on JS:* text http://page.example/");  // the greeting, then no more
    ext.Script("on JS:* none");
    Connect();
    Served();
    EXPECT_EQ(Call(u"GetSelection", {Variant(LONG{0})}).ToString(), u"earlier selection");
    EXPECT_EQ(Call(u"GetPageAsText").ToString(), u"earlier page");
    EXPECT_EQ(Call(u"GetSelectionPlay").ToString(), u"earlier play");

    bridge().CurrentURL.clear();  // forgotten: the address is asked for again
    // Started only after the answered requests, whose replies come from the peer in real time.
    // From here on the clock moves forward by itself, so the bounds run out without being waited
    // for in real time.
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    struct Row {
        const char16_t* member;
        std::vector<Variant> args;
        std::chrono::milliseconds bound;
    };
    // Each member is paired with the bound of its own wait, so a request that used another one's
    // bound would fail unless the two were nearly equal.
    const Row rows[] = {{u"GetSelection", {Variant(LONG{0})}, kSelectionWait},
                        {u"GetPageAsText", {}, kPageTextWait},
                        {u"GetSelectionPlay", {}, kPlaySelectionWait},
                        {u"GetURL", {}, kAddressWait},
                        {u"moveforward", {}, kNextSentenceWait}};
    for (const Row& row : rows) {
        const auto start = vl::win::Now();
        const Variant result = Call(row.member, row.args);
        const auto waited = vl::win::Now() - start;
        EXPECT_GE(waited, row.bound) << U8(row.member);
        // A wait may overrun its bound by less than 100 ms of virtual time; it must not run into a
        // second wait.
        EXPECT_LT(waited, row.bound + 100ms) << U8(row.member);
        // Of these members moveforward answers with a Boolean, so its "nothing" is False; for the
        // others it is an empty string.
        if (result.vt == VT_BOOL) {
            EXPECT_FALSE(result.ToBool()) << U8(row.member);
        } else {
            EXPECT_EQ(result.ToString(), u"") << U8(row.member);
        }
    }
}

// The peer is never connected here, so these answers cannot depend on the extension. A caller
// bound by name sees the kind of a result too, hence the check of both kind and value.
TEST_F(FFInterfaceTest, FixedAnswersKeepTheirKinds) {
    struct Row {
        const char16_t* member;
        std::vector<Variant> args;
        VARTYPE vt;
        long value;
    };
    // True reads as -1 when a Boolean variant is turned into a number, as VARIANT_TRUE is -1; that
    // is the value given for the members that answer True.
    const Row rows[] = {
        {u"isHoverable", {Variant(LONG{1}), Variant(LONG{2})}, VT_BOOL, -1},
        {u"getCursorX", {}, VT_I4, 0},
        {u"getCursorHwnd", {}, VT_I4, 0},
        {u"FindIE", {}, VT_I2, 0},
        {u"getTextType", {}, VT_I2, 99},
        {u"Rewind", {}, VT_I2, 0},
        {u"resethover", {}, VT_I2, 0},
        {u"StartFromPoint", {Variant(LONG{1}), Variant(LONG{2})}, VT_BOOL, -1},
        {u"StartFromHWND", {Variant(LONG{7})}, VT_BOOL, -1},
        {u"UnHighlight", {}, VT_BOOL, 0},
        {u"stopSpeechNow", {}, VT_BOOL, 0},
        {u"CanFastForward", {}, VT_BOOL, 0},
        {u"highlight", {}, VT_BOOL, -1},
        {u"getSpeechTextLinkStart", {Variant(LONG{0})}, VT_EMPTY, 0},
        {u"getOrigTextArrayEntry", {Variant(LONG{0})}, VT_EMPTY, 0},
        {u"HeaderParse", {}, VT_EMPTY, 0},
    };
    for (const Row& row : rows) {
        const Variant result = Call(row.member, row.args);
        EXPECT_EQ(result.vt, row.vt) << U8(row.member);
        // An empty variant has no value to compare; its kind says everything.
        if (row.vt != VT_EMPTY) {
            EXPECT_EQ(result.ToLong(), row.value) << U8(row.member);
        }
    }
    const Variant array = Call(u"GetSpeechArray");
    // VT_ARRAY is a flag combined with the element type, so it is tested as a bit. The array is
    // there but has no elements.
    EXPECT_TRUE(array.vt & VT_ARRAY);
    EXPECT_EQ(vl::com::SafeArray::CopyOf(array.parray).Count(), 0u);
    // Its own stop flag flips on every call.
    EXPECT_FALSE(Call(u"StopSpeechOnlyCalled").ToBool());
    EXPECT_TRUE(Call(u"StopSpeechOnlyCalled").ToBool());
}

TEST_F(FFInterfaceTest, SocketManFlagsByNameAndShutDown) {
    Variant socketMan;
    ASSERT_EQ(Invoke(u"SocketMan", DISPATCH_PROPERTYGET, {}, socketMan), S_OK);
    ASSERT_EQ(socketMan.vt, VT_DISPATCH);
    // Borrowed from the variant, which holds the reference: the pointer may be used only until
    // socketMan is filled again further down.
    IDispatch* flags = socketMan.pdispVal;
    DISPID ready = 0, stopOnly = 0, called = 0;
    ASSERT_EQ(vl::com::GetDispId(flags, u"ReadyToSpeakFlag", ready), S_OK);
    ASSERT_EQ(vl::com::GetDispId(flags, u"StopSpeechOnly", stopOnly), S_OK);
    ASSERT_EQ(vl::com::GetDispId(flags, u"StopSpeechOnlyCalled", called), S_OK);
    EXPECT_EQ(vl::com::PutProperty(flags, ready, Variant(true)), S_OK);
    // The flag set by name is the field that the bridge itself uses, and HasFocusChanged answers
    // from it.
    EXPECT_TRUE(bridge().ReadyToSpeakFlag);
    EXPECT_TRUE(Call(u"HasFocusChanged").ToBool());
    bridge().StopSpeechOnly = true;
    Variant was;
    EXPECT_EQ(vl::com::CallMethod(flags, called, {}, &was), S_OK);
    // Calling the member gives the value the flag had and clears it, unlike the reader's own
    // member of the same name, which flips on each call.
    EXPECT_TRUE(was.ToBool());
    EXPECT_FALSE(bridge().StopSpeechOnly);

    Connect();
    Call(u"ShutDown");
    EXPECT_TRUE(ext.process().WaitForLine("closed 1"));
    EXPECT_FALSE(object->socketManager());
    // The bridge is gone: a member that needs it raises "Object variable not set" to the caller.
    Variant result;
    // Goes through Invoke because Call would count the failure against the test. The error raised
    // inside must reach the caller as a result code and not as an exception.
    EXPECT_EQ(Invoke(u"GetText", DISPATCH_METHOD, {}, result), vl::vb::HResultOf(91));
    // This property can still be read after the shutdown: it gives an object variant with a null
    // pointer instead of an error. Filling the variant again also releases what it held, so flags
    // is not used past this point.
    ASSERT_EQ(Invoke(u"SocketMan", DISPATCH_PROPERTYGET, {}, socketMan), S_OK);
    EXPECT_EQ(socketMan.vt, VT_DISPATCH);
    EXPECT_EQ(socketMan.pdispVal, nullptr);
}

}  // namespace
