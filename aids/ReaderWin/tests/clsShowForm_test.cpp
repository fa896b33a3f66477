// The reader object and its two modes on the model desktop: the text model as the windows show
// it, the settings, the font shrinking for words wider than the screen, the end of the display,
// what the windows do with the pointer, and the object's life.
#include <gtest/gtest.h>

#include "aids/ReaderWin/frmDocked.h"
#include "aids/ReaderWin/frmReaderWin.h"
#include "aids/ReaderWin/frmSingleWord.h"
#include "aids/ReaderWin/tests/reader_fixture.h"
#include "platform/base/text.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program_windows.h"
#include "platform/desktop/screen.h"
#include "platform/forms/screen_object.h"
#include "platform/forms/text_metrics.h"
#include "platform/forms/twips.h"
#include "platform/gdi/fonts.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_walk.h"

namespace reader_test {
namespace {

namespace forms = vl::forms;
namespace win = vl::win;

// Twips as the window system keeps them: whole pixels.
int AsPixelsX(int twips) {
    // The round trip through pixels drops the part of a pixel that a window cannot keep, so
    // expected values can be compared exactly with what the window reports.
    return forms::PixelsToTwipsX(forms::TwipsToPixelsX(twips));
}
int AsPixelsY(int twips) {
    return forms::PixelsToTwipsY(forms::TwipsToPixelsY(twips));
}

class ReaderModes : public ReaderTest {
protected:
    // Asks for the window at each call instead of keeping a reference, because releasing the
    // reader drops the window and a later call gets a new one.
    forms::TextBox& Bar() { return *rw::Docked().txtFull; }
    forms::TextBox& Single() { return *rw::SingleWord().txtSingle; }
};

TEST_F(ReaderModes, TheTickerBarSelectsEachWordOfTheText) {
    PutTRSet({});
    Create();
    ASSERT_EQ(Ticker({u"The", u"cat", u"sat"}), S_OK);
    rw::frmDocked& bar = rw::Docked();
    EXPECT_TRUE(bar.Visible());
    EXPECT_EQ(Bar().Text(), u" The cat sat");
    EXPECT_EQ(Bar().SelLength(), 0) << "no word marked before the first word event";

    struct Case {
        LONG n;
        int start, length;
        const char* why;
    };
    // The numbers go back and forth and past both ends, so each result must come from the number
    // given and not from the word marked before.
    const Case cases[] = {
        {1, 5, 3, "cat"},
        {0, 1, 3, "The, after the leading blank"},
        {2, 9, 3, "sat"},
        {3, 0, 0, "past the end: the full text, nothing selected"},
        {-3, 0, 0, "no such word either"},
    };
    for (const Case& c : cases) {
        Word(c.n);
        EXPECT_EQ(Bar().Text(), u" The cat sat") << c.why;
        EXPECT_EQ(Bar().SelStart(), c.start) << c.why;
        EXPECT_EQ(Bar().SelLength(), c.length) << c.why;
        // The number is remembered even when it names no word: 3 and -3 are read back as they were
        // set.
        LONG last = 0;
        ASSERT_EQ(reader->get_WordNo(&last), S_OK);
        EXPECT_EQ(last, c.n) << c.why;
    }

    // The bar: at 0,0, as wide as the screen, "Gy" plus 100 twips high, topmost, titled.
    const int height = bar.TextHeight(u"Gy") + rw::kLineExtra;
    EXPECT_EQ(bar.Left(), 0);
    EXPECT_EQ(bar.Top(), 0);
    EXPECT_EQ(bar.Width(), forms::Screen().Width());
    // The window's height is rounded to whole pixels, while the text box inside it keeps the exact
    // twips; hence the two different expectations.
    EXPECT_EQ(bar.Height(), AsPixelsY(height));
    EXPECT_EQ(Bar().Height(), height);
    EXPECT_TRUE(bar.Topmost());
    EXPECT_EQ(bar.Caption(), u"Vocaline Text Reader");
    EXPECT_FALSE(bar.ShowInTaskbar());

    for (const LONG end : {-1, -2}) {
        // A word is marked first so that the bar has text to lose; otherwise the second end would
        // find it empty already.
        Word(1);
        Word(end);
        EXPECT_EQ(Bar().Text(), u"") << end;
        EXPECT_TRUE(bar.Visible()) << "the bar stays, empty: " << end;
    }
}

TEST_F(ReaderModes, TheSingleWordWindowIsCentredAndSizedToTheWord) {
    PutTRSet({.single = true});
    Create();
    ASSERT_EQ(Ticker({u"The", u"cat", u"  ", u"elephants"}), S_OK);
    rw::frmSingleWord& window = rw::SingleWord();
    // Loading sets the width to 0 and showing the mode does not size the window; the first word
    // does that.
    EXPECT_TRUE(window.Visible()) << "shown as it is, zero wide the first time";
    EXPECT_EQ(window.Width(), 0);
    EXPECT_FALSE(rw::Docked().Visible());
    EXPECT_EQ(window.Caption(), u"Vocaline Text Reader");

    const int screenWidth = forms::Screen().Width(), screenHeight = forms::Screen().Height();
    // The long word comes before the short one, so the window must also become narrower again.
    for (const LONG n : {3, 1}) {
        Word(n);
        const std::u16string word = n == 3 ? u"elephants" : u"cat";
        // Measured after the word is marked, because marking gives the window the font from the
        // settings.
        const int width = window.TextWidth(word);
        const int height = window.TextHeight(u"Gy") + rw::kLineExtra;
        EXPECT_TRUE(window.Visible());
        EXPECT_TRUE(window.Topmost());
        EXPECT_EQ(Single().Text(), word);
        EXPECT_EQ(window.Width(), AsPixelsX(width));
        EXPECT_EQ(window.Height(), AsPixelsY(height));
        EXPECT_EQ(window.Left(), AsPixelsX(screenWidth / 2 - width / 2));
        EXPECT_EQ(window.Top(), AsPixelsY(screenHeight / 2 - height / 2));
    }

    // Word 2 is two spaces: trimmed it is empty, so the width stays 0 although the window is
    // shown.
    Word(2);
    EXPECT_TRUE(window.Visible()) << "a word of blanks still shows its window";
    EXPECT_EQ(window.Width(), 0);
    EXPECT_EQ(Single().Text(), u"");

    // Word 0 brings the window back before each case. With four words, 4 is past the end: the
    // window is hidden before the word is looked up, and the failed lookup never shows it again.
    for (const LONG hides : {-1, -2, 4}) {
        Word(0);
        Word(hides);
        EXPECT_FALSE(window.Visible()) << hides;
    }
}

// A word no size makes fit: the font shrinks 2 points at a time and stops at 6, the word shown
// cut; the next word has the stored size again.
TEST_F(ReaderModes, AWordWiderThanTheScreenShrinksTheFontDownToTheMinimum) {
    // Wide enough that even 6 points do not make it fit, so the shrinking has to end at its
    // minimum and not at a fitting width.
    const std::u16string huge(300, u'W');
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single ? "single word" : "ticker");
        PutTRSet({.size = 24, .single = single});
        Create();
        ASSERT_EQ(Ticker({u"short", huge, u"x"}), S_OK);
        forms::Form& window = single ? static_cast<forms::Form&>(rw::SingleWord())
                                     : static_cast<forms::Form&>(rw::Docked());
        forms::TextBox& box = single ? Single() : Bar();
        Word(1);
        EXPECT_EQ(window.GetFont().Size, rw::kMinimumFontSize);
        EXPECT_EQ(box.GetFont().Size, rw::kMinimumFontSize);
        EXPECT_EQ(box.Text(), huge) << "the word alone";
        if (single) {
            // The window is held at the screen's width, which puts its left edge at half the
            // screen minus half the screen, or 0.
            EXPECT_EQ(window.Width(), forms::Screen().Width()) << "as wide as the screen";
            EXPECT_EQ(window.Left(), 0) << "its beginning shown";
        } else {
            // The bar's text is now the word alone, so the selection covers its 300 characters
            // from the start.
            EXPECT_EQ(box.SelLength(), 300) << "all of it selected";
        }
        // A short word after the huge one shows that the shrunken font does not stick: both the
        // window and its box are back at 24.
        Word(2);
        EXPECT_EQ(window.GetFont().Size, 24);
        EXPECT_EQ(box.GetFont().Size, 24);
        // Releasing the reader closes the windows, so the second mode starts with new ones.
        reader.reset();
    }

    // A word that fits after a few steps: the first size at which it is narrower than the screen.
    PutTRSet({.size = 24});
    Create();
    // A third of the length of the word above: too wide at 24 points, but narrow enough at some
    // size above 6.
    const std::u16string wide(100, u'W');
    ASSERT_EQ(Ticker({wide}), S_OK);
    Word(0);
    forms::Font font = rw::Docked().GetFont();
    EXPECT_LT(font.Size, 24);
    EXPECT_GT(font.Size, rw::kMinimumFontSize);
    EXPECT_LT(rw::Docked().TextWidth(wide), forms::Screen().Width());
    // Going one step back up must give a width that does not fit, which proves that the shrinking
    // stopped at the first size that did. MeasureText answers pixels, so it is compared with the
    // desktop's width in pixels and not with the twips of Screen().
    font.Size += rw::kShrinkStep;
    EXPECT_GE(forms::MeasureText(font, wide).cx, vl::desktop::ScreenWidth())
        << "one step larger is too wide";
}

// The reader never takes the activation or the keyboard focus from the window being read: shown
// without activation, made topmost without activation (the choice this component makes).
TEST_F(ReaderModes, NeitherModeTakesTheFocusFromTheWindowBeingRead) {
    vl::desktop::model::Program browser(u"iexplore.exe");
    const auto ie =
        vl::desktop::model::BuildInternetExplorer(browser, u"Page", {100, 100, 900, 700});
    // The browser must be the active window beforehand, or the later check of the foreground
    // window would prove nothing.
    ASSERT_TRUE(win::model::ActivateWindow(ie.frame));
    for (const bool single : {false, true}) {
        PutTRSet({.single = single});
        Create();
        ASSERT_EQ(Ticker({u"The", u"cat"}), S_OK);
        Word(1);
        // Lets waiting messages run first, so that an activation still in the queue would be
        // noticed.
        forms::DoEvents();
        EXPECT_EQ(win::GetForegroundWindow(), ie.frame) << single;
        const win::HWND shown = single ? rw::SingleWord().hWnd() : rw::Docked().hWnd();
        EXPECT_TRUE(win::IsWindowVisible(shown));
        EXPECT_TRUE(win::GetWindowExStyle(shown) & win::WS_EX_TOPMOST);
        reader.reset();
    }
}

TEST_F(ReaderModes, WithoutTRSetIniTheFontIsMsSansSerifAt8PointsInItsSubstitute) {
    // Only the colours are stored, so the font has to come from the defaults.
    PutColours(RGB(0, 0, 128), RGB(255, 255, 0));
    Create();
    ASSERT_EQ(Ticker({u"The", u"cat", u"sat"}), S_OK);
    Word(1);
    const forms::Font font = rw::Docked().GetFont();
    EXPECT_EQ(font.Name, u"MS Sans Serif");
    EXPECT_EQ(font.Size, 8);
    EXPECT_EQ(Bar().GetFont(), font);
    EXPECT_EQ(vl::gdi::FamilyFor(font.Name), "Liberation Sans");
    forms::Font substitute = font;
    substitute.Name = u"Liberation Sans";
    // Equal widths show that text in the missing font is really measured in its substitute, not
    // merely mapped to it by name.
    EXPECT_EQ(forms::MeasureText(font, u"The cat sat").cx,
              forms::MeasureText(substitute, u"The cat sat").cx);
    // HighFore and HighBack colour the text box.
    EXPECT_EQ(Bar().ForeColor(), RGB(0, 0, 128));
    EXPECT_EQ(Bar().BackColor(), RGB(255, 255, 0));
}

TEST_F(ReaderModes, TheSettingsAreReadAgainAtEveryText) {
    PutTRSet({});
    Create();
    ASSERT_EQ(Ticker({u"one"}), S_OK);
    EXPECT_TRUE(rw::Docked().Visible());
    // Font, size and mode change while the reader lives; the next text must pick up all three
    // without a new object.
    PutTRSet({.font = "Courier New", .size = 12, .single = true});
    ASSERT_EQ(Ticker({u"two"}), S_OK);
    EXPECT_FALSE(rw::Docked().Visible());
    EXPECT_TRUE(rw::SingleWord().Visible());
    Word(0);
    EXPECT_EQ(rw::SingleWord().GetFont().Name, u"Courier New");
    EXPECT_EQ(rw::SingleWord().GetFont().Size, 12);
}

TEST_F(ReaderModes, ATextThatIsNoArrayFailsAndShowsNothing) {
    Create();
    EXPECT_EQ(reader->put_TickerText(com::Variant(u"The cat sat")), vl::vb::HResultOf(13));
    // The pointer is tested first because Docked() would itself make the window whose absence is
    // being checked.
    EXPECT_FALSE(rw::Module().docked && rw::Docked().IsLoaded());
    // Elements 0 and 2 stay Empty and 1 is Null, so all three words are empty and the text is just
    // their three blanks. Word 1 then starts at 1 + 0 + 1 = 2 with length 0.
    com::SafeArray holes = com::SafeArray::Vector(VT_VARIANT, 3);
    ASSERT_EQ(holes.Put(1, com::Variant::Null()), S_OK);
    ASSERT_EQ(reader->put_TickerText(com::Variant(std::move(holes))), S_OK);
    EXPECT_EQ(Bar().Text(), u"   ");
    Word(1);
    EXPECT_EQ(Bar().SelStart(), 2);
    EXPECT_EQ(Bar().SelLength(), 0);
}

// The bar is one line high: it shows the line of the word being spoken.
TEST_F(ReaderModes, TheBarShowsTheLineOfTheWordBeingSpoken) {
    PutTRSet({.size = 12});
    Create();
    std::vector<std::u16string> words;
    // Enough words to wrap over several lines, so that the first and the last word cannot be on
    // the same one.
    for (int i = 0; i < 600; ++i)
        words.push_back(u"word" + vl::text::FromUtf8(std::to_string(i)));
    ASSERT_EQ(Ticker(words), S_OK);
    Word(0);
    EXPECT_EQ(Bar().FirstVisibleLine(), 0);
    Word(599);
    const auto lines = Bar().Lines();
    ASSERT_GT(lines.size(), 2u);
    const int line = Bar().FirstVisibleLine();
    // The last word is on the last line, and the bar must have scrolled there; the two checks
    // below confirm that the selection lies wholly within that line.
    EXPECT_EQ(line, static_cast<int>(lines.size()) - 1);
    EXPECT_GE(Bar().SelStart(), lines[line].start);
    EXPECT_LE(Bar().SelStart() + Bar().SelLength(), lines[line].start + lines[line].length);
}

TEST_F(ReaderModes, ThePointerOnTheBarRemovesItUntilTheNextText) {
    PutTRSet({});
    Create();
    ASSERT_EQ(Ticker({u"The", u"cat"}), S_OK);
    Word(0);
    // Five pixels from the top is inside the bar, whose text box unloads the window when the
    // pointer moves over it.
    vl::desktop::model::MovePointer({400, 5});
    forms::DoEvents();
    EXPECT_FALSE(rw::Docked().IsLoaded()) << "closed";
    // Marking a word uses the bar and so loads it again, but only a new text shows it.
    Word(1);
    EXPECT_TRUE(rw::Docked().IsLoaded()) << "made again by the word";
    EXPECT_FALSE(rw::Docked().Visible()) << "but hidden";
    // The pointer leaves the bar's place first, so it is not resting there when the bar comes
    // back.
    vl::desktop::model::MovePointer({400, 600});
    ASSERT_EQ(Ticker({u"The", u"dog"}), S_OK);
    EXPECT_TRUE(rw::Docked().Visible());
}

TEST_F(ReaderModes, ReleaseClosesTheWindowsAndTheNextObjectKeepsTheText) {
    PutTRSet({});
    Create();
    ASSERT_EQ(Ticker({u"The", u"cat", u"sat"}), S_OK);
    EXPECT_TRUE(rw::ReaderWin().IsLoaded()) << "all three made by the first text";
    EXPECT_TRUE(rw::SingleWord().IsLoaded());
    reader.reset();
    // All three windows have this title, so one search by title covers them all.
    EXPECT_EQ(win::FindWindow(std::nullopt, u"Vocaline Text Reader"), 0u);
    EXPECT_TRUE(forms::Forms().empty());

    Create();
    // No text is given to the second object; the words can only come from what the process kept.
    Word(1);
    EXPECT_EQ(Bar().Text(), u" The cat sat");
    EXPECT_EQ(Bar().SelText(), u"cat");
    // Starts at a number that is not marked here, so the 1 below must have been written by the
    // call.
    LONG last = -9;
    ASSERT_EQ(reader->get_WordNo(&last), S_OK);
    EXPECT_EQ(last, 1);
}

}  // namespace
}  // namespace reader_test
