// The floating window, which no mode shows: the test shows it itself.
#include <gtest/gtest.h>

#include "aids/ReaderWin/frmReaderWin.h"
#include "aids/ReaderWin/tests/reader_fixture.h"
#include "platform/desktop/pointer.h"
#include "platform/forms/twips.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace reader_test {
namespace {

class FloatingWindow : public ReaderTest {
protected:
    std::string TRSetText() const {
        return vl::win::files::ReadAll(File(u"TRSet.ini")).value_or("");
    }
    bool Holds(const std::string& line) const {
        return TRSetText().find(line + "\r\n") != std::string::npos;
    }
};

TEST_F(FloatingWindow, TakesItsPlaceFromTRSetIniAndKeepsItThere) {
    PutTRSet({.top = 1440, .width = 9000, .height = 1800, .left = 2880});
    Create();
    ASSERT_EQ(Ticker({u"The", u"cat", u"sat"}), S_OK);
    rw::frmReaderWin& window = rw::ReaderWin();
    EXPECT_FALSE(window.Visible()) << "made hidden by the mode switch";
    EXPECT_EQ(window.Caption(), u"Vocaline Text Reader");
    EXPECT_EQ(window.Left(), 2880);
    EXPECT_EQ(window.Top(), 1440);
    EXPECT_EQ(window.Width(), 9000);
    EXPECT_EQ(window.Height(), 1800);
    EXPECT_EQ(window.txtTR2->Text(), u" The cat sat");
    EXPECT_GE(window.txtTR2->Height(), window.TextHeight(u"Gy") + 200);
    EXPECT_TRUE(window.Topmost());

    // Shown and sized below its minimum: it grows back, the box follows, the place is stored.
    window.Show();
    window.Move(1500, 1500, 3000, 900);
    EXPECT_EQ(window.Width(), 6705) << "6700 twips, in whole pixels";
    EXPECT_EQ(window.Height(), 1560);
    EXPECT_EQ(window.txtTR2->Height(), 1560 - 620);
    EXPECT_EQ(window.txtTR2->Width(), 6705 - 360);
    EXPECT_EQ(window.Label1->Left() + window.Label1->Width() + 40, window.ScaleWidth());
    EXPECT_TRUE(Holds("TRPWidth=6705"));
    EXPECT_TRUE(Holds("TRPHeight=1560"));
    EXPECT_TRUE(Holds("TRPLeft=1500"));

    window.HighlightWord(1);
    EXPECT_EQ(window.txtTR2->SelText(), u"cat");
    window.HighlightWord(-1);
    EXPECT_EQ(window.txtTR2->Text(), u"");

    // The pointer over it makes it slightly translucent.
    const vl::win::RECT r = vl::win::GetWindowRect(window.hWnd());
    vl::desktop::model::MovePointer({r.left + 20, r.top + 40});
    vl::forms::DoEvents();
    const auto layered = vl::gdi::GetLayeredWindowAttributes(window.hWnd());
    ASSERT_TRUE(layered.has_value());
    EXPECT_EQ(layered->alpha, 250);
    EXPECT_EQ(layered->flags, vl::gdi::LWA_ALPHA);
}

// Closing the window stores its place, and only its place: a font the options dialog wrote
// meanwhile stays (the reader's own copy of the settings is older).
TEST_F(FloatingWindow, ClosingStoresThePlaceAndLeavesTheFontAsStored) {
    PutTRSet({.top = 1440, .width = 9000, .height = 1800, .left = 2880});
    Create();
    ASSERT_EQ(Ticker({u"The", u"cat"}), S_OK);
    PutTRSet({.font = "Courier New", .size = 20, .top = 15, .width = 15, .height = 15, .left = 15});
    reader.reset();
    EXPECT_FALSE(vl::win::IsWindow(vl::win::FindWindow(std::nullopt, u"Vocaline Text Reader")));
    EXPECT_TRUE(Holds("FName=Courier New"));
    EXPECT_TRUE(Holds("FSize=20"));
    EXPECT_TRUE(Holds("TRPTop=1440"));
    EXPECT_TRUE(Holds("TRPLeft=2880"));
    EXPECT_TRUE(Holds("TRPWidth=9000"));
}

}  // namespace
}  // namespace reader_test
