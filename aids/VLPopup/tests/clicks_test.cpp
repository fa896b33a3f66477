// What the user does to a notice: a click on a clickable text whose handler releases the
// manager (one event, every notice closed, nothing used after it is freed), a click on plain
// text, the close button, a press on the frame, a drag; and the list's keys.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "aids/VLPopup/tests/popup_fixture.h"
#include "platform/base/text.h"
#include "platform/desktop/desktop_script.h"
#include "platform/desktop/mouse.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/tests/steps_on_their_thread.h"
#include "platform/forms/driving.h"
#include "platform/vb/error.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"

namespace popup_test {
namespace {

namespace drive = vl::forms::drive;

// A sink of the manager's events that runs a handler for PopupMessageClicked.
class ClickSink final : public com::Object<__clsPUMS> {
public:
    explicit ClickSink(std::function<void(IDispatch* item)> clicked)
        : clicked_(std::move(clicked)) {}
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        if (id != DISPID_PopupMessageClicked || params->cArgs != 1) return E_INVALIDARG;
        const VARIANT& item = params->rgvarg[0];
        if (item.vt != (VT_BYREF | VT_DISPATCH)) return E_INVALIDARG;
        clicked_(*item.ppdispVal);
        return S_OK;
    }

private:
    std::function<void(IDispatch*)> clicked_;
};

class Clicks : public PopupTest {
protected:
    DWORD Advise(std::function<void(IDispatch*)> clicked) {
        com::ComPtr<IConnectionPointContainer> container;
        EXPECT_EQ(manager->QueryInterface(IID_IConnectionPointContainer, container.put_void()),
                  S_OK);
        com::ComPtr<IConnectionPoint> point;
        EXPECT_EQ(container->FindConnectionPoint(IID___clsPUMS, point.put()), S_OK);
        DWORD cookie = 0;
        const auto sink = com::Make<ClickSink>(std::move(clicked));
        EXPECT_EQ(point->Advise(sink.get(), &cookie), S_OK);
        return cookie;
    }
    // Three notices, fully grown.
    std::vector<com::ComPtr<pu::clsPUM>> ThreeShown(bool clickable) {
        manager->put_PopUpDirection(vbPopLeft);
        manager->put_YPos(0);
        std::vector<com::ComPtr<pu::clsPUM>> m;
        for (int i = 0; i < 3; ++i) {
            m.push_back(NewMessage());
            m.back()->put_Message(com::Bstr(u"Vocaline is currently\r\nbeing updated.").get());
            m.back()->put_Clickable(clickable ? VARIANT_TRUE : VARIANT_FALSE);
            EXPECT_EQ(Show(m.back()), S_OK);
        }
        Ticks(20);
        return m;
    }
};

// The main program drops its manager in the event; the close that follows must not run on the
// freed manager, nor the message's own graceful close on a freed message.
TEST_F(Clicks, AClickOnAClickableTextWhoseHandlerReleasesTheManager) {
    int events = 0;
    IDispatch* clickedItem = nullptr;
    Advise([&](IDispatch* item) {
        ++events;
        clickedItem = item;
        manager.reset();  // as the main program's handler does
    });
    auto shown = ThreeShown(true);
    _clsPUM* second = shown[1].get();
    pu::frmPopUpMessage& window = WindowOf(shown[1]);
    shown.clear();  // only the manager holds the notices now, as after the main program's Show
    drive::Press(*window.lblMessage);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(clickedItem, static_cast<IDispatch*>(second));
    EXPECT_FALSE(manager);
    EXPECT_TRUE(vl::forms::Forms().empty()) << "every notice closed at once";
}

TEST_F(Clicks, TheEventComesWithTheItemAndEveryNoticeClosesWithoutAnimation) {
    int events = 0;
    Advise([&](IDispatch*) { ++events; });
    auto shown = ThreeShown(true);
    drive::Press(*WindowOf(shown[2]).lblMessage);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(Count(), 0);
    for (const auto& m : shown)
        EXPECT_FALSE(m->Visible());
    EXPECT_FALSE(manager->TimerRunning());
}

TEST_F(Clicks, PlainTextClosesGracefullyAndTheCloseButtonAtOnce) {
    int events = 0;
    Advise([&](IDispatch*) { ++events; });
    auto shown = ThreeShown(false);
    drive::Press(*WindowOf(shown[0]).lblMessage);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(shown[0]->State().closeRequested);
    EXPECT_TRUE(shown[0]->Visible()) << "it shrinks back first";
    EXPECT_FALSE(shown[1]->State().closeRequested);

    pu::frmPopUpMessage& second = WindowOf(shown[1]);
    drive::MoveTo(*second.imgClose);
    drive::PressButton();
    EXPECT_EQ(second.imgClose->GetPicture().image(), second.imgDown->GetPicture().image());
    drive::ReleaseButton();
    EXPECT_FALSE(shown[1]->Visible()) << "the close button unloads at once";
    EXPECT_EQ(Count(), 2);

    // A press on the frame around the holder: the window's own surface.
    const vl::win::RECT r = vl::win::GetWindowRect(shown[2]->PopupHwnd());
    vl::desktop::model::MovePointer({r.left + 1, r.top + r.height() / 2});
    drive::PressButton();
    drive::ReleaseButton();
    EXPECT_FALSE(shown[2]->Visible());
    Ticks(20);
    EXPECT_EQ(Count(), 0);
}

TEST_F(Clicks, TheRightOrMiddleButtonOnTheFrameClosesTheNoticeToo) {
    for (const int button : {vl::forms::kRightButton, vl::forms::kMiddleButton}) {
        const auto message = NewMessage();
        ASSERT_EQ(Show(message), S_OK);
        Ticks(20);
        const vl::win::RECT r = vl::win::GetWindowRect(message->PopupHwnd());
        vl::desktop::model::MovePointer({r.left + 1, r.top + r.height() / 2});
        drive::PressButton(button);
        drive::ReleaseButton(button);
        EXPECT_FALSE(message->Visible()) << button;
        EXPECT_EQ(Count(), 0) << button;
    }
}

TEST_F(Clicks, ADraggedNoticeIsLeftOutOfTheAnimation) {
    int events = 0;
    Advise([&](IDispatch*) { ++events; });
    auto shown = ThreeShown(true);
    pu::frmPopUpMessage& window = WindowOf(shown[0]);
    // The user drags the notice by its holder: the left button goes down on it and the pointer
    // moves 18 px right and 4 down with it held, in 8 moves. The first move (2 px right) starts
    // the drag, so the notice goes the rest of the way with the pointer. The hand is the desktop
    // script's, on a thread of its own, while this thread, the window's, takes the moves in the
    // system's move loop.
    const vl::win::POINT from = drive::ScreenPointOf(*window.picHolder, {2, 2});
    const vl::win::RECT before = vl::win::GetWindowRect(window.hWnd());
    EXPECT_EQ(vl::desktop::testing::RunStepsOnTheirThread(
                  "drag " + std::to_string(from.x) + " " + std::to_string(from.y) + " " +
                  std::to_string(from.x + 18) + " " + std::to_string(from.y + 4) + "\n"),
              "");
    const vl::win::RECT after = vl::win::GetWindowRect(window.hWnd());
    EXPECT_EQ((vl::win::POINT{after.left - before.left, after.top - before.top}),
              (vl::win::POINT{16, 4}))
        << "the notice went with the pointer from its first move";
    VARIANT_BOOL dragged = VARIANT_FALSE;
    ASSERT_EQ(shown[0]->get_Disconnected(&dragged), S_OK);
    EXPECT_EQ(dragged, VARIANT_TRUE);

    for (const auto& m : shown)
        m->ClosePopUp();
    Ticks(25);
    EXPECT_TRUE(shown[0]->Visible()) << "a dragged notice is not timed";
    EXPECT_EQ(shown[0]->State().extent, 100);
    EXPECT_FALSE(shown[1]->Visible());
    EXPECT_FALSE(manager->TimerRunning()) << "nothing left to move";

    // A click on a clickable notice closes every notice, the dragged one too.
    shown[1]->put_Clickable(VARIANT_TRUE);
    ASSERT_EQ(Show(shown[1]), S_OK);
    Ticks(20);
    drive::Press(*WindowOf(shown[1]).lblMessage);
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(shown[0]->Visible());
}

TEST_F(Clicks, KeysAndPositionsFindTheirNoticesAndBadOnesRaiseTheCollectionsErrors) {
    auto shown = ThreeShown(false);
    const auto keyOf = [](const com::ComPtr<pu::clsPUM>& m) {
        return vl::text::FromUtf8(std::to_string(m->PopupHwnd())) + u"K";
    };
    struct Case {
        com::Variant index;
        HRESULT expected;
        _clsPUM* found;
    };
    const Case cases[] = {
        {com::Variant(LONG(1)), S_OK, shown[0].get()},
        {com::Variant(3.0), S_OK, shown[2].get()},
        {com::Variant(keyOf(shown[1])), S_OK, shown[1].get()},
        {com::Variant(vl::text::FromUtf8(std::to_string(shown[1]->PopupHwnd())) + u"k"), S_OK,
         shown[1].get()},
        {com::Variant(LONG(0)), vl::vb::HResultOf(vl::vb::kSubscriptOutOfRange), nullptr},
        {com::Variant(LONG(4)), vl::vb::HResultOf(vl::vb::kSubscriptOutOfRange), nullptr},
        {com::Variant(u"1234K"), vl::vb::HResultOf(vl::vb::kInvalidProcedureCall), nullptr},
    };
    for (const Case& c : cases) {
        com::ComPtr<_clsPUM> item;
        EXPECT_EQ(manager->get_Item(c.index, item.put()), c.expected)
            << vl::text::ToUtf8(c.index.ToString());
        EXPECT_EQ(item.get(), c.found) << vl::text::ToUtf8(c.index.ToString());
    }
}

TEST_F(Clicks, AnUnknownDirectionIsRefused) {
    EXPECT_EQ(manager->put_PopUpDirection(static_cast<vbPopUpDirection>(4)),
              vl::vb::HResultOf(vl::vb::kInvalidPropertyValue));
    vbPopUpDirection direction = vbPopRight;
    ASSERT_EQ(manager->get_PopUpDirection(&direction), S_OK);
    EXPECT_EQ(direction, vbPopUp);
}

}  // namespace
}  // namespace popup_test
