// The tick model on the virtual clock: growth, the hold of ShowDelay, retraction, the clamps,
// the holds (pointer, progress bar, Sticky), ClosePopUp, stacking in each direction with a
// waiting third message whose sound begins with its growth, and the 64-bit clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "aids/VLPopup/modFunctions.h"
#include "aids/VLPopup/tests/popup_fixture.h"
#include "platform/audio/wav_file.h"
#include "platform/base/text.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/screen.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/window.h"

namespace popup_test {
namespace {

namespace fs = std::filesystem;
namespace win = vl::win;

class Animation : public PopupTest {
protected:
    // A short 16-bit WAV file of the test's own.
    std::u16string WaveFile() {
        const fs::path path = win::Machine::RuntimeFolder() / "notice.wav";
        auto writer = vl::audio::WavWriter::Create(path, 8000);
        std::vector<std::int16_t> samples(800, 1000);
        writer->Append(samples);
        return win::FromHostPath(path);
    }
    win::RECT Rect(const com::ComPtr<pu::clsPUM>& m) { return win::GetWindowRect(m->PopupHwnd()); }
    long Extent(const com::ComPtr<pu::clsPUM>& m) { return m->State().extent; }
};

TEST_F(Animation, GrowsHoldsShrinksAndEndsWithTheTimer) {
    manager->put_ShowDelay(2000);
    auto m = NewMessage();
    ASSERT_EQ(Show(m), S_OK);
    EXPECT_TRUE(m->Visible());
    EXPECT_TRUE(manager->TimerRunning());
    for (int i = 1; i <= 20; ++i) {
        Tick();
        EXPECT_EQ(Extent(m), 5 * i);
    }
    EXPECT_TRUE(m->State().fullyShown);
    // Held for ShowDelay (2000 ms, 66 ticks of 30 ms), counted from the tick that reached 100.
    Ticks(66);
    EXPECT_EQ(Extent(m), 100);
    Tick();
    EXPECT_EQ(Extent(m), 95) << "retraction starts once ShowDelay has passed";
    Ticks(18);
    EXPECT_EQ(Extent(m), 5);
    EXPECT_TRUE(m->Visible());
    Tick();
    EXPECT_FALSE(m->Visible()) << "unloaded at 0";
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(manager->TimerRunning());
}

TEST_F(Animation, MovementIndexThreeClampsAtBothEnds) {
    manager->put_MovementIndex(3);
    auto m = NewMessage();
    ASSERT_EQ(Show(m), S_OK);
    Ticks(33);
    EXPECT_EQ(Extent(m), 99);
    Tick();
    EXPECT_EQ(Extent(m), 100) << "102 clamped";
    m->ClosePopUp();
    Ticks(33);
    EXPECT_EQ(Extent(m), 1);
    EXPECT_TRUE(m->Visible());
    Tick();
    EXPECT_FALSE(m->Visible()) << "-2 clamped to 0, then closed";
}

// The clock starts just before the 32-bit tick count wraps: the display time is still right.
TEST_F(Animation, TheTickCountWrappingChangesNothing) {
    win::ScopedVirtualClock nearWrap(win::StartTick{0xFFFFFFFFu - 1000});
    auto m = NewMessage();
    ASSERT_EQ(Show(m), S_OK);
    for (int i = 0; i < 20; ++i) {
        nearWrap->Advance(std::chrono::milliseconds(30));
        win::DoEvents();
    }
    ASSERT_EQ(Extent(m), 100);
    nearWrap->Advance(std::chrono::milliseconds(2990));  // past the wrap, before ShowDelay
    win::DoEvents();
    EXPECT_EQ(Extent(m), 100);
    nearWrap->Advance(std::chrono::milliseconds(30));
    win::DoEvents();
    EXPECT_EQ(Extent(m), 95);
}

TEST_F(Animation, HoldsOfThePointerTheProgressBarAndSticky) {
    manager->put_ShowDelay(600);
    manager->put_MovementIndex(50);
    auto pointed = NewMessage(), progress = NewMessage(), sticky = NewMessage(),
         closed = NewMessage();
    progress->put_ProgressBar(VARIANT_TRUE);
    progress->put_Value(40);
    sticky->put_Sticky(VARIANT_TRUE);
    manager->put_PopUpDirection(vbPopLeft);  // side by side, all four fit
    manager->put_YPos(0);
    for (const auto& m : {pointed, progress, sticky, closed})
        ASSERT_EQ(Show(m), S_OK);
    Ticks(2);
    for (const auto& m : {pointed, progress, sticky, closed})
        ASSERT_EQ(Extent(m), 100);
    closed->ClosePopUp();
    const win::RECT r = Rect(pointed);
    vl::desktop::model::MovePointer({r.left + 5, r.top + 5});
    Ticks(100);  // 3 s: far past ShowDelay
    EXPECT_EQ(Extent(pointed), 100) << "held under the pointer";
    EXPECT_EQ(Extent(progress), 100) << "held below 100";
    EXPECT_EQ(Extent(sticky), 100) << "never closes by itself";
    EXPECT_FALSE(closed->Visible()) << "ClosePopUp shrank it and closed it";

    vl::desktop::model::MovePointer({5, 5});
    progress->put_Value(100);
    Tick();
    EXPECT_EQ(Extent(progress), 50) << "closing in the next tick once Value reached 100";
    Ticks(9);  // 300 ms after the pointer left: the message keeps half of ShowDelay
    EXPECT_EQ(Extent(pointed), 100);
    EXPECT_FALSE(progress->Visible());
    Tick();
    EXPECT_EQ(Extent(pointed), 50);
    EXPECT_EQ(Extent(sticky), 100);
    sticky->ClosePopUp();
    Ticks(3);
    EXPECT_EQ(Count(), 0);
}

// Three messages, room for two: the third waits invisible, then grows in the tick after the
// first has closed, and its sound begins in that tick.
TEST_F(Animation, StackingInEachDirection) {
    const int tpp = vl::desktop::TwipsPerPixelY();
    const std::u16string wave = WaveFile();
    struct Case {
        vbPopUpDirection direction;
        LONG x, y;
        const char* name;
    };
    const int w = 2500, h = 1900;
    const Case cases[] = {
        {vbPopUp, 6000, 2 * h + 500, "up"},
        {vbPopDown, 6000, vl::vlpopup::WorkAreaHeight() - 2 * h - 500, "down"},
        {vbPopLeft, 2 * w + 500, 3000, "left"},
        {vbPopRight, vl::vlpopup::WorkAreaWidth() - 2 * w - 500, 3000, "right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager = com::Make<pu::clsPUMS>();
        soundsBegun = 0;
        manager->put_PopUpDirection(c.direction);
        manager->put_XPos(c.x);
        manager->put_YPos(c.y);
        manager->put_ShowDelay(300);
        manager->put_MovementIndex(25);
        std::vector<com::ComPtr<pu::clsPUM>> m;
        for (int i = 0; i < 3; ++i) {
            m.push_back(NewMessage());
            m.back()->put_WavFile(com::Bstr(wave).get());
            ASSERT_EQ(Show(m.back()), S_OK);
        }
        Tick();
        EXPECT_EQ(soundsBegun, 2) << "the two that fit begin together";
        Ticks(3);
        EXPECT_EQ(Extent(m[0]), 100);
        EXPECT_EQ(Extent(m[1]), 100);
        EXPECT_EQ(Extent(m[2]), 0);
        EXPECT_FALSE(win::IsWindowVisible(m[2]->PopupHwnd())) << "waiting";

        // The two shown lie one after the other from the anchor, whole pixels.
        const win::RECT a = Rect(m[0]), b = Rect(m[1]);
        const int wpx = w / tpp, hpx = h / tpp;
        switch (c.direction) {
            case vbPopUp:
                EXPECT_EQ(a.bottom, c.y / tpp);
                EXPECT_EQ(b.bottom, a.top);
                EXPECT_EQ(a.height(), hpx);
                break;
            case vbPopDown:
                EXPECT_EQ(a.top, c.y / tpp);
                EXPECT_EQ(b.top, a.bottom);
                break;
            case vbPopLeft:
                EXPECT_EQ(a.right, c.x / tpp);
                EXPECT_EQ(b.right, a.left);
                EXPECT_EQ(a.width(), wpx);
                break;
            case vbPopRight:
                EXPECT_EQ(a.left, c.x / tpp);
                EXPECT_EQ(b.left, a.right);
                break;
        }

        m[0]->ClosePopUp();
        Ticks(4);
        EXPECT_EQ(Extent(m[0]), 0);
        EXPECT_FALSE(m[0]->Visible());
        EXPECT_EQ(soundsBegun, 2);
        EXPECT_EQ(Extent(m[2]), 0) << "still waiting in the tick that closed the first";
        Tick();
        EXPECT_EQ(Extent(m[2]), 25) << "grows in the next tick";
        EXPECT_EQ(soundsBegun, 3) << "and its sound begins with it";
        EXPECT_TRUE(win::IsWindowVisible(m[2]->PopupHwnd()));
        // The second slid to the anchor; the third follows it.
        const win::RECT moved = Rect(m[1]);
        if (c.direction == vbPopUp) {
            EXPECT_EQ(moved.bottom, c.y / tpp);
        }
        if (c.direction == vbPopRight) {
            EXPECT_EQ(moved.left, c.x / tpp);
        }
    }
}

TEST_F(Animation, WhenNoneFitsEveryMessageIsLaidOut) {
    manager->put_YPos(1000);  // less than one message high
    auto a = NewMessage(), b = NewMessage(), c = NewMessage();
    for (const auto& m : {a, b, c})
        ASSERT_EQ(Show(m), S_OK);
    Tick();
    for (const auto& m : {a, b, c})
        EXPECT_EQ(Extent(m), 5);
}

TEST_F(Animation, AMissingOrMalformedWaveFilePlaysNothing) {
    const fs::path bad = win::Machine::RuntimeFolder() / "bad.wav";
    std::ofstream(bad) << "RIFF, but no wave";
    for (const std::u16string& file :
         {std::u16string(u""), std::u16string(u"C:\\no\\such.wav"), win::FromHostPath(bad)}) {
        auto m = NewMessage();
        m->put_WavFile(com::Bstr(file).get());
        ASSERT_EQ(Show(m), S_OK);
        Tick();
        EXPECT_EQ(Extent(m), 5);
    }
    EXPECT_EQ(soundsBegun, 0);
    // A good file plays on the virtual device: the audio layer's player opens it there.
    EXPECT_TRUE(vl::audio::PlaySoundFile(win::ToHostPath(WaveFile())));
    EXPECT_EQ(soundsBegun, 1);
}

// A message whose window cannot be moved fails its own step only.
TEST_F(Animation, AFailingStepStopsNeitherTheOthersNorTheTimer) {
    manager->put_PopUpDirection(vbPopLeft);
    manager->put_YPos(0);
    auto broken = NewMessage();
    ASSERT_EQ(Show(broken), S_OK);
    auto good = NewMessage();
    ASSERT_EQ(Show(good), S_OK);
    broken->State().extent = -40;  // its next size is negative: the window move fails
    Tick();
    EXPECT_EQ(Extent(good), 5);
    EXPECT_TRUE(manager->TimerRunning());
    Ticks(19);
    EXPECT_EQ(Extent(good), 100);
}

TEST_F(Animation, ShowTwiceWithdrawsAndAClosedMessageShowsAgainUnderANewKey) {
    auto m = NewMessage();
    ASSERT_EQ(Show(m), S_OK);
    const win::HWND first = m->PopupHwnd();
    Ticks(3);
    ASSERT_EQ(Show(m), S_OK);
    EXPECT_TRUE(m->State().closeRequested);
    EXPECT_EQ(Count(), 1);
    Ticks(3);
    EXPECT_FALSE(m->Visible());
    ASSERT_EQ(Show(m), S_OK);
    EXPECT_NE(m->PopupHwnd(), first);
    EXPECT_EQ(m->State().extent, 0);
    com::ComPtr<_clsPUM> found;
    com::Variant key(vl::text::FromUtf8(std::to_string(m->PopupHwnd())) + u"K");
    EXPECT_EQ(manager->get_Item(key, found.put()), S_OK);
    EXPECT_EQ(found.get(), static_cast<_clsPUM*>(m.get()));
}

}  // namespace
}  // namespace popup_test
