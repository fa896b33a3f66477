// The thread's caret: one owner at a time, hides counted against shows.
#include <gtest/gtest.h>

#include "platform/win/caret.h"

namespace {

using namespace vl::win;

TEST(Caret, OnlyItsOwnerHidesAndShowsItAndEveryHideNeedsAShow) {
    // Plain numbers serve as handles: no window is made in this test.
    const HWND box = 0x1001, other = 0x1002;
    EXPECT_FALSE(HideCaret(box)) << "no caret yet";
    ASSERT_TRUE(CreateCaret(box, 1, 13));
    EXPECT_FALSE(CaretShownIn(box)) << "a new caret starts hidden";
    EXPECT_TRUE(ShowCaret(box));
    EXPECT_TRUE(CaretShownIn(box));
    EXPECT_TRUE(ShowCaret(0)) << "0 is whichever window owns it";
    // A refused hide must leave the count alone, or the caret would vanish here.
    EXPECT_FALSE(HideCaret(other));
    EXPECT_TRUE(CaretShownIn(box));

    // The hides outstanding go from 0 to 2, then 1 after the first show, still hidden, and 0 after
    // the second.
    EXPECT_TRUE(HideCaret(box));
    EXPECT_TRUE(HideCaret(0));
    EXPECT_TRUE(ShowCaret(box));
    EXPECT_FALSE(CaretShownIn(box)) << "two hides, one show";
    EXPECT_TRUE(ShowCaret(box));
    EXPECT_TRUE(CaretShownIn(box));

    // Creating a caret replaces the thread's old one, with no DestroyCaret between.
    ASSERT_TRUE(CreateCaret(other, 1, 13));
    EXPECT_FALSE(CaretShownIn(box)) << "the caret moved to the other window";
    EXPECT_TRUE(DestroyCaret());
    EXPECT_FALSE(DestroyCaret());
    EXPECT_FALSE(ShowCaret(other));
}

}  // namespace
