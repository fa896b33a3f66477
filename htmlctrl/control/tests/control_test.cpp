// The control as its hosts see it: the dispatch interface member by member, the property rules,
// the guard at the dispatch boundary, and the whole host set-up by ProgID in a machine root,
// driving the engine by DISPID on a model page with an event sink.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "htmlctrl/control/tests/host_kit.h"
#include "htmlctrl/desktop/qlWindowFinderClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "platform/com/creation.h"
#include "platform/html/faults.h"
#include "platform/testing/dispatch_event_log.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_walk.h"

namespace vl::htmlctrl::testing {
namespace {

namespace ie = HtmlctrlIE;

// One expected method of the dispatch table; params leaves out the return value, which is held in
// result.
struct MemberRow {
    DISPID id;
    const char* name;
    std::vector<VARTYPE> params;
    VARTYPE result;
};

// The methods as hosts call them: arguments by value, a window as a 32-bit integer.
const std::vector<MemberRow> kMethods = {
    {26, "findIE", {}, VT_I4},
    {27, "getCursorX", {}, VT_I4},
    {28, "getCursorY", {}, VT_I4},
    {29, "getCursorHwnd", {}, VT_I4},
    {30, "startFromPoint", {VT_I4, VT_I4}, VT_BOOL},
    {31, "init", {}, VT_BOOL},
    {32, "highlight", {}, VT_BOOL},
    {33, "unhighlight", {}, VT_BOOL},
    {34, "highlightWord", {VT_I4}, VT_BOOL},
    {35, "getText", {}, VT_BSTR},
    {36, "getSpeechText", {}, VT_BSTR},
    {37, "countWords", {}, VT_I4},
    {38, "getMainURL", {}, VT_BSTR},
    {39, "getActiveURL", {}, VT_BSTR},
    {40, "getWordCount", {}, VT_I4},
    {41, "sleep", {VT_I4}, VT_EMPTY},
    {42, "hasFocusChanged", {}, VT_BOOL},
    {43, "resetFocusChanged", {}, VT_EMPTY},
    {44, "getTextType", {}, VT_I2},
    {45, "fastForward", {}, VT_BOOL},
    {46, "rewind", {}, VT_BOOL},
    {47, "startFromHwnd", {VT_I4}, VT_BOOL},
    {48, "hover", {VT_I4, VT_I4}, VT_BOOL},
    {49, "isHoverable", {VT_I4, VT_I4}, VT_BOOL},
    {50, "noReset", {}, VT_EMPTY},
    {51, "killHover", {}, VT_BOOL},
    {52, "enableSpeechHighlight", {}, VT_BOOL},
    {53, "canSpeechHighlight", {}, VT_BOOL},
    {54, "disableSpeechHighlight", {}, VT_BOOL},
    {55, "startSession", {}, VT_BOOL},
    {56, "areWindowsBusy", {}, VT_BOOL},
    {57, "getSelection", {VT_I4}, VT_BSTR},
    {58, "headerParse", {VT_I4}, VT_BOOL},
    {59, "headerData", {}, VT_BSTR},
    {60, "canFastForward", {}, VT_BOOL},
    {61, "ignore", {}, VT_BOOL},
    {62, "getSpeechTextArraySize", {}, VT_I4},
    {63, "getSpeechTextArrayEntry", {VT_I4}, VT_BSTR},
    {64, "getSpeechTextLinkStart", {VT_I4}, VT_BOOL},
    {65, "getSpeechTextLinkEnd", {VT_I4}, VT_BOOL},
    {66, "resetHover", {}, VT_BOOL},
    {67, "getOrigTextArrayEntry", {VT_I4}, VT_BSTR},
    {68, "getOrigTextArraySize", {}, VT_I4},
    {69, "scrollToCurrentText", {}, VT_BOOL},
    {-552, "AboutBox", {}, VT_EMPTY},
};

// The properties 1 to 25 by their automation type.
const std::vector<VARTYPE> kPropertyTypes = {
    VT_BSTR, VT_BOOL, VT_BOOL, VT_I4,   VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_I2,
    VT_BSTR, VT_BSTR, VT_BSTR, VT_BOOL, VT_BOOL, VT_BOOL, VT_BOOL, VT_BOOL, VT_BOOL,
    VT_BOOL, VT_BOOL, VT_BOOL, VT_BOOL, VT_BOOL, VT_BOOL, VT_BOOL};

TEST(ControlDispatch, EveryMemberHasItsNameArgumentsAndResult) {
    const com::DispatchTable& table = CHtmlctrlCtrl::DispatchTable();
    // A property counts twice, once for its get and once for its put, so 25 properties and 45
    // methods make 95 entries. An extra member that no row names would show up only in this count.
    EXPECT_EQ(table.members().size(), 2 * kPropertyTypes.size() + kMethods.size());
    for (DISPID id = 1; id <= DISPID(kPropertyTypes.size()); ++id) {
        SCOPED_TRACE(U8(ie::kMemberNames[id - 1]));
        const VARTYPE type = kPropertyTypes[id - 1];
        const auto* get = table.Find(id, DISPATCH_PROPERTYGET);
        const auto* put = table.Find(id, DISPATCH_PROPERTYPUT);
        // Stops the test before a missing entry is dereferenced below.
        ASSERT_TRUE(get && put);
        EXPECT_EQ(get->name, ie::kMemberNames[id - 1]);
        EXPECT_EQ(get->result, type);
        EXPECT_EQ(put->params, std::vector<VARTYPE>{type});
    }
    for (const MemberRow& row : kMethods) {
        SCOPED_TRACE(row.name);
        const auto* member = table.Find(row.id, DISPATCH_METHOD);
        ASSERT_TRUE(member);
        EXPECT_EQ(U8(member->name), row.name);
        EXPECT_EQ(member->params, row.params);
        EXPECT_EQ(member->result, row.result);
        // AboutBox has the negative id -552, which cannot index the name list; the other ids start
        // at 1, so their names sit at id - 1.
        if (row.id > 0) {
            EXPECT_EQ(U8(ie::kMemberNames[row.id - 1]), row.name) << "shared header";
        }
    }
}

class Control : public ControlHostTest {};

TEST_F(Control, PropertiesReadBackTheirOwnDefaults) {
    // A program folder whose path is longer than 2048 characters keeps it whole.
    std::string folder = win::Machine::InstalledProgramFolder().string();
    // Each round adds a slash and 210 letters, so ten rounds add 2110 characters, which alone
    // passes 2048. The length is spread over several folder names rather than put into one very
    // long name.
    for (int i = 0; i < 10; ++i)
        folder += "/" + std::string(210, 'a');
    // Set before the control is made, so that a default path worked out during its creation
    // already uses the long folder.
    setenv("VOCALINE_PROGRAM_FOLDER", folder.c_str(), 1);
    const Host host = MakeControl();
    const std::u16string iniFile = host.get(ie::iniFile).ToString();
    EXPECT_EQ(iniFile, win::JoinPath(win::Machine::ProgramFolder(), u"html.ini"));
    EXPECT_GT(iniFile.size(), 2048u);
    // Starts at 2 because property 1, the ini file, has a default that is not empty and was
    // checked above.
    for (DISPID id = 2; id <= DISPID(kPropertyTypes.size()); ++id) {
        SCOPED_TRACE(U8(ie::kMemberNames[id - 1]));
        const com::Variant value = host.get(id);
        EXPECT_EQ(value.vt, kPropertyTypes[id - 1]);
        // Strings must be empty. Numbers and booleans are both judged through ToBool, so a numeric
        // 0 counts as false, and canHighlight is the one property expected to be true.
        if (value.vt == VT_BSTR)
            EXPECT_EQ(U8(value.ToString()), "");
        else
            EXPECT_EQ(value.ToBool(), id == ie::canHighlight);  // doHoverPaint too, doColor too
    }
}

TEST_F(Control, ABoolPutIsStoredAsOneAndReachesTheSwitches) {
    CHtmlctrlCtrl* control = nullptr;
    com::ComPtr<IDispatch> dispatch;
    ASSERT_EQ(CreateHtmlctrlCtrl(IID_IDispatch, dispatch.put_void()), S_OK);
    // A borrowed pointer for looking at the stored number behind the dispatch interface; dispatch
    // holds the reference that keeps the object alive.
    control = static_cast<CHtmlctrlCtrl*>(dispatch.get());
    const Host host(dispatch);
    for (DISPID id : {ie::digForWindow, ie::doChunk, ie::hyperlinks, ie::requireSelectionForBuild,
                      ie::hoverShade}) {
        // A put of 5 shows the three forms apart: the control stores 1, neither 5 nor -1, while
        // the host reads back VARIANT_TRUE, which is -1.
        host.put(id, com::Variant(LONG(5)));
        EXPECT_EQ(control->storedNumber(id), 1) << U8(ie::kMemberNames[id - 1]);
        EXPECT_EQ(host.get(id).boolVal, VARIANT_TRUE);
    }
    // These objects are reached without the control, so a true answer shows that the put was
    // passed on and not merely stored.
    EXPECT_TRUE(qlWindowFinder().digForWindow());
    EXPECT_TRUE(qlSwitches().doChunk());
    EXPECT_TRUE(qlBuildOptions().hyperlinks());
    EXPECT_TRUE(qlBuildOptions().requireSelectionForBuild());
    // The other direction: false must reach the switches and be stored as 0.
    host.put(ie::doColor, com::Variant(false));
    EXPECT_FALSE(qlSwitches().doColor());
    EXPECT_EQ(control->storedNumber(ie::doColor), 0);
    // A colour that is not six hex digits reads back as put.
    host.put(ie::fgColor, com::Variant(u"red"));
    EXPECT_EQ(U8(host.get(ie::fgColor).ToString()), "red");
}

TEST_F(Control, EveryPutButContReadMarksTheControlModified) {
    for (DISPID id = 1; id <= DISPID(kPropertyTypes.size()); ++id) {
        SCOPED_TRACE(U8(ie::kMemberNames[id - 1]));
        com::ComPtr<IDispatch> dispatch;
        // Each property gets a new control, since the modified mark left by one put would hide
        // whether the next put sets it.
        ASSERT_EQ(CreateHtmlctrlCtrl(IID_IDispatch, dispatch.put_void()), S_OK);
        const auto* control = static_cast<CHtmlctrlCtrl*>(dispatch.get());
        ASSERT_FALSE(control->isModified());
        const Host host(dispatch);
        // The value read back: a put of the same value still runs the handler.
        host.put(id, id == ie::iniFile ? com::Variant(iniPath) : host.get(id));
        EXPECT_EQ(control->isModified(), id != ie::contRead);
    }
}

TEST_F(Control, FixedAnswersAndANegativeSleep) {
    const Host host = MakeControl();
    // No page has been shown at this point, and the answers are still plain values: -1 for the
    // count and empty text for both addresses.
    EXPECT_EQ(host.call(ie::countWords).lVal, -1);
    EXPECT_EQ(host.text(ie::getMainURL), "");
    EXPECT_EQ(host.text(ie::getActiveURL), "");

    // On a virtual clock a wait that never ends would hang here.
    win::ScopedVirtualClock clock;
    const auto before = win::Now();
    // Taken as an unsigned number of milliseconds, -1 would be 4294967295, which is also the Win32
    // value for an endless wait. Both -1 and 0 must return with the clock unmoved.
    host.call(ie::sleep, {com::Variant(LONG(-1))});
    host.call(ie::sleep, {com::Variant(LONG(0))});
    EXPECT_EQ(win::Now(), before);
}

// A host that pauses inside its own timer tick must not find the tick, or anything else waiting
// for its thread, running inside the pause.
TEST_F(Control, SleepBlocksTheThreadAndRunsNothingMeanwhile) {
    const Host host = MakeControl();
    win::ScopedVirtualClock clock{win::VirtualTime::AutoAdvance};
    int ticks = 0, posted = 0;
    // The timer has no window, so the id that SetTimer returns is the only handle for killing it.
    // Its period of 50 ms passes six times within the 333 ms sleep.
    const win::UINT_PTR timer =
        win::SetTimer(0, 0, 50, [&](win::HWND, win::UINT_PTR, std::uint32_t) { ++ticks; });
    // Waits in this thread's own queue, so it would run during the sleep if the sleep handled
    // messages.
    win::PostClosure(win::CurrentThreadId(), [&] { ++posted; });
    const auto before = win::Now();
    host.call(ie::sleep, {com::Variant(LONG(333))});
    EXPECT_EQ(win::Now() - before, win::Millis(333));
    EXPECT_EQ(ticks, 0) << "the timer is due, but the thread slept";
    EXPECT_EQ(posted, 0);
    // The first point at which the thread handles messages: the closure runs, and the six missed
    // periods come out as a single tick.
    win::DoEvents();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(ticks, 1) << "one tick however many intervals passed";
    // The callback holds a reference to the local ticks, so the timer must not outlive this
    // function.
    win::KillTimer(0, timer);
}

TEST_F(Control, WhatAMemberThrowsIsTracedAndAnswersAnEmptyResult) {
    struct Thrower {
        HRESULT fails(LONG, BSTR*) { throw std::runtime_error("no memory"); }
    };
    com::DispatchMember member =
        com::DispatchMembers<Thrower>::Function(u"fails", 7, &Thrower::fails);
    // The guard goes on before the table is built from the member, so that the table's entry is
    // the guarded one.
    GuardAtDispatchBoundary(member);
    const com::DispatchTable table{member};
    Thrower target;
    com::Variant result;
    DISPPARAMS params{};
    com::Variant argument(LONG(1));
    params.rgvarg = &argument;
    // Only the LONG is counted as an argument; the BSTR* of fails is its return value and comes
    // back through result.
    params.cArgs = 1;
    EXCEPINFO error{};
    // The exception must not cross the dispatch call: the host sees success with an empty string,
    // and the failure shows only in the trace, as the member's name followed by the exception's
    // text.
    EXPECT_EQ(
        table.Invoke(&target, 7, IID_NULL, DISPATCH_METHOD, &params, &result, &error, nullptr),
        S_OK);
    EXPECT_EQ(U8(result.ToString()), "");
    EXPECT_TRUE(traced.has("CHtmlctrlCtrl - failed: fails: no memory", TraceKind::Error));
}

// The host's whole path through the registered component.
TEST_F(Control, ARegisteredControlIsCreatedByProgIdAndDrivenByDispid) {
    // Creation by ProgID needs the registration first; the end of the test removes it again and
    // checks that creation then fails.
    ASSERT_EQ(com::RegisterServer(VLHTMLCTRL_MODULE), S_OK);
    com::ComPtr<IDispatch> dispatch;
    ASSERT_EQ(com::CoCreate(kHtmlctrlProgId, dispatch), S_OK);
    {
        // The host and the sink live in this inner block, so that whatever they hold on the
        // control is released before dispatch.reset() is expected to destroy it.
        const Host host(dispatch);
        vl::testing::DispatchEventLog sink(dispatch.get(), IID__DHtmlctrlEvents);
        EXPECT_TRUE(sink.advised());
        host.put(ie::iniFile, com::Variant(iniPath));
        EXPECT_TRUE(host.yes(ie::init));
        // init has created the message window, whose title equals its class name, so the search
        // can give both.
        EXPECT_NE(win::FindWindow(u"VL4WebMessageWindow", u"VL4WebMessageWindow"), 0u);

        const Page page = Show("<p>First sentence here. Second one follows.</p>");
        ASSERT_TRUE(win::model::ActivateWindow(browser.windows().frame));
        const win::POINT at = OnText(page, "First");
        EXPECT_TRUE(host.yes(ie::isHoverable, At(at)));
        EXPECT_TRUE(host.yes(ie::hover, At(at)));
        // The same point a second time: the first call starts the hover and this next step settles
        // it, after which readyToSpeak is true.
        EXPECT_TRUE(host.yes(ie::hover, At(at)));
        EXPECT_TRUE(host.get(ie::readyToSpeak).ToBool())
            << "settled on the next step ([hover] time=1)";
        EXPECT_TRUE(host.yes(ie::startFromPoint, At(at)));
        EXPECT_TRUE(host.yes(ie::startSession));
        EXPECT_EQ(host.call(ie::getTextType).vt, VT_I2);
        const std::string speech = host.text(ie::getSpeechText);
        EXPECT_NE(speech.find("First"), std::string::npos) << speech;
        EXPECT_NE(speech.find("<bookmark mark='"), std::string::npos) << speech;
        // The entries are the three words of the first sentence, counted from 0, so entry 1 is
        // "sentence " with its trailing blank. The second sentence is not among them.
        EXPECT_EQ(host.call(ie::getSpeechTextArraySize).lVal, 3);
        EXPECT_EQ(host.text(ie::getOrigTextArrayEntry, {com::Variant(LONG(1))}), "sentence ");
        EXPECT_TRUE(host.yes(ie::highlight));
        EXPECT_TRUE(host.yes(ie::highlightWord, {com::Variant(LONG(0))}));
        EXPECT_TRUE(host.yes(ie::highlightWord, {com::Variant(LONG(1))}));
        // The selection on the page must match entry 1 of the original text exactly, blank
        // included, so that word numbers and page positions stay in step.
        EXPECT_EQ(SelectionText(page), "sentence ");
        // -1 names no word, yet the call is expected to succeed.
        EXPECT_TRUE(host.yes(ie::highlightWord, {com::Variant(LONG(-1))}));
        EXPECT_TRUE(host.yes(ie::unhighlight));
        EXPECT_TRUE(sink.events.empty()) << "nothing fires without the browser helper";
    }
    dispatch.reset();
    // Any title is accepted here, so no window of the class may be left once the last reference to
    // the control has gone.
    EXPECT_EQ(win::FindWindow(u"VL4WebMessageWindow", std::nullopt), 0u) << "went with it";
    ASSERT_EQ(com::RegisterServer(VLHTMLCTRL_MODULE, /*unregister=*/true), S_OK);
    EXPECT_NE(com::CoCreate(kHtmlctrlProgId, dispatch), S_OK);
}

}  // namespace
}  // namespace vl::htmlctrl::testing
