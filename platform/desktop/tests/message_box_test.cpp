/*
 * Checks which button a message box answers with, what is recorded about it, and how it behaves
 * while it waits. A test first queues an answer, an answer with a delay or an open-ended wait,
 * then shows the box and reads the record. The queue and the record are shared by the tests, so
 * those that show boxes reset them. A waiting box runs its own message loop, and timers set
 * beforehand are what act during that time, on a virtual clock that moves on by itself.
 */
#include "platform/desktop/message_box.h"

#include <gtest/gtest.h>

#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace {

using namespace vl::desktop;
namespace model = vl::desktop::model;

TEST(MessageBox, RecordsEveryBoxAndAnswersWithQueuedAnswersThenTheDefaultButton) {
    model::ResetMessageBoxes();
    model::QueueMessageBoxAnswer(kNo);
    EXPECT_EQ(ShowMessageBox(u"Reset?", kYesNo | kQuestion, u"Vocaline"), kNo);
    // The one queued answer is used up, so the box falls back to its default button, here the
    // first of the set.
    EXPECT_EQ(ShowMessageBox(u"Reset?", kYesNo | kQuestion, u"Vocaline"), kYes);
    // The default is counted along the button set: the third of Abort, Retry and Ignore is Ignore.
    EXPECT_EQ(ShowMessageBox(u"Retry?", kAbortRetryIgnore | kDefaultButton3, u"x"), kIgnore);
    // There is no second button to be the default, so the answer is the only one there is.
    EXPECT_EQ(ShowMessageBox(u"Oops", kOkOnly | kCritical | kDefaultButton2, u"x"), kOk);
    const auto shown = model::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].caption, u"Vocaline");
    EXPECT_EQ(shown[0].text, u"Reset?");
    EXPECT_EQ(shown[0].style, std::uint32_t(kYesNo | kQuestion));
    EXPECT_EQ(shown[0].answer, kNo);
    model::ResetMessageBoxes();
    EXPECT_TRUE(model::ShownMessageBoxes().empty());
}

TEST(MessageBox, ButtonSets) {
    EXPECT_EQ(ButtonsOf(kOkOnly), std::vector<int>{kOk});
    // The icon shares the style value with the buttons and must not change the set. The order
    // matters, because the default button is found by its place in it.
    EXPECT_EQ(ButtonsOf(kYesNoCancel | kExclamation), (std::vector<int>{kYes, kNo, kCancel}));
    EXPECT_EQ(ButtonsOf(kRetryCancel), (std::vector<int>{kRetry, kCancel}));
}

}  // namespace

namespace {

namespace mbw = vl::win;
namespace mbd = vl::desktop;
using namespace std::chrono_literals;

// The reset before the test drops what others left, and the one after it runs even when an
// assertion ended the test early.
class ModalMessageBoxes : public ::testing::Test {
protected:
    ModalMessageBoxes() { mbd::model::ResetMessageBoxes(); }
    ~ModalMessageBoxes() override { mbd::model::ResetMessageBoxes(); }
};

TEST_F(ModalMessageBoxes, ABoxOpenedFromATimerLetsAnotherTimerTickWhileItWaits) {
    mbw::ScopedVirtualClock clock(mbw::VirtualTime::AutoAdvance);
    mbd::model::QueueMessageBoxAnswer(mbd::kNo, 1000ms);
    int ticksWhileUp = 0;
    bool up = false;
    std::optional<int> answer;
    const auto other = mbw::SetTimer(0, 0, 100, [&](mbw::HWND, mbw::UINT_PTR, std::uint32_t) {
        if (up) ++ticksWhileUp;
    });
    mbw::UINT_PTR opener = 0;
    opener = mbw::SetTimer(0, 0, 10, [&](mbw::HWND, mbw::UINT_PTR, std::uint32_t) {
        // The timer is stopped before the box opens. The box pumps messages, so a timer still
        // running would come back in here and open another box.
        mbw::KillTimer(0, opener);
        up = true;
        answer = mbd::ShowMessageBox(u"Stop reading?", mbd::kYesNo | mbd::kQuestion, u"Vocaline");
        up = false;
    });
    const auto started = mbw::Now();
    // The opener runs inside this pump and does not return until its box is answered, so the
    // condition is first met after the box has closed. The ten seconds only bound a failure.
    ASSERT_TRUE(mbw::PumpUntil([&] { return answer.has_value(); }, mbw::Now() + 10s));
    EXPECT_EQ(answer, mbd::kNo);
    EXPECT_GE(mbw::Now() - started, 1000ms);
    // The box is up from about 10 ms to 1010 ms, so up to ten ticks fit. Nine leaves room for one
    // at the edge.
    EXPECT_GE(ticksWhileUp, 9) << "the other timer ticked every 100 ms of the second";
    const auto shown = mbd::model::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].buttons, (std::vector<int>{mbd::kYes, mbd::kNo}));
    EXPECT_EQ(shown[0].answer, mbd::kNo);
    mbw::KillTimer(0, other);
}

TEST_F(ModalMessageBoxes, TheOwnerIsDisabledWhileABoxWaitsForAPress) {
    mbw::ScopedVirtualClock clock(mbw::VirtualTime::AutoAdvance);
    mbw::RegisterClass({u"BoxOwner", nullptr});
    mbw::ScopedWindow owner(mbw::CreateWindow(
        {.className = u"BoxOwner", .style = mbw::WS_VISIBLE, .rect = {0, 0, 400, 300}}));
    mbd::model::QueueMessageBoxWait();
    // It starts as true so that the check below fails if the timer never ran.
    bool ownerEnabledWhileUp = true;
    mbw::HWND box = 0;
    // The timer is set before the box is shown, since the call that shows it does not return until
    // a button is pressed.
    const auto presser = mbw::SetTimer(0, 0, 50, [&](mbw::HWND, mbw::UINT_PTR, std::uint32_t) {
        box = mbw::FindWindow(u"#32770", u"Vocaline");
        ownerEnabledWhileUp = mbw::IsWindowEnabled(owner);
        EXPECT_EQ(mbw::GetWindow(box, mbw::GW_OWNER), owner.get());
        EXPECT_TRUE(mbd::model::PressMessageBoxButton(mbd::kCancel));
    });
    EXPECT_EQ(mbd::MessageBox(owner, u"Save changes?", u"Vocaline",
                              mbd::kYesNoCancel | mbd::kExclamation | mbd::kDefaultButton2),
              mbd::kCancel);
    mbw::KillTimer(0, presser);
    // Without this check a box that was never found would pass the later one, as handle 0 is no
    // window either.
    EXPECT_NE(box, 0u);
    EXPECT_FALSE(ownerEnabledWhileUp);
    EXPECT_TRUE(mbw::IsWindowEnabled(owner));
    EXPECT_FALSE(mbw::IsWindow(box));
    EXPECT_FALSE(mbd::model::PressMessageBoxButton(mbd::kOk)) << "no box is up";
    const auto shown = mbd::model::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].owner, owner.get());
}

TEST_F(ModalMessageBoxes, QuitEndsABoxWithItsDefaultButtonAndIsLeftForTheOuterLoop) {
    mbw::ScopedVirtualClock clock(mbw::VirtualTime::AutoAdvance);
    mbd::model::QueueMessageBoxWait();
    const auto quitter = mbw::SetTimer(
        0, 0, 10, [](mbw::HWND, mbw::UINT_PTR, std::uint32_t) { mbw::PostQuitMessage(3); });
    EXPECT_EQ(mbd::ShowMessageBox(u"Exit?", mbd::kYesNo | mbd::kDefaultButton2 | mbd::kSystemModal,
                                  u"Vocaline"),
              mbd::kNo);
    // The timer repeats, so it is stopped before the queue is read for the quit message. The 3 it
    // carries is the exit code given to PostQuitMessage.
    mbw::KillTimer(0, quitter);
    mbw::MSG msg;
    ASSERT_TRUE(mbw::PeekMessage(msg, true));
    EXPECT_EQ(msg.message, mbw::WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
