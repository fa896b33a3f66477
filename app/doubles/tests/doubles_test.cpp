// Every double, made by its ProgID in a fresh machine root: its members answer from the script,
// the record lists every call with its arguments in order, and its events reach a sink.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/doubles/Doubles.h"
#include "app/doubles/RegisterDoubles.h"
#include "interfaces/HtmlctrlIE.h"
#include "interfaces/PdfWatch.h"
#include "interfaces/VL4TRAYLib.h"
#include "interfaces/VLMenu.h"
#include "interfaces/prjToolbar.h"
#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/invoke.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"
#include "platform/desktop/program_windows.h"
#include "platform/html/browser/model_browser.h"
#include "platform/testing/dispatch_event_log.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/notify_icon.h"
#include "platform/win/registry.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::doubles {
namespace {

// Registers the whole doubles module before each test and creates objects by ProgID. Script and
// Recorded work on the same files as the doubles, so a test steers and checks an object without
// reaching into it.
class Doubles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(com::RegisterServer(APPDOUBLES_MODULE), S_OK); }

    static com::ComPtr<IDispatch> Create(std::u16string_view progId) {
        com::ComPtr<IDispatch> object;
        EXPECT_EQ(com::CoCreate(progId, object), S_OK) << text::ToUtf8(progId);
        return object;
    }
    // Replaces any earlier script of that ProgID. An object already alive reads the new lines at
    // its next call, but keeps its counts of answers used.
    static void Script(std::u16string_view progId, const std::string& lines) {
        std::filesystem::create_directories(DoublesFolder());
        std::ofstream(ScriptFile(progId)) << lines;
    }
    // A missing file gives an empty list, the same as a double that was never called.
    static std::vector<std::string> Recorded(std::u16string_view progId) {
        std::vector<std::string> calls;
        std::ifstream file(CallsFile(progId));
        for (std::string line; std::getline(file, line);)
            calls.push_back(line);
        return calls;
    }
    // Goes from the name to the identifier and then calls by identifier, as a late-bound caller
    // does. A failure in either step is reported but does not stop the test.
    static com::Variant Call(IDispatch* object, std::u16string_view name,
                             std::vector<com::Variant> args = {}) {
        DISPID id = 0;
        EXPECT_EQ(com::GetDispId(object, name, id), S_OK) << text::ToUtf8(name);
        com::Variant result;
        EXPECT_EQ(com::CallMethod(object, id, std::move(args), &result), S_OK);
        return result;
    }

    // As a member it is constructed before SetUp and outlives the objects that a test body holds
    // in locals.
    com::ScopedApartment apartment_;
};

// Walks the whole list of AllDoubles, so a definition added there is covered without a change
// here. Each ProgID has a record of its own, so the expected list starts afresh per definition.
TEST_F(Doubles, EveryMemberIsRecordedInOrderAndEveryEventReachesASink) {
    for (const DoubleDefinition* definition : AllDoubles()) {
        SCOPED_TRACE(text::ToUtf8(definition->progId));
        auto object = Create(definition->progId);
        ASSERT_TRUE(object);
        std::vector<std::string> expected;
        for (const Member& member : definition->members) {
            // The menu's Show members pump; every member gets the same two plain arguments and
            // an array, recorded element by element.
            Call(object.get(), member.name,
                 {com::Variant(u"a"), com::Variant(LONG{2}),
                  com::Variant(com::SafeArray::OfStrings({u"x", u"y"}))});
            expected.push_back(text::ToUtf8(member.name) + "(a,2,{x|y})");
        }
        EXPECT_EQ(Recorded(definition->progId), expected);

        if (definition->events == IID{}) continue;
        testing::DispatchEventLog sink(object.get(), definition->events);
        ASSERT_TRUE(sink.advised());
        // The first argument is the DISPID and the rest go to the sink. The double fires the
        // number as given, so 3 need not be an event of the class.
        Call(object.get(), u"RaiseEvent", {com::Variant(LONG{3}), com::Variant(u"nav")});
        ASSERT_EQ(sink.ids(), std::vector<DISPID>{3});
        EXPECT_EQ(sink.events[0].args.at(0).ToString(), u"nav");
        EXPECT_EQ(Recorded(definition->progId).size(), expected.size()) << "RaiseEvent unrecorded";
    }
}

// Follows one HTML control from before its first unit, through unit 1 after startFromPoint, to
// unit 2 after the first fastForward.
TEST_F(Doubles, AnswersComeInTurnByArgumentAndByUnit) {
    Script(kHtmlctrl.progId,
           "readyToSpeak=False\nreadyToSpeak=True\n"
           "getSelection[42]=picked\ngetSelection=none\n"
           "getText=any unit\nunit1.getText=first\nunit2.getText=second\n"
           "unit2.getSpeechTextArrayEntry[1]=two\n"
           "fastForward=True\nfastForward=False\n"
           "highlight!=6(halt)\n");
    auto control = Create(kHtmlctrl.progId);
    ASSERT_TRUE(control);
    IDispatch* c = control.get();
    EXPECT_FALSE(Call(c, u"readyToSpeak").ToBool(true));
    EXPECT_TRUE(Call(c, u"readyToSpeak").ToBool());
    EXPECT_TRUE(Call(c, u"readyToSpeak").ToBool()) << "the last answer repeats";
    // The number 42 is matched as text against the key "getSelection[42]"; 7 has no such key and
    // falls back to the plain line.
    EXPECT_EQ(Call(c, u"getSelection", {com::Variant(LONG{42})}).ToString(), u"picked");
    EXPECT_EQ(Call(c, u"getSelection", {com::Variant(LONG{7})}).ToString(), u"none");
    EXPECT_EQ(Call(c, u"getWordCount").ToString(), u"") << "no line: empty";

    // The unit is still 0 and the script has no "unit0." line, so the plain line answers.
    EXPECT_EQ(Call(c, u"getText").ToString(), u"any unit") << "before the first unit";
    // startFromPoint has no script line, and a missing answer does not count as False, so unit 1
    // begins.
    Call(c, u"startFromPoint", {com::Variant(LONG{1}), com::Variant(LONG{2})});
    EXPECT_EQ(Call(c, u"getText").ToString(), u"first");
    EXPECT_TRUE(Call(c, u"fastForward").ToBool());
    EXPECT_EQ(Call(c, u"getText").ToString(), u"second");
    EXPECT_EQ(Call(c, u"getSpeechTextArrayEntry", {com::Variant(LONG{1})}).ToString(), u"two");
    // The second answer, False, keeps the unit at 2.
    EXPECT_FALSE(Call(c, u"fastForward").ToBool(true));
    EXPECT_EQ(Call(c, u"getText").ToString(), u"second") << "no next sentence: same unit";

    testing::DispatchEventLog sink(c, IID__DHtmlctrlEvents);
    // The line "highlight!=6(halt)" is an event and no answer, so the call itself returns empty
    // while the sink gets DISPID 6 with one text argument.
    Call(c, u"highlight");
    ASSERT_EQ(sink.ids(), std::vector<DISPID>{HtmlctrlIE::haltSpeech});
    EXPECT_EQ(sink.events[0].args.at(0).ToString(), u"halt");

    DISPID id = 0;
    EXPECT_EQ(com::GetDispId(c, u"Missing", id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(com::GetDispId(c, u"hover", id), S_OK);
    EXPECT_EQ(id, HtmlctrlIE::hover) << "the real control's dispatch identifiers";
}

TEST_F(Doubles, TheWindowsTheProgramLooksForHaveTheirTitles) {
    const std::filesystem::path programFolder = win::Machine::Root() / "program";
    std::filesystem::create_directories(programFolder);
    std::ofstream(programFolder / "VL6LocaleSettings.ini")
        << "[WindowTitles]\r\n1=Translation\r\n2=Definition of a word\r\n";
    // Points the program folder at the test's own locale file. The titles are checked right after
    // Create, so this has to come first.
    setenv("VOCALINE_PROGRAM_FOLDER", programFolder.c_str(), 1);
    // In the shows field, "-" marks a window that stays hidden throughout.
    struct Case {
        std::u16string_view progId;
        std::u16string_view title;
        std::u16string_view shows;  // the member that shows the window; "" when made visible
    } cases[] = {{u"Toolbar.clsToolbar", u"Vocaline 6 Toolbar", u"showBar"},
                 {u"ReaderWin.clsShowForm", u"Vocaline Text Reader", u""},
                 {u"PdfWatch.clsPdfWatch", u"Vocaline PDF host", u"-"},
                 {u"Translator.TranslatorClass", u"Translation    ", u"doLookup"},
                 {u"Dictionary.clsDictionaryClass", u"Definition of a word    ", u"DoLookup"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.progId));
        auto object = Create(c.progId);
        const win::HWND window = win::FindWindow({}, c.title);
        ASSERT_NE(window, 0u);
        if (c.shows != u"-" && !c.shows.empty()) {
            EXPECT_FALSE(win::IsWindowVisible(window));
            Call(object.get(), c.shows);
        }
        // One check for both kinds: visible from creation or after the call, and still hidden for
        // "-".
        EXPECT_EQ(win::IsWindowVisible(window), c.shows != u"-");
        object.reset();
        EXPECT_FALSE(win::IsWindow(window)) << "the window goes with the object";
    }
    unsetenv("VOCALINE_PROGRAM_FOLDER");
}

// No script is written here, so the answers come from the doubles' own windows.
TEST_F(Doubles, TheTranslatorAndTheDictionaryAnswerFromTheirWindows) {
    auto translator = Create(u"Translator.TranslatorClass");
    EXPECT_FALSE(Call(translator.get(), u"IsTransShowing").ToBool(true));
    Call(translator.get(), u"doLookup");
    EXPECT_TRUE(Call(translator.get(), u"IsTransShowing").ToBool());
    const auto window = static_cast<win::HWND>(Call(translator.get(), u"GetWindowHwnd").ToLong());
    EXPECT_TRUE(win::IsWindowVisible(window));

    auto dict = Create(u"VLDictionary.clsDict");
    // Advised before EnableForm, or the event would find no sink.
    testing::DispatchEventLog sink(dict.get(), kDict.events);
    Call(dict.get(), u"EnableForm");
    ASSERT_EQ(sink.ids(), std::vector<DISPID>{DISPID_FormShown});
    const auto shown = static_cast<win::HWND>(sink.events[0].args.at(0).ToLong());
    EXPECT_TRUE(win::IsWindowVisible(shown));
    EXPECT_EQ(win::GetWindowText(shown), u"Definition");
    EXPECT_TRUE(Call(dict.get(), u"IsVisible").ToBool());
}

TEST_F(Doubles, ThePdfMonitorPostsTheBrowserBackKey) {
    win::RegisterClass({.name = u"BackKeyTarget"});
    win::ScopedWindow target(win::CreateWindow({.className = u"BackKeyTarget"}));
    auto watch = Create(u"PdfWatch.clsPdfWatch");
    Call(watch.get(), u"StopFFNav", {com::Variant(static_cast<LONG>(target.get()))});
    win::MSG message{};
    // StopFFNav posts the key and nothing here pumps, so the message still waits in the queue.
    ASSERT_TRUE(win::PeekMessage(message, true));
    EXPECT_EQ(message.hwnd, target.get());
    EXPECT_EQ(message.message, 0x0100u);  // WM_KEYDOWN
    EXPECT_EQ(message.wParam, 0xA6u);     // VK_BROWSER_BACK
}

TEST_F(Doubles, TheUrlFinderAnswersFromTheModelBrowsers) {
    desktop::model::Program ie(u"iexplore.exe");
    html::model::Browser news(ie, u"News", {0, 0, 800, 600});
    news.navigate(u"http://news.test/", "<body><p>News</p></body>", {});
    auto finder = Create(u"LINKSCOUT.LinkscoutCtrl.1");
    // The handle is the document's window; the double climbs from it to the browser.
    EXPECT_EQ(Call(finder.get(), u"getUrl", {com::Variant(LONG(news.documentWindow()))}).ToString(),
              u"http://news.test/");
    EXPECT_EQ(Call(finder.get(), u"getUrl", {com::Variant(LONG{0})}).ToString(), u"");
    EXPECT_EQ(Call(finder.get(), u"getNumUrls").ToLong(), 0);
    // The object has already answered without a script, and still picks this one up.
    Script(kLinkscout.progId, "getNumUrls=2\ngetUrlN[1]=http://news.test/b.html\n");
    EXPECT_EQ(Call(finder.get(), u"getNumUrls").ToLong(), 2) << "a script comes first";
    EXPECT_EQ(Call(finder.get(), u"getUrlN", {com::Variant(LONG{1})}).ToString(),
              u"http://news.test/b.html");
}

TEST_F(Doubles, TheTrayIconIsRealAndItsClicksRaiseEvents) {
    auto tray = Create(u"VL4TRAY.Vl4trayCtrl.1");
    testing::DispatchEventLog sink(tray.get(), IID__DVl4trayEvents);
    EXPECT_TRUE(Call(tray.get(), u"show").ToBool());
    Call(tray.get(), u"setText", {com::Variant(u"Vocaline")});
    // The timeout is given in seconds, 5, and must arrive as 5000 milliseconds.
    Call(tray.get(), u"balloon",
         {com::Variant(u"Ready"), com::Variant(u"Vocaline"), com::Variant::I2(5)});
    auto icons = win::model::NotifyIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].tip, u"Vocaline");
    ASSERT_TRUE(icons[0].balloon);
    EXPECT_EQ(icons[0].balloon->timeoutMs, 5000u);

    ASSERT_TRUE(
        win::model::ClickNotifyIcon(icons[0].hwnd, icons[0].id, win::model::IconClick::LeftDouble));
    ASSERT_TRUE(
        win::model::ClickNotifyIcon(icons[0].hwnd, icons[0].id, win::model::IconClick::Right));
    // Lets callback messages still in the queue reach the tray's window before the sink is
    // checked.
    win::DoEvents();
    EXPECT_EQ(sink.ids(),
              (std::vector<DISPID>{DISPID_Vl4tray_leftdbclick, DISPID_Vl4tray_rightclick}));
    Call(tray.get(), u"hide");
    EXPECT_TRUE(win::model::NotifyIcons().empty());
}

TEST_F(Doubles, TheMenuPumpsWhileOpenAndReturnsTheScriptedItem) {
    win::ScopedVirtualClock clock(win::VirtualTime::AutoAdvance);
    // The first case highlights items 1 and 2 and picks 2, so three events arrive in that order.
    // The second has no Path and picks 5, outside the two items, so it returns 0 and raises
    // nothing.
    struct Case {
        std::string script;
        LONG returned;
        std::vector<DISPID> events;
    } cases[] = {
        {"OpenMs=1000\nPath=1,2\nShowTray=2\n",
         2,
         {VLMenu::ItemHighlight, VLMenu::ItemHighlight, VLMenu::Click}},
        {"OpenMs=1000\nShowTray=5\n", 0, {}},  // outside the menu's two items
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Script(kMenu.progId, c.script);
        auto menu = Create(kMenu.progId);
        testing::DispatchEventLog sink(menu.get(), IID___clsMenu);
        for (const char16_t* caption : {u"Show Toolbar", u"Exit"})
            Call(menu.get(), u"AddItem", {com::Variant(caption)});
        EXPECT_EQ(Call(menu.get(), u"ItemCaption", {com::Variant(LONG{2})}).ToString(), u"Exit");

        int ticks = 0;
        // At 200 ms a tick, an opening of 1000 ms has room for about five; at least four are
        // demanded, so a tick at the very end does not matter.
        const win::UINT_PTR timer =
            win::SetTimer(0, 0, 200, [&](win::HWND, win::UINT_PTR, std::uint32_t) { ++ticks; });
        // The double reads only the first two arguments, as the position 10, 20.
        const auto result = Call(
            menu.get(), u"ShowTray",
            {com::Variant::I2(10), com::Variant::I2(20), LONG{0}, LONG{0}, LONG{0}, LONG{0}, true});
        // The callback refers to the local ticks, so the timer must go before that leaves scope.
        win::KillTimer(0, timer);
        EXPECT_EQ(result.ToLong(), c.returned);
        EXPECT_GE(ticks, 4) << "timers tick while the menu is open";
        EXPECT_EQ(sink.ids(), c.events);
    }
}

// SetUp has already registered the double, so the second registration takes over the same CLSID
// and ProgID.
TEST_F(Doubles, RegisteringTheRealComponentReplacesItsDouble) {
    ASSERT_EQ(com::RegisterServer(FIRSTRUN_MODULE), S_OK);
    auto wizard = Create(kWizardClass.progId);
    ASSERT_TRUE(wizard);
    Call(wizard.get(), u"GetPDFPath");
    // The real class writes no such record, so an empty one shows that the double was not reached.
    EXPECT_TRUE(Recorded(kWizardClass.progId).empty()) << "the real class answered";
}

// Stands outside the fixture, whose SetUp would register the doubles before the real toolbar. It
// reads the registry alone and creates no object.
TEST(DoublesRegistration, TheBuildsRegistrationKeepsARealComponent) {
    namespace reg = win::registry;
    const auto holder = [](const CLSID& clsid) {
        return reg::ReadString(reg::HKEY_CLASSES_ROOT,
                               u"CLSID\\" + guid::FormatWide(clsid) + u"\\InprocServer32", u"")
            .value_or(u"");
    };
    ASSERT_EQ(com::RegisterServer(TOOLBAR_MODULE), S_OK);
    const std::u16string toolbar = holder(kToolbar.clsid);
    ASSERT_EQ(RegisterWhereNoRealComponent(APPDOUBLES_MODULE), S_OK);
    EXPECT_EQ(holder(kToolbar.clsid), toolbar) << "the real toolbar stays";
    const std::u16string doubles = holder(kMenu.clsid);
    EXPECT_NE(doubles, u"");
    EXPECT_NE(doubles, toolbar);
    // Registering again, as a later build does, keeps both.
    ASSERT_EQ(RegisterWhereNoRealComponent(APPDOUBLES_MODULE), S_OK);
    // The second run meets its own path in the registry and registers the menu double again, while
    // the toolbar's entry still names the other library.
    EXPECT_EQ(holder(kMenu.clsid), doubles);
    EXPECT_EQ(holder(kToolbar.clsid), toolbar);
}

}  // namespace
}  // namespace vl::doubles
