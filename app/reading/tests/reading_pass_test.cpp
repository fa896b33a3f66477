// The hover reader's pass on the model desktop: the window under the pointer and the user's
// settings in, what the pass did out (which reader ran, whether speech was stopped, the selection
// hook, the cursors, whether the pass counts as read); the PDF peer's wake-up heard by another
// process; the Firefox bridge's repair; and the accessibility readers of pages and Flash.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/mainform/frmMainAct.h"
#include "app/reading/VLConds.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain_browser.h"
#include "app/shell/tests/site_fixture.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/invoke.h"
#include "platform/com/object.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/forms/control_kind.h"
#include "platform/oleacc/model.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"
#include "tests/bus/receiver_process.h"

namespace vl::app::testing {
namespace {

constexpr const char* kHtmlctrl = "VL4WebReader.VLctrl.1";

// The windows of the desktop the pass looks at, side by side.
enum class Over {
    DesktopIcons,
    Toolbar,
    ExplorerChrome,
    ExplorerPage,
    PageDropDown,
    Flash,
    WordInExplorer,
    FirefoxPage,
    Menu,
    Dialog,
    Translator,
    PageUnderTranslator,  // a page while the translator shows
};

// The program's main form, whose URL finder the site check asks about the page: the page the
// finder shows no address for is on no listed site and may be read.
class ReadingPassTest : public SiteFormTest {
protected:
    void SetUp() override {
        SiteFormTest::SetUp();
        form_ = form;
        auto& access = form_->access();
        access.Quit();
        access.StopAll = [this] { ++raisedStops_; };
        access.AccessibilityText = [this](std::u16string_view, std::u16string_view text,
                                          std::int32_t status, std::int32_t, std::int32_t) {
            if (status == 4) spoken_.emplace_back(text);
        };
        program.state.frmMainAct.TranslatorWindowTitle = u"Translator";
    }
    void TearDown() override {
        modMain::RemoveMouseHook(program);
        SiteFormTest::TearDown();
    }

    VLConds& access() { return form_->access(); }

    // Runs one pass with the pointer in the middle of `window` (or at `point`).
    static win::POINT Middle(win::HWND window) {
        const win::RECT r = win::GetWindowRect(window);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void PassOver(win::HWND window) { PassAt(Middle(window)); }
    void PassAt(win::POINT point) {
        desktop::model::MovePointer(point);
        htmlCallsBefore_ = Calls(kHtmlctrl).size();
        stopsBefore_ = StopAllCalls();
        raisedStops_ = 0;
        spoken_.clear();
        access().RetrieveWindowText();
    }

    // The highlight control's calls since the pass began.
    std::vector<std::string> HtmlCallsOfPass() const {
        const auto calls = Calls(kHtmlctrl);
        return {calls.begin() + std::ptrdiff_t(std::min(htmlCallsBefore_, calls.size())),
                calls.end()};
    }
    // What the pass handed to a reader: the page reader, told by how it set the highlight
    // control's continuous reading (the read-once reader turns it off, continuous reading on);
    // "accessibility" for text raised through accessibility.
    std::u16string Reader() const {
        std::u16string reader;
        for (const std::string& call : HtmlCallsOfPass()) {
            if (call == "contRead(False)") reader += u"OnceReadIE";
            if (call == "contRead(True)") reader += u"ContinuousReadIE";
        }
        if (!spoken_.empty()) reader += u"accessibility";
        return reader;
    }
    int StopAllCalls() const {
        return static_cast<int>(std::ranges::count(logged, u"modMain.StopAll"));
    }

    std::shared_ptr<frmMainAct> form_;
    std::size_t htmlCallsBefore_ = 0;
    int stopsBefore_ = 0;
    int raisedStops_ = 0;
    std::vector<std::u16string> spoken_;
};

struct Row {
    const char* name;
    Over over;
    std::function<void(Program&, frmMainAct&, VLConds&)> settings;
    // Expected:
    std::u16string_view reader;
    bool raisedStop;    // the reader's StopAll (a change of window)
    bool stoppedAll;    // the program's stop of all reading
    bool hooked;        // the selection hook is in
    int selectionKind;  // -1: left alone
    int cursors;        // 1: left alone (the block-speech set put in before the pass)
    bool lastPassRead;  // true before the pass
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class ReadingPass : public ReadingPassTest, public ::testing::WithParamInterface<Row> {};

// The settings every row starts from: speech on, words highlighted, Firefox handled by
// accessibility (no bridge), options read aloud, no selection mode.
void Baseline(ProgramState& s, frmMainAct& form) {
    // The boxes first: their clicks set flags of their own.
    form.chkSpeech->Value(1);
    form.chkContRead->Value(0);
    form.chkShowIcon->Value(0);
    s.modMain.gblnSpeakSelections = false;
    s.modMain.gblnSpeechEnabled = true;
    s.modMain.gblnHighlight = true;
    s.modMain.gblnReadOptions = true;
    s.modMain.gblnFirefoxSupported = true;
    s.modMain.gblnFirefoxByAccessibility = true;
    s.modMain.gblnVoiceSupportsEvents = true;
    s.modMain.gblnLastPassRead = true;
    s.modHook.gintCursorSet = 1;
}

TEST_P(ReadingPass, WindowAndSettingsDecideWhatIsRead) {
    const Row& row = GetParam();
    desktop::model::Program browser{u"iexplore.exe"};
    desktop::model::Program office{u"iexplore.exe"};
    desktop::model::Program firefox{u"firefox.exe"};
    desktop::model::Program others{u"other.exe"};
    using namespace desktop::model;
    const auto icons = BuildDesktopIcons(others);
    const auto ie = BuildInternetExplorer(browser, u"Page", {0, 0, 400, 400});
    const win::HWND flash = browser.CreateWindow({.className = u"MacromediaFlashPlayerActiveX",
                                                  .title = u"Movie",
                                                  .style = win::WS_VISIBLE,
                                                  .rect = {10, 10, 110, 60},
                                                  .parent = ie.document});
    // The page answers accessibility with its heading.
    oleacc::model::RegisterAccessible(ie.document, {.rect = win::GetWindowRect(ie.document),
                                                    .role = LONG(oleacc::ROLE_SYSTEM_DOCUMENT),
                                                    .name = u"Welcome"});
    const auto word =
        BuildInternetExplorer(office, u"Letter", {420, 0, 820, 400}, BrowserContent::WordDocument);
    const auto ff = BuildFirefox(firefox, u"Page", {840, 0, 1240, 400});
    const win::HWND dropDown = BuildDropDownList(browser, {1300, 0, 1400, 100});
    const win::HWND menu = BuildMenu(others, {0, 450, 100, 550});
    const auto dialog = BuildDialog(others, u"Question", u"Sure?", {150, 450, 450, 650});
    const win::HWND toolbar = others.CreateWindow({.className = std::u16string(forms::kFormClass),
                                                   .title = u"Vocaline 6 Toolbar",
                                                   .style = win::WS_VISIBLE,
                                                   .rect = {500, 450, 700, 500}});
    const win::HWND translator =
        others.CreateWindow({.className = std::u16string(forms::kFormClass),
                             .title = u"Translator    ",
                             .style = win::WS_VISIBLE,
                             .rect = {750, 450, 950, 600}});

    auto& s = program.state;
    Baseline(s, *form_);
    if (row.over != Over::Translator && row.over != Over::PageUnderTranslator)
        win::ShowWindow(translator, win::SW_HIDE);
    if (row.settings) row.settings(program, *form_, access());

    win::HWND target = 0;
    switch (row.over) {
        case Over::DesktopIcons:
            target = icons.icons;
            break;
        case Over::Toolbar:
            target = toolbar;
            break;
        case Over::ExplorerChrome:
            target = ie.toolbar;
            break;
        case Over::ExplorerPage:
            target = ie.document;
            break;
        case Over::PageDropDown:
            target = dropDown;
            break;
        case Over::Flash:
            target = flash;
            break;
        case Over::WordInExplorer:
            target = word.document;
            break;
        case Over::FirefoxPage:
            target = ff.content;
            break;
        case Over::Menu:
            target = menu;
            break;
        case Over::Dialog:
            target = dialog.dialog;
            break;
        case Over::Translator:
            target = translator;
            break;
        case Over::PageUnderTranslator:
            target = ie.document;
            break;
    }
    // The pointer rests where it rested at the last pass, unless the row moves it.
    if (s.modMain.glngLastHoverHwnd == 0) s.modMain.glngLastHoverHwnd = target;
    if (row.over == Over::Dialog) {
        const win::RECT r = win::GetWindowRect(target);
        PassAt({r.left + 4, r.bottom - 4});  // beside its text and its button
    } else {
        PassOver(target);
    }

    EXPECT_EQ(Reader(), row.reader);
    EXPECT_EQ(raisedStops_, row.raisedStop ? 1 : 0);
    // A change of window clears the page's hover and highlight before anything reads the page.
    const auto htmlCalls = HtmlCallsOfPass();
    const std::vector<std::string> cleared{"resetHover()", "unhighlight()", "killHover()"};
    EXPECT_EQ(htmlCalls.size() >= cleared.size() &&
                  std::equal(cleared.begin(), cleared.end(), htmlCalls.begin()),
              row.raisedStop);
    EXPECT_EQ(StopAllCalls() > stopsBefore_, row.stoppedAll);
    EXPECT_EQ(s.modMain.gblnMouseHooked, row.hooked);
    EXPECT_EQ(s.modMain.ghMouseHook != 0, row.hooked);
    if (row.selectionKind >= 0) {
        EXPECT_EQ(s.modMain.glngSelectionKind, row.selectionKind);
    }
    EXPECT_EQ(s.modHook.gintCursorSet, row.cursors);
    EXPECT_EQ(s.modMain.gblnLastPassRead, row.lastPassRead);
    EXPECT_FALSE(s.modMain.gblnRetrieving);
}

// The site check fails: the program has no main form whose URL finder it could ask.
void Rejecting(Program& p, frmMainAct&, VLConds&) {
    p.state.modMain.gblnSpeakSelections = true;
    p.SetMainForm(nullptr);
    // A hook left from reading the last page goes.
    p.state.modMain.gblnMouseHooked = modMain::InstallMouseHook(p);
}

const Row kRows[] = {
    {"DesktopIconsDoNothing", Over::DesktopIcons, nullptr, u"", false, false, false, -1, 1, true},
    {"ToolbarDoesNothing", Over::Toolbar, nullptr, u"", false, false, false, -1, 1, true},
    {"BrowserChromeDoesNothing", Over::ExplorerChrome, nullptr, u"", false, false, false, -1, 1,
     true},
    {"MenuStopsSpeech", Over::Menu, nullptr, u"", false, true, false, -1, 1, true},
    {"DialogStopsSpeechAndReadsNothing", Over::Dialog, nullptr, u"", false, true, false, -1, 1,
     false},
    {"WordInBrowserArmsTheOfficeSelection", Over::WordInExplorer, nullptr, u"", false, false, true,
     0, 1, true},
    // The failed check's own handler gives the system cursors back.
    {"RejectedPageInSelectionModeStopsAndUnhooks", Over::ExplorerPage, Rejecting, u"", false, true,
     false, -1, 0, true},
    {"AcceptedPageInSelectionModeHooks", Over::ExplorerPage,
     [](Program& p, frmMainAct& form, VLConds&) {
         auto& s = p.state;
         s.modMain.gblnSpeakSelections = true;
         form.chkShowIcon->Value(1);
     },
     u"", false, false, true, 2, 2, true},
    {"FirefoxWithVoiceWithoutEventsReadsOnce", Over::FirefoxPage,
     [](Program& p, frmMainAct& form, VLConds&) {
         auto& s = p.state;
         form.chkContRead->Value(1);
         s.modMain.gblnVoiceSupportsEvents = false;
     },
     u"OnceReadIE", false, false, false, -1, 1, true},
    {"FirefoxWithVoiceEventsReadsOn", Over::FirefoxPage,
     [](Program&, frmMainAct& form, VLConds&) { form.chkContRead->Value(1); }, u"ContinuousReadIE",
     false, false, false, -1, 1, true},
    {"ExplorerReadsOnWhateverTheVoice", Over::ExplorerPage,
     [](Program& p, frmMainAct& form, VLConds&) {
         auto& s = p.state;
         form.chkContRead->Value(1);
         s.modMain.gblnVoiceSupportsEvents = false;
     },
     u"ContinuousReadIE", false, false, false, -1, 1, true},
    {"ChangeOfWindowStopsOnceAndReads", Over::ExplorerPage,
     [](Program& p, frmMainAct&, VLConds&) {
         auto& s = p.state;
         s.modMain.glngLastHoverHwnd = 0x7fff'0002;
     },
     u"OnceReadIE", true, false, false, -1, 0, true},
    {"PlayInProgressLeavesEverything", Over::ExplorerPage,
     [](Program& p, frmMainAct&, VLConds&) {
         auto& s = p.state;
         s.frmMainAct.blnSpeakingSelection = true;
         s.modMain.glngLastHoverHwnd = 0x7fff'0002;
     },
     u"", false, false, false, -1, 1, true},
    {"Mp3InProgressLeavesEverything", Over::Menu,
     [](Program& p, frmMainAct&, VLConds&) {
         auto& s = p.state;
         s.frmMainAct.blnMakingMP3 = true;
         s.modMain.glngLastHoverHwnd = 0x7fff'0002;
     },
     u"", false, false, false, -1, 1, true},
    {"FlashInBrowserIsReadThroughAccessibility", Over::Flash, nullptr, u"accessibility", false,
     false, false, -1, 1, true},
    {"PageWithoutHighlightingIsReadThroughAccessibility", Over::ExplorerPage,
     [](Program& p, frmMainAct&, VLConds&) { p.state.modMain.gblnHighlight = false; },
     u"accessibility", false, false, false, -1, 1, false},
    {"PageDropDownIsReadAsAPageWhileTheDialogIsHidden", Over::PageDropDown, nullptr, u"OnceReadIE",
     false, false, false, -1, 1, true},
    {"TranslatorShowingIsReadThroughAccessibility", Over::Translator, nullptr, u"accessibility",
     false, false, false, -1, 1, true},
    {"TranslatorShowingLeavesPagesAlone", Over::PageUnderTranslator, nullptr, u"", false, false,
     false, -1, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Desktop, ReadingPass, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The Firefox reader's bridge as the probe meets it: its flag read fails with a chosen result,
// or the reader reports that it has no bridge any more.
struct DBridgeProbeFake : IDispatch {};
VL_DEFINE_IID(DBridgeProbeFake, "0d6f1c52-7a3e-4b8e-9c41-2e5f7a9b3d10");

class BridgeProbeFake final
    : public com::Object<com::Dispinterface<DBridgeProbeFake, BridgeProbeFake>> {
public:
    static const com::DispatchTable& DispatchTable() {
        using M = com::DispatchMembers<BridgeProbeFake>;
        static const com::DispatchTable table{
            M::Get(u"SocketMan", 1, &BridgeProbeFake::get_SocketMan),
            M::Get(u"ReadyToSpeakFlag", 2, &BridgeProbeFake::get_ReadyToSpeakFlag)};
        return table;
    }
    HRESULT get_SocketMan(IDispatch** bridge) {
        *bridge = nullptr;
        if (noBridge) return S_OK;
        AddRef();
        *bridge = this;
        return S_OK;
    }
    HRESULT get_ReadyToSpeakFlag(SHORT* ready) {
        *ready = VARIANT_FALSE;
        return failure;
    }

    HRESULT failure = S_OK;
    bool noBridge = false;
};

TEST_F(ReadingPassTest, LostFirefoxBridgeIsToldByItsErrorNumberAndMadeAgain) {
    struct Case {
        const char* name;
        HRESULT failure;
        bool noBridge;
        bool keepsReader, keepsActive;
    };
    const Case cases[] = {
        {"answering", S_OK, false, true, true},
        {"connection terminated", HRESULT(0x80010006u), false, false, false},
        {"unexpected failure", E_UNEXPECTED, false, false, true},
        {"no bridge any more", S_OK, true, false, true},
        // Any other failure, whatever its text, leaves the bridge alone.
        {"another failure", E_FAIL, false, true, true},
    };
    auto& f = program.state.frmMainAct;
    program.state.modMain.gblnFirefoxByAccessibility = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fake = com::Make<BridgeProbeFake>();
        fake->failure = c.failure;
        fake->noBridge = c.noBridge;
        const com::ComPtr<IDispatch> reader(fake.get());
        const com::ComPtr<IDispatch> active = com::Make<BridgeProbeFake>();
        f.htmlctrlFF = reader;
        f.htmlctrl = active;
        f.blnFirefoxInstalled = false;  // nothing is made again
        form_->access().EnsureFirefoxBridge();
        EXPECT_EQ(f.htmlctrlFF == reader, c.keepsReader);
        // The active reader becomes the Firefox reader, whatever it was.
        EXPECT_EQ(f.htmlctrl, f.htmlctrlFF);
        if (!c.keepsReader) {
            EXPECT_FALSE(f.htmlctrlFF);
        }
    }

    // Where Firefox is installed, a lost bridge is replaced by a new one.
    const auto lost = com::Make<BridgeProbeFake>();
    lost->failure = HRESULT(0x80010006u);
    f.htmlctrlFF = com::ComPtr<IDispatch>(lost.get());
    f.blnFirefoxInstalled = true;
    program.SetMainForm(form_);
    form_->access().EnsureFirefoxBridge();
    ASSERT_TRUE(f.htmlctrlFF);
    EXPECT_NE(f.htmlctrlFF.get(), static_cast<IDispatch*>(lost.get()));
    EXPECT_EQ(f.htmlctrl, f.htmlctrlFF);
    DISPID shutDown = 0;
    ASSERT_EQ(com::GetDispId(f.htmlctrlFF.get(), u"ShutDown", shutDown), S_OK);
    EXPECT_EQ(com::CallMethod(f.htmlctrlFF.get(), shutDown), S_OK);

    // Read through accessibility, Firefox has no bridge to check.
    program.state.modMain.gblnFirefoxByAccessibility = true;
    f.htmlctrlFF = nullptr;
    f.htmlctrl = nullptr;
    form_->access().EnsureFirefoxBridge();
    EXPECT_FALSE(f.htmlctrlFF);
}

TEST_F(ReadingPassTest, PdfPeerIsWokenOncePerDocumentWindowAndAnotherProcessHearsIt) {
    bus_test::ReceiverProcess receiver;
    ASSERT_TRUE(receiver.ready());
    desktop::model::Program reader{u"AcroRd32.exe"};
    const auto first = desktop::model::BuildPdfViewer(reader, u"One.pdf", {0, 0, 400, 400});
    const auto second = desktop::model::BuildPdfViewer(reader, u"Two.pdf", {500, 0, 900, 400});
    auto& s = program.state;
    Baseline(s, *form_);
    s.modMain.gblnFirefoxByAccessibility = true;

    // No peer speaking: the speech stops and the system cursors come back, nobody is woken.
    PassOver(first.view);
    EXPECT_EQ(StopAllCalls(), stopsBefore_ + 1);
    EXPECT_EQ(s.modHook.gintCursorSet, 0);
    EXPECT_EQ(form_->access().g_lFiredPDFHwnd, 0);

    // A peer speaking: the speech cursors, and the speech state to the peer once per window. A
    // tick that comes while the broadcast pumps messages finds the pass running and returns.
    s.modMain.gblnPeerSpeaking = true;
    form_->access().Delay(10);
    form_->access().Start();
    PassOver(first.view);
    form_->access().Quit();
    EXPECT_EQ(StopAllCalls(), stopsBefore_ + 1);
    EXPECT_EQ(s.modHook.gintCursorSet, 2);
    EXPECT_EQ(form_->access().g_lFiredPDFHwnd, first.view);
    EXPECT_TRUE(receiver.WaitForLine("1 OnSpeechEnabledChanged -1"));

    PassOver(first.view);
    EXPECT_EQ(StopAllCalls(), stopsBefore_ + 1);

    form_->chkSpeech->Value(0);
    PassOver(second.view);
    EXPECT_EQ(form_->access().g_lFiredPDFHwnd, second.view);
    EXPECT_TRUE(receiver.WaitForLine("1 OnSpeechEnabledChanged 0"));
    EXPECT_EQ(receiver.Count("1 OnSpeechEnabledChanged -1"), 1);
    EXPECT_EQ(receiver.Quit(), 0);
}

TEST_F(ReadingPassTest, PagesAndFlashAreReadThroughAccessibilityOnlyWhereAllowed) {
    desktop::model::Program browser{u"iexplore.exe"};
    desktop::model::Program firefox{u"firefox.exe"};
    desktop::model::Program others{u"other.exe"};
    const auto ie = desktop::model::BuildInternetExplorer(browser, u"Page", {0, 0, 400, 400});
    const auto ff = desktop::model::BuildFirefox(firefox, u"Fox", {500, 0, 900, 400});
    const win::HWND notes = others.CreateWindow({.className = u"Notepad",
                                                 .title = u"notes",
                                                 .style = win::WS_VISIBLE,
                                                 .rect = {1000, 0, 1200, 200}});
    oleacc::model::RegisterAccessible(ie.document, {.rect = win::GetWindowRect(ie.document),
                                                    .role = LONG(oleacc::ROLE_SYSTEM_DOCUMENT),
                                                    .name = u"Welcome"});
    oleacc::model::RegisterAccessible(ff.content, {.rect = win::GetWindowRect(ff.content),
                                                   .role = LONG(oleacc::ROLE_SYSTEM_DOCUMENT),
                                                   .name = u"Fox"});
    auto& s = program.state;
    Baseline(s, *form_);

    enum class Reader { Browser, Flash };
    struct Case {
        const char* name;
        Reader reader;
        win::HWND window;
        bool overFirefox, speech, selections, pageAllowed, showIcon;
        std::u16string_view spoken;  // empty: nothing
        int cursors;
    };
    const Case cases[] = {
        {"explorer page", Reader::Browser, ie.document, false, true, false, true, true, u"Welcome",
         2},
        // A check that fails gives the system cursors back.
        {"page the site check rejects", Reader::Browser, ie.document, false, true, false, false,
         true, u"", 0},
        {"no page at or above the window", Reader::Browser, notes, false, true, false, true, true,
         u"", 1},
        {"firefox page", Reader::Browser, ff.content, true, true, false, true, false, u"Fox", 1},
        {"flash", Reader::Flash, ie.document, false, true, false, true, false, u"Welcome", 1},
        {"flash with speech off", Reader::Flash, ie.document, false, false, false, true, true, u"",
         1},
        {"flash in selection mode", Reader::Flash, ie.document, false, true, true, true, true, u"",
         1},
        {"flash on a rejected page", Reader::Flash, ie.document, false, true, false, false, true,
         u"", 0},
    };
    VLConds& access = form_->access();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form_->chkSpeech->Value(c.speech ? 1 : 0);
        form_->chkShowIcon->Value(c.showIcon ? 1 : 0);
        s.modMain.gblnSpeakSelections = c.selections;
        s.modMain.gblnOverFirefox = c.overFirefox;
        s.modMain.gstrLastAccText.clear();
        s.modHook.gintCursorSet = 1;
        // The check fails without a main form whose URL finder it could ask.
        program.SetMainForm(c.pageAllowed ? form_ : nullptr);
        s.modMain.glngHwndUnderMouse = c.window;
        spoken_.clear();
        const win::POINT point = Middle(c.window);
        if (c.reader == Reader::Browser)
            access.AccReadBrowser(c.window, 0, point);
        else
            access.ReadFlashInIE(point, c.window);
        EXPECT_EQ(spoken_.empty() ? u"" : spoken_.back(), c.spoken);
        EXPECT_EQ(s.modHook.gintCursorSet, c.cursors);
    }

    // While the program's own dialog is open nothing of the page is read.
    form_->chkSpeech->Value(1);
    form_->Show();
    s.modMain.gblnSpeakSelections = false;
    s.modMain.gstrLastAccText.clear();
    spoken_.clear();
    program.SetMainForm(form_);
    access.AccReadBrowser(ie.document, 0, Middle(ie.document));
    access.ReadFlashInIE(Middle(ie.document), ie.document);
    EXPECT_TRUE(spoken_.empty());
    form_->Hide();
}

TEST_F(ReadingPassTest, FailedPassStopsAllAndTheNextPassReads) {
    desktop::model::Program browser{u"iexplore.exe"};
    const auto ie = desktop::model::BuildInternetExplorer(browser, u"Page", {0, 0, 400, 400});
    auto& s = program.state;
    Baseline(s, *form_);
    // Without the highlight control the change of window cannot clear its hover.
    const auto control = std::exchange(s.frmMainAct.HtmlctrlIE, nullptr);
    PassOver(ie.document);
    EXPECT_EQ(StopAllCalls(), stopsBefore_ + 1);
    EXPECT_TRUE(s.modMain.gblnHoverWindowChanged);
    EXPECT_FALSE(s.modMain.gblnRetrieving);
    EXPECT_EQ(Reader(), u"");

    s.frmMainAct.HtmlctrlIE = control;
    PassOver(ie.document);
    EXPECT_EQ(Reader(), u"OnceReadIE");
    EXPECT_FALSE(s.modMain.gblnHoverWindowChanged);
}

TEST_F(ReadingPassTest, OwnControlsAreReadOnTheFifthPassWhileTheDialogShows) {
    auto& s = program.state;
    Baseline(s, *form_);
    s.modMain.gblnFocusDialogOnce = true;
    form_->Show();
    // A button of the dialog's page in view.
    win::HWND box = 0;
    for (win::HWND child : modMain::ListWindows(form_->hWnd()))
        if (!box && win::IsWindowVisible(child) && win::GetClassName(child) == u"VlCommandButton" &&
            win::WindowFromPoint(Middle(child)) == child)
            box = child;
    ASSERT_NE(box, 0u);
    for (int pass = 1; pass <= 5; ++pass) {
        PassOver(box);
        EXPECT_EQ(s.modMain.glngReadState, 2);
        EXPECT_TRUE(s.modMain.gblnSpeakingOwnText);
        EXPECT_TRUE(s.modMain.gblnLastPassRead);
        EXPECT_EQ(spoken_.size(), pass == 5 ? 1u : 0u) << "pass " << pass;
    }
    // The dialog had the focus once.
    EXPECT_FALSE(s.modMain.gblnFocusDialogOnce);

    // With reading of the options off nothing is read, however long the pointer rests.
    s.modMain.gblnReadOptions = false;
    for (int pass = 1; pass <= 10; ++pass) {
        PassOver(box);
        EXPECT_TRUE(spoken_.empty());
    }
    form_->Hide();
}

}  // namespace
}  // namespace vl::app::testing
