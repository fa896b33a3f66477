// The MP3 progress dialog as its caller drives it (Show, SetText, SetProgress, Close, from a
// thread that is not the window's) and as a person ends it (Cancel, Esc, the close box), the
// window read and driven on its own thread.
#include "speech/qlSpeechControlBase/qlProgressDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/com/bstr.h"
#include "platform/desktop/screen.h"
#include "platform/forms/driving.h"
#include "platform/forms/keys.h"
#include "platform/forms/twips.h"
#include "speech/qlSpeechControlBase/ProgressDialogWindow.h"

namespace progress_dialog_test {
namespace {

namespace speech = vl::speech;
namespace forms = vl::forms;

// What the window shows, read on its thread.
struct Shown {
    std::u16string caption;
    std::u16string message;
    bool barVisible = false;
    double bar = -1;
    bool percentVisible = false;
    std::u16string percent;
};

class ProgressDialog : public ::testing::Test {
protected:
    void TearDown() override { dialog->Close(); }

    static speech::ProgressDialogWindow& Window() {
        return speech::ProgressDialogWindow::Instance();
    }
    // Shows the dialog and waits until its window is up.
    void ShowAndWait() {
        ASSERT_EQ(dialog->Show(0), S_OK);
        ASSERT_TRUE(Window().WaitForWindow(vl::win::DeadlineAfter(vl::win::Millis(10'000))));
    }
    static bool WindowUp() { return forms::FindForm(u"frmProgressDialog") != nullptr; }
    static Shown Read() {
        Shown shown;
        EXPECT_TRUE(Window().WithForm([&](speech::ProgressDialogForm& form) {
            shown = {form.Caption(),
                     form.lblMessage->Caption(),
                     form.prgProgress->Visible(),
                     form.prgProgress->Value(),
                     form.lblPercent->Visible(),
                     form.lblPercent->Caption()};
        }));
        return shown;
    }
    HRESULT SetText(std::u16string_view text) { return dialog->SetText(vl::com::Bstr(text).get()); }

    vl::com::ComPtr<speech::qlProgressDialog> dialog = vl::com::Make<speech::qlProgressDialog>();
};

TEST_F(ProgressDialog, ShowsTheMessageThenTheProgressAndCloses) {
    ShowAndWait();
    Shown shown = Read();
    EXPECT_EQ(shown.caption, u"Saving mp3 progress");
    EXPECT_EQ(shown.message, u"Generating the mp3 file to download ....");
    EXPECT_FALSE(shown.barVisible);  // neither shows before the first progress
    EXPECT_FALSE(shown.percentVisible);

    ASSERT_EQ(SetText(u"Downloading the mp3 from the server. Please wait...\r\n"), S_OK);
    ASSERT_EQ(dialog->SetProgress(45), S_OK);
    shown = Read();
    EXPECT_EQ(shown.message, u"Downloading the mp3 from the server. Please wait...\r\n");
    EXPECT_TRUE(shown.barVisible);
    EXPECT_EQ(shown.bar, 45);
    EXPECT_TRUE(shown.percentVisible);
    EXPECT_EQ(shown.percent, u"45%");

    ASSERT_EQ(dialog->Close(), S_OK);
    EXPECT_FALSE(WindowUp());  // gone, with its thread, when Close returns
    EXPECT_FALSE(Window().active());
    EXPECT_EQ(dialog->SetProgress(50), S_OK);  // after Close: changes nothing
    EXPECT_FALSE(WindowUp());

    // The next one starts afresh.
    ShowAndWait();
    shown = Read();
    EXPECT_EQ(shown.message, u"Generating the mp3 file to download ....");
    EXPECT_FALSE(shown.barVisible);
}

TEST_F(ProgressDialog, TheBarKeepsWithinItsRangeAndThePercentageSaysTheNumber) {
    ShowAndWait();
    struct Case {
        const char* why;
        long set;
        double bar;
        std::u16string percent;
    };
    const Case cases[] = {
        {"the start", 0, 0, u"0%"},
        {"the end", 100, 100, u"100%"},
        {"past the end: the bar stops, the text does not", 150, 100, u"150%"},
        {"below the start", -5, 0, u"-5%"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(dialog->SetProgress(c.set), S_OK);
        const Shown shown = Read();
        EXPECT_EQ(shown.bar, c.bar) << c.why;
        EXPECT_EQ(shown.percent, c.percent) << c.why;
    }
}

TEST_F(ProgressDialog, TextsPassThroughTheAnsiCodePage) {
    ShowAndWait();
    ASSERT_EQ(SetText(u"Caf\u00e9 \u4e2d"), S_OK);
    EXPECT_EQ(Read().message, u"Caf\u00e9 ?");
}

TEST_F(ProgressDialog, IsTheTemplatesLayoutCentredOnTheScreen) {
    ShowAndWait();
    ASSERT_TRUE(Window().WithForm([](speech::ProgressDialogForm& form) {
        const int screenWidth = forms::PixelsToTwipsX(vl::desktop::ScreenWidth());
        const int screenHeight = forms::PixelsToTwipsY(vl::desktop::ScreenHeight());
        EXPECT_LE(std::abs(2 * form.Left() + form.Width() - screenWidth), 30);
        EXPECT_LE(std::abs(2 * form.Top() + form.Height() - screenHeight), 30);
        // The template is 314 x 78 units of client area; the Cancel button ends at 271 x 64 of
        // it, the percentage at 298 across. Placed against the client area, not the frame.
        const double across = form.ScaleWidth() / 314.0, down = form.ScaleHeight() / 78.0;
        auto& cancel = *form.cmdCancel;
        EXPECT_NEAR((cancel.Left() + cancel.Width()) / across, 271, 2);
        EXPECT_NEAR((cancel.Top() + cancel.Height()) / down, 64, 2);
        EXPECT_NEAR((form.lblPercent->Left() + form.lblPercent->Width()) / across, 298, 2);
        EXPECT_EQ(form.prgProgress->Top(), form.lblPercent->Top());
        EXPECT_LT(form.lblMessage->Top(), form.prgProgress->Top());
        EXPECT_EQ(form.lblPercent->Alignment(), 1);
    }));
}

TEST_F(ProgressDialog, APersonEndsTheWindowAndTheCallerIsNotTold) {
    struct Case {
        const char* why;
        std::function<void(speech::ProgressDialogForm&)> end;
    };
    const Case cases[] = {
        {"the Cancel button", [](auto& form) { forms::drive::Press(*form.cmdCancel); }},
        {"Esc", [](auto&) { forms::drive::PressKey(forms::vbKeyEscape); }},
        {"the close box", [](auto& form) { forms::drive::Close(form); }},
    };
    for (const auto& c : cases) {
        ShowAndWait();
        ASSERT_TRUE(Window().WithForm(c.end)) << c.why;
        EXPECT_FALSE(WindowUp()) << c.why;
        // Still active: the caller goes on, and nothing it does brings the window back.
        EXPECT_TRUE(Window().active()) << c.why;
        EXPECT_EQ(dialog->SetProgress(60), S_OK) << c.why;
        EXPECT_EQ(SetText(u"more"), S_OK) << c.why;
        EXPECT_FALSE(WindowUp()) << c.why;
        EXPECT_EQ(dialog->Close(), S_OK) << c.why;
        EXPECT_FALSE(Window().active()) << c.why;
    }
}

TEST_F(ProgressDialog, CallsBeforeTheWindowIsUpAreShownWhenItComes) {
    // Show returns before the window exists; whichever comes first, nothing is lost.
    ASSERT_EQ(dialog->Show(0), S_OK);
    ASSERT_EQ(SetText(u"early"), S_OK);
    ASSERT_EQ(dialog->SetProgress(30), S_OK);
    ASSERT_TRUE(Window().WaitForWindow(vl::win::DeadlineAfter(vl::win::Millis(10'000))));
    const Shown shown = Read();
    EXPECT_EQ(shown.message, u"early");
    EXPECT_EQ(shown.percent, u"30%");
    EXPECT_TRUE(shown.barVisible);

    // A Close straight after Show ends the dialog, whether or not its window was ever seen.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(dialog->Show(0), S_OK);
        ASSERT_EQ(dialog->Close(), S_OK);
        ASSERT_FALSE(WindowUp()) << i;
    }
}

TEST_F(ProgressDialog, EveryObjectDrivesTheOneWindow) {
    ShowAndWait();
    const auto other = vl::com::Make<speech::qlProgressDialog>();
    ASSERT_EQ(other->SetProgress(20), S_OK);
    EXPECT_EQ(Read().percent, u"20%");
    // A second Show replaces the window with a fresh one.
    ASSERT_EQ(other->Show(0), S_OK);
    ASSERT_TRUE(Window().WaitForWindow(vl::win::DeadlineAfter(vl::win::Millis(10'000))));
    EXPECT_FALSE(Read().barVisible);
    EXPECT_EQ(forms::Forms().size(), 1u);
    ASSERT_EQ(other->Close(), S_OK);
    EXPECT_FALSE(WindowUp());
}

}  // namespace
}  // namespace progress_dialog_test
