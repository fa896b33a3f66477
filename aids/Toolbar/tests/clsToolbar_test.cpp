// The toolbar object as the main program meets it: its operations, its events through a sink,
// the tooltip hand-over through RivedoRodaVudu.ini, and its failures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "aids/Toolbar/tests/toolbar_fixture.h"
#include "platform/com/invoke.h"
#include "platform/desktop/desktop_script.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/tests/steps_on_their_thread.h"
#include "platform/forms/driving.h"
#include "platform/forms/keys.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace toolbar_test {
namespace {

// The low word is the forms-language runtime's own error number: 0x35 is 53, 0x1E1 is 481, and
// overflow is 6.
constexpr HRESULT kFileNotFound = HRESULT(0x800A0035);
constexpr HRESULT kInvalidPicture = HRESULT(0x800A01E1);
constexpr HRESULT kOverflow = HRESULT(0x800A0006);

// Keeps order and repeats, so a caller can count the events of one name as well as compare them.
std::vector<Heard> Only(const std::vector<Heard>& heard, const std::string& name) {
    std::vector<Heard> out;
    for (const auto& h : heard)
        if (h.name == name) out.push_back(h);
    return out;
}

// Two strings name a button and its new state; eight strings are the tooltip texts. The first half
// checks the switch, the second the texts.
TEST_F(ToolbarTest, TooltipStringsSetTheTooltipsOrSwitchOneButton) {
    Create();
    ShowBar();
    tb::Toolbar& bar = Bar();
    ASSERT_EQ(Tooltips({u"PlayButton", u"Off"}), S_OK);
    EXPECT_FALSE(bar.btnPlay->Enabled());
    // The button is still off from the call before, so a comparison that ignored case would show
    // here as an enabled button.
    ASSERT_EQ(Tooltips({u"PlayButton", u"on"}), S_OK);
    EXPECT_FALSE(bar.btnPlay->Enabled()) << "the comparison is exact";
    ASSERT_EQ(Tooltips({u"PlayButton", u"On"}), S_OK);
    EXPECT_TRUE(bar.btnPlay->Enabled());
    ASSERT_EQ(Tooltips({u"MP3Button", u"Off"}), S_OK);
    EXPECT_FALSE(bar.btnMP3->Enabled());
    // The pairs were taken as switches and not as texts: Hover still has the tooltip it was built
    // with.
    EXPECT_EQ(bar.btnHover->ToolTipText(), u"Turn Hover Highlighting On or Off (Alt+H)");

    const std::vector<std::u16string> texts = {u"H", u"P", u"T", u"D", u"M", u"3", u"O", u"X"};
    ASSERT_EQ(Tooltips(texts), S_OK);
    // The position in the list is the button's id. Each text is different, so two buttons with
    // their texts swapped would be noticed.
    for (int id = 0; id < tb::kButtonCount; ++id)
        EXPECT_EQ(bar.Button(tb::ButtonId(id)).ToolTipText(), texts[id]);
}

TEST_F(ToolbarTest, TheTooltipUnderThePointerIsHandedOverOnce) {
    Create();
    Listen();
    ShowBar();
    tb::Toolbar& bar = Bar();
    namespace drive = vl::forms::drive;
    drive::MoveTo(*bar.btnPlay);
    drive::MoveTo(*bar.btnPlay, {3, 3});
    drive::MoveTo(*bar.Picture1, {50, 30});  // off the buttons, onto the skin, and back
    drive::MoveTo(*bar.btnPlay);
    const Heard play = HideEvent(u"Play/Stop Selection (Alt+P)");
    // Four moves give one event. Moving within Play repeats nothing, and crossing the bare skin
    // does not make the toolbar forget which tooltip it handed over last.
    EXPECT_EQ(sink->heard, std::vector<Heard>{play});
    EXPECT_TRUE(bar.Visible()) << "a tooltip hides nothing";
    drive::MoveTo(*bar.btnTranslate);
    drive::MoveTo(*bar.btnPlay);
    // Another button in between does make Play new again: Play, Translate, Play is three events.
    EXPECT_EQ(Only(sink->heard, "Hide").size(), 3u);
    EXPECT_EQ(sink->heard.back(), play);

    // The hide button: the window hides itself and hands over an empty text. Its tooltip is
    // empty too, so the pointer reaching it hands that over first: the receiver cannot tell the
    // two apart.
    sink->heard.clear();
    drive::Press(*bar.btnHide);
    EXPECT_FALSE(bar.Visible());
    EXPECT_EQ(sink->heard, (std::vector<Heard>{HideEvent(u""), HideEvent(u"")}));
}

TEST_F(ToolbarTest, AFailedHandOverRaisesNothingForATooltipAndHideForTheHideButton) {
    Create();
    Listen();
    ShowBar();
    // Removes the folder that the hand-over file belongs in, so that writing the file fails.
    fs::remove_all(vl::win::ToHostPath(vl::win::FolderPart(tb::HandOverFile())));
    vl::forms::drive::MoveTo(*Bar().btnPlay);
    EXPECT_TRUE(Only(sink->heard, "Hide").empty())
        << "the main program would take a stale or missing text for the user's hide";
    vl::forms::drive::Press(*Bar().btnHide);
    EXPECT_FALSE(Bar().Visible());
    // The pointer reaches the hide button before the press, but that tooltip's hand-over fails too
    // and stays silent. The single event is therefore the press's own; with the folder in place
    // there would be two.
    EXPECT_EQ(Only(sink->heard, "Hide"), std::vector<Heard>{HideEvent(u"")})
        << "the bar is hidden: the main program must hear it";
}

TEST_F(ToolbarTest, TheButtonsRaiseTheirEvents) {
    // The wait after Play sleeps on the layer's clock. This clock moves itself forward, so the
    // test sees the second pass without spending it.
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    Create();
    Listen();
    ShowBar();
    tb::Toolbar& bar = Bar();
    namespace drive = vl::forms::drive;
    const auto before = vl::win::Now();
    drive::Press(*bar.btnPlay);
    EXPECT_GE(vl::win::Now() - before, std::chrono::seconds(1)) << "the wait after Play";
    drive::Press(*bar.btnMP3);
    drive::Press(*bar.btnTranslate);
    drive::Press(*bar.btnDictionary);
    drive::Press(*bar.btnOptions);
    std::vector<std::string> names;
    // Each press first brings the pointer onto its button, which hands over the tooltip as a Hide
    // event. Those are dropped here, leaving one event for each press, in order.
    for (const auto& h : sink->heard)
        if (h.name != "Hide") names.push_back(h.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Play", "MP3", "Translate", "DictionaryLookup",
                                               "ShowSettings"}));
}

TEST_F(ToolbarTest, TheHoverRule) {
    Create();
    Listen();
    VARIANT_BOOL on = VARIANT_TRUE, off = VARIANT_FALSE;
    // Before any connecting call the window's events reach nobody.
    ASSERT_EQ(toolbar->SetHover(&on), S_OK);
    EXPECT_TRUE(sink->heard.empty());
    // Hover goes back up before the sink is connected. Left down, the next call to set it would
    // change nothing and raise no event.
    ASSERT_EQ(toolbar->SetHover(&off), S_OK);
    ShowBar();
    tb::Toolbar& bar = Bar();
    ASSERT_EQ(toolbar->SetHover(&on), S_OK);
    EXPECT_EQ(sink->heard, std::vector<Heard>{HoverOnEvent(true)});
    // While Hover is down these four are disabled, and the Mask button is not among them.
    for (auto id : {tb::kTranslate, tb::kDictionary, tb::kMp3, tb::kPlay})
        EXPECT_FALSE(bar.Button(id).Enabled()) << id;
    EXPECT_TRUE(bar.chkMask->Enabled());
    ASSERT_EQ(toolbar->SetHover(&on), S_OK);
    EXPECT_EQ(sink->heard.size(), 1u) << "no change, no event";
    // The play picture leaves the rule alone while Hover is down.
    ASSERT_EQ(toolbar->EnablePlaySelectionButtons(&off), S_OK);
    EXPECT_TRUE(bar.btnOptions->Enabled());
    // The button was put down by the program, so the user's press lets it up: the event carries
    // False and the four buttons come back.
    vl::forms::drive::Press(*bar.btnHover);
    EXPECT_EQ(sink->heard.back(), HoverOnEvent(false));
    for (auto id : {tb::kTranslate, tb::kDictionary, tb::kMp3, tb::kPlay})
        EXPECT_TRUE(bar.Button(id).Enabled()) << id;
}

TEST_F(ToolbarTest, HidingTheBarEnablesThePictureButtonsAgain) {
    Create();
    ShowBar();
    tb::Toolbar& bar = Bar();
    // Play is switched off by hand and Options by the stop picture below, so hiding the bar has
    // buttons disabled in two different ways to enable again.
    ASSERT_EQ(Tooltips({u"PlayButton", u"Off"}), S_OK);
    VARIANT_BOOL stop = VARIANT_TRUE;
    ASSERT_EQ(toolbar->SetPlayButtonGraphic(&stop), S_OK);
    EXPECT_EQ(vl::win::FileNamePart(bar.btnPlay->GetPicture().file()), u"4.gif");
    EXPECT_FALSE(bar.btnOptions->Enabled()) << "disabled while the stop picture shows";
    EXPECT_TRUE(bar.btnMP3->Enabled()) << "Play and MP3 are not touched";
    ASSERT_EQ(toolbar->HideBar(), S_OK);
    EXPECT_FALSE(bar.Visible());
    // The loop stops before the hide button's id, because that button is checked by itself below.
    for (int id = 0; id < tb::kHide; ++id)
        EXPECT_TRUE(bar.Button(tb::ButtonId(id)).Enabled()) << id;
    EXPECT_FALSE(bar.btnHide->Enabled()) << "the focus move leaves the hide button as it was";
}

TEST_F(ToolbarTest, PositionRoundTripsWhileHidden) {
    Create();
    LONG x = 3000, y = 4500;
    // No show came before this call, so it has to build the window itself and must leave it
    // hidden.
    ASSERT_EQ(toolbar->SetPosition(&x, &y), S_OK);
    EXPECT_FALSE(Bar().Visible());
    LONG gotX = 0, gotY = 0;
    ASSERT_EQ(toolbar->GetX(&gotX), S_OK);
    ASSERT_EQ(toolbar->GetY(&gotY), S_OK);
    // Positions are in twips and the window stands on whole pixels. At 15 twips to the pixel, 3000
    // and 4500 are exactly 200 and 300 pixels, so rounding cannot alter what is read back.
    EXPECT_EQ(gotX, 3000);
    EXPECT_EQ(gotY, 4500);
}

TEST_F(ToolbarTest, MissingAndDamagedPicturesFailTheCall) {
    Create();
    ShowBar();
    // This is the stop picture's file. It is removed after the bar is built, so only the change of
    // picture can fail.
    fs::remove(program / "4.gif");
    VARIANT_BOOL stop = VARIANT_TRUE;
    EXPECT_EQ(toolbar->SetPlayButtonGraphic(&stop), kFileNotFound);
    // The failed call leaves the button with the picture it had.
    EXPECT_EQ(vl::win::FileNamePart(Bar().btnPlay->GetPicture().file()), u"ToolbarPlay.gif");
    // Opacity 6 is alpha 150; at that rate 11 comes to 275, more than the 255 a byte holds, hence
    // the overflow.
    SHORT opacity = 11;
    EXPECT_EQ(toolbar->mskOpacityChange(&opacity), kOverflow);
    // The skin is read when the window is built, so the open window must go before a changed skin
    // file can have an effect.
    toolbar.reset();

    // A skin cut short fails the build and leaves no window; so does a missing one. (A window
    // built anew has neither Translate nor Dictionary until told: the small skin.) A skin that
    // lacks only its trailer byte is whole and builds.
    const std::string skin =
        vl::win::files::ReadAll(vl::win::FromHostPath(program / "ToolbarSm.gif")).value();
    ASSERT_EQ(vl::win::files::WriteAll(vl::win::FromHostPath(program / "ToolbarSm.gif"),
                                       skin.substr(0, skin.size() - 1)),
              ERROR_SUCCESS);
    Create();
    EXPECT_EQ(toolbar->showBar(), S_OK);
    EXPECT_TRUE(vl::forms::FindForm(u"Toolbar"));
    toolbar.reset();
    // The cuts leave an empty file, the six bytes of the GIF signature, the 13 bytes that end with
    // the screen descriptor, and a piece reaching further in.
    for (const std::size_t length :
         {std::size_t(0), std::size_t(6), std::size_t(13), std::size_t(800)}) {
        SCOPED_TRACE(length);
        // Each round cuts the whole skin read at the start, not the file the round before left
        // behind.
        ASSERT_EQ(vl::win::files::WriteAll(vl::win::FromHostPath(program / "ToolbarSm.gif"),
                                           skin.substr(0, length)),
                  ERROR_SUCCESS);
        Create();
        EXPECT_EQ(toolbar->showBar(), kInvalidPicture);
        EXPECT_FALSE(vl::forms::FindForm(u"Toolbar"));
        toolbar.reset();
    }
    fs::remove(program / "ToolbarSm.gif");
    // Creating the object builds no window, so a missing skin is reported by the first operation
    // that needs one.
    Create();
    EXPECT_EQ(toolbar->showBar(), kFileNotFound);
}

TEST_F(ToolbarTest, AccessKeysMoveTheFocusToTheirButtons) {
    Create();
    // Dictionary without Translate, so that Alt+T below belongs to a button that is not there.
    ShowBar(true, false);
    tb::Toolbar& bar = Bar();
    namespace drive = vl::forms::drive;
    drive::PressKey('P', vl::forms::kAltMask);
    EXPECT_EQ(bar.ActiveControl(), &*bar.btnPlay);
    drive::PressKey('T', vl::forms::kAltMask);  // Translate is removed: the next one takes it
    EXPECT_EQ(bar.ActiveControl(), &*bar.btnDictionary);
    drive::PressKey('3', vl::forms::kAltMask);
    EXPECT_EQ(bar.ActiveControl(), &*bar.btnMP3);
}

std::string RunSteps(const std::string& text) {
    return vl::desktop::testing::RunStepsOnTheirThread(text);
}

// A drag on the skin moves the window by exactly the pointer's distance, at moves of a few pixels
// and at moves of 37, upwards ones leaving the window at each (the window holds the mouse), every
// drag starting on the handle where the window now is: a window left behind would take that press
// on a button.
TEST_F(ToolbarTest, TheSkinDragsTheWindowByThePointersDistanceAtAnySpeed) {
    Create();
    Listen();
    ShowBar();
    tb::Toolbar& bar = Bar();
    // Drops whatever showing the bar raised, so that the check at the end covers the drags alone.
    sink->heard.clear();
    const vl::win::RECT before = vl::win::GetWindowRect(bar.hWnd());
    const vl::win::POINT handle = vl::win::ClientToScreen(bar.Picture1->hWnd(), {50, 30});
    // The handle's distance from the window's corner stays the same as the window moves, so adding
    // it to the corner gives the next press point on the screen.
    const vl::win::POINT onHandle{handle.x - before.left, handle.y - before.top};
    const struct {
        const char* why;
        vl::win::POINT by;
    } drags[] = {
        {"8 moves of 3 and 1 px", {24, 8}},
        {"8 moves of 37 px down and right", {296, 296}},
        {"8 moves of 37 px up and left, each off the window above the handle", {-296, -296}},
        {"8 moves of 2 px down", {0, 16}},
    };
    // The expected corner, carried forward by calculation and not read back from the window. The
    // drags add up to 24 pixels right and 24 down, so from 100, 100 the window would end at 124,
    // 124.
    vl::win::POINT corner{before.left, before.top};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.why);
        const vl::win::POINT from{corner.x + onHandle.x, corner.y + onHandle.y};
        EXPECT_EQ(RunSteps("drag " + std::to_string(from.x) + " " + std::to_string(from.y) + " " +
                           std::to_string(from.x + d.by.x) + " " + std::to_string(from.y + d.by.y) +
                           "\n"),
                  "");
        corner = {corner.x + d.by.x, corner.y + d.by.y};
        const vl::win::RECT after = vl::win::GetWindowRect(bar.hWnd());
        EXPECT_EQ((vl::win::POINT{after.left, after.top}), corner);
        // The drag moves the window and must not resize it.
        EXPECT_EQ(after.width(), before.width());
    }
    EXPECT_EQ(sink->heard, std::vector<Heard>{}) << "no button was pressed or passed over";
    // The window holds the mouse only during a drag; a capture left over would keep taking the
    // pointer's input from other windows.
    EXPECT_EQ(vl::win::model::CaptureWindow(), 0u);
}

TEST_F(ToolbarTest, RegisteredWithItsIdentitiesAndSlots) {
    // Creation by ProgID looks the class up in the registration, so this must come first.
    ASSERT_EQ(com::RegisterServer(TOOLBAR_MODULE), S_OK);
    com::ComPtr<IDispatch> object;
    ASSERT_EQ(com::CoCreate(u"Toolbar.clsToolbar", object), S_OK);
    // A client built against the earlier interface id must still get the object, and the vtable
    // calls below go through this pointer.
    com::ComPtr<_clsToolbar> earlier;
    EXPECT_EQ(object->QueryInterface(IID__clsToolbar_Earlier1, earlier.put_void()), S_OK);

    DISPID setPosition = 0, getX = 0;
    ASSERT_EQ(com::GetDispId(object.get(), u"SetPosition", setPosition), S_OK);
    ASSERT_EQ(com::GetDispId(object.get(), u"GetX", getX), S_OK);
    // The arguments go in as plain values although the vtable method takes pointers. The two
    // differ, so GetX returning 1500 also shows that x and y were not exchanged.
    ASSERT_EQ(com::CallMethod(object.get(), setPosition,
                              {com::Variant(LONG(1500)), com::Variant(LONG(600))}),
              S_OK);
    com::Variant x;
    ASSERT_EQ(com::Invoke(object.get(), getX, DISPATCH_METHOD, {}, &x), S_OK);
    EXPECT_EQ(x.ToLong(), 1500);

    // A caller through the vtable finds GetX in slot 29 and nothing in slot 7.
    using Getter = HRESULT (*)(_clsToolbar*, LONG*);
    using Nothing = HRESULT (*)(_clsToolbar*);
    // Slots count from 0: IUnknown has 0 to 2 and IDispatch 3 to 6, so 7 is the interface's first
    // own slot. It answers E_NOTIMPL but must keep its place, because compiled callers reach
    // methods by position and a dropped slot would shift GetX from 29 to 28.
    void** vtable = *reinterpret_cast<void***>(earlier.get());
    LONG slotX = 0;
    EXPECT_EQ(reinterpret_cast<Getter>(vtable[29])(earlier.get(), &slotX), S_OK);
    EXPECT_EQ(slotX, 1500);
    EXPECT_EQ(reinterpret_cast<Nothing>(vtable[7])(earlier.get()), E_NOTIMPL);
}

}  // namespace
}  // namespace toolbar_test
