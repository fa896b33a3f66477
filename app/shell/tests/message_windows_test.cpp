// The message window (frmVLMessage) and the Windows 8 notice (frmWindows8Notify): what they show,
// how they close, and the notice's end through the main form's unload. Both are also written as
// PNG files for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/mainform/frmMainAct.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/frmVLMessage.h"
#include "app/shell/frmWindows8Notify.h"
#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/desktop/pointer.h"
#include "platform/forms/driving.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen_object.h"
#include "platform/forms/twips.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/shell_execute.h"
#include "platform/win/window.h"

namespace vl::app::testing {
namespace {

namespace drive = forms::drive;

// The loaded message windows of every program in the process.
int LoadedMessageWindows() {
    int count = 0;
    // Counting in the list of loaded forms finds a second message window too, which asking one
    // program for its window would not show.
    for (const auto& form : forms::Forms())
        if (form->Name() == u"frmVLMessage") ++count;
    return count;
}

// The folder is made on demand; create_directories accepts one that exists already and throws when
// it cannot make it.
std::filesystem::path ReviewPicture(const char* name) {
    const std::filesystem::path folder = VLSPEAK4_REVIEW_DIR;
    std::filesystem::create_directories(folder);
    return folder / name;
}

using MessageWindow = ProgramTest;

TEST_F(MessageWindow, TheNextMessageReplacesTheWindowThatIsUp) {
    ShowMessage(program, u"The first error");
    // The first window is not closed in between, so the count below shows that the second message
    // did not add another.
    ShowMessage(program, u"The second error");
    auto& window = program.MessageWindow();
    EXPECT_EQ(LoadedMessageWindows(), 1);
    EXPECT_TRUE(window.Visible());
    EXPECT_TRUE(window.Topmost());
    EXPECT_EQ(window.txtVLMessage->Text(), u"The second error");
    EXPECT_TRUE(program.state.modMain.gblnMessageShown);
}

TEST_F(MessageWindow, IsAsWideAsTheLongerLinePlusAMarginAndCentred) {
    const std::u16string longer = u"The speech engine could not be started just now.";
    ShowMessage(program, u"Speech error\r\n" + longer);
    auto& window = program.MessageWindow();
    // If the second line were not the wider one in the window's font, the width check below could
    // not tell which line was measured.
    ASSERT_GT(window.TextWidth(longer), window.TextWidth(u"Speech error"));
    // Windows are placed in whole pixels: compare there.
    const auto pixelsX = [](int twips) { return forms::TwipsToPixelsX(twips); };
    const int width = window.Width();
    // The outer width is the measured line plus kTextMargin, both in twips. Rounding to pixels
    // happens after the sum, on both sides alike.
    EXPECT_EQ(pixelsX(width), pixelsX(window.TextWidth(longer) + frmVLMessage::kTextMargin));
    EXPECT_EQ(forms::TwipsToPixelsY(window.ScaleHeight()),
              forms::TwipsToPixelsY(frmVLMessage::kDesignedHeight))
        << "only the width follows the text";
    EXPECT_EQ(pixelsX(window.Left()), pixelsX((forms::Screen().Width() - width) / 2));
    EXPECT_EQ(forms::TwipsToPixelsY(window.Top()),
              forms::TwipsToPixelsY((forms::Screen().Height() - window.Height()) / 2));
    // The text box is 100 twips narrower than the window and starts at 50, which leaves 50 on each
    // side: in a window 4000 wide it runs from 50 to 3950.
    EXPECT_EQ(pixelsX(window.txtVLMessage->Width()), pixelsX(width - 100));
    EXPECT_EQ(pixelsX(window.txtVLMessage->Left()), pixelsX(50));
    EXPECT_EQ(pixelsX(window.OKButton->Left()), pixelsX((width - window.OKButton->Width()) / 2));
    EXPECT_EQ(window.txtVLMessage->Text(), u"Speech error\r\n" + longer);
    EXPECT_TRUE(forms::SaveAsPng(window, ReviewPicture("frmVLMessage.png")));
}

TEST_F(MessageWindow, EscKeepsTheTextAndOKClearsIt) {
    ShowMessage(program, u"Cannot open the file");
    // Esc unloads the window but leaves gstrMessage alone, so the same message can be shown again.
    drive::PressKey(forms::vbKeyEscape);
    EXPECT_FALSE(program.MessageWindow().IsLoaded());
    EXPECT_EQ(program.state.modMain.gstrMessage, u"Cannot open the file");

    // No text is passed: the window comes back with the one that Esc kept. This time OK closes it,
    // and OK empties the text as well.
    program.ShowMessageWindow();
    drive::Press(*program.MessageWindow().OKButton);
    EXPECT_FALSE(program.MessageWindow().IsLoaded());
    EXPECT_TRUE(program.state.modMain.gstrMessage.empty());
}

TEST_F(MessageWindow, TheTextNeverShowsASelection) {
    ShowMessage(program, u"Nothing here can be selected");
    auto& text = *program.MessageWindow().txtVLMessage;
    // Positions count from 0, so this selects "hing" in "Nothing". Setting it from code works,
    // which gives the click and the key something to undo.
    const auto selectSome = [&] {
        text.SelStart(3);
        text.SelLength(4);
    };
    selectSome();
    drive::Press(text);
    EXPECT_EQ(text.SelStart(), 0);
    EXPECT_EQ(text.SelLength(), 0);
    // The click has removed the selection, so it is made again for the key.
    selectSome();
    // The key goes to the control that has the focus. End would normally put the insertion point
    // after the last character, at 28.
    text.SetFocus();
    drive::PressKey(forms::vbKeyEnd);
    EXPECT_EQ(text.SelStart(), 0) << "a key moves no insertion point";
    EXPECT_EQ(text.SelLength(), 0);
    EXPECT_EQ(text.Text(), u"Nothing here can be selected");
}

TEST_F(MessageWindow, AnEmptyTextLeavesItLoadedAndHidden) {
    // No message has been set, so the load finds gstrMessage empty. The flag is set all the same,
    // which means it does not tell whether a window can be seen.
    program.ShowMessageWindow();
    auto& window = program.MessageWindow();
    EXPECT_TRUE(window.IsLoaded());
    EXPECT_FALSE(window.Visible());
    EXPECT_TRUE(program.state.modMain.gblnMessageShown);
    // This query has a side effect: finding no text, it unloads the hidden window. The checks on
    // the loaded window therefore have to come before it.
    EXPECT_FALSE(modMain::HasMessage(program));
    EXPECT_FALSE(window.IsLoaded()) << "the next HasMessage unloads it";
}

// Play or MP3 with nothing selected: the load finds the shared text empty and the caller's own
// text comes after it.
TEST_F(MessageWindow, ACallersOwnTextShowsCentredAtTheDesignedWidth) {
    // The case depends on the shared text being empty; otherwise the load would have a message of
    // its own to show.
    ASSERT_TRUE(program.state.modMain.gstrMessage.empty());
    auto& window = program.MessageWindow();
    // ShowText is called on a window that has not been shown, with the caption first and the text
    // second. The width then stays as designed and is not fitted to the text.
    window.ShowText(u"Vocaline", u"No text selected");
    ASSERT_TRUE(window.Visible());
    EXPECT_EQ(window.txtVLMessage->Text(), u"No text selected");
    const auto pixelsX = [](int twips) { return forms::TwipsToPixelsX(twips); };
    const auto pixelsY = [](int twips) { return forms::TwipsToPixelsY(twips); };
    EXPECT_EQ(pixelsX(window.ScaleWidth()), pixelsX(frmVLMessage::kDesignedWidth));
    EXPECT_EQ(pixelsX(window.Left()), pixelsX((forms::Screen().Width() - window.Width()) / 2));
    EXPECT_EQ(pixelsY(window.Top()), pixelsY((forms::Screen().Height() - window.Height()) / 2));
}

class Windows8Notice : public ProgramTest {
protected:
    // The folder lies under the model machine's root, and the environment variable points the
    // program to it. It has to exist before WriteText puts the settings file there.
    Windows8Notice()
        : folder_(win::Machine::Root() / "Program Files" / "Vocaline"),
          programFolder_("VOCALINE_PROGRAM_FOLDER", folder_.string()) {
        std::filesystem::create_directories(folder_);
    }
    void WriteText(const char* key, const char* value) {
        // The profile call takes a Windows path, so the host path is converted. A failed ASSERT
        // leaves only this helper, and the test goes on.
        ASSERT_TRUE(win::profile::WriteString(win::FromHostPath(folder_ / "VL6LocaleSettings.ini"),
                                              "Windows8", key, value));
    }
    // Members are initialised in the order of declaration, and programFolder_ is built from
    // folder_, so folder_ must stay first.
    std::filesystem::path folder_;
    ScopedEnvironment programFolder_;
};

TEST_F(Windows8Notice, ReadsItsTextsAndShowsXForAMissingOne) {
    WriteText("Title", "Vocaline 6");
    // The value is written as ANSI bytes: \xFC is one byte for ü, which the label must show as the
    // character U+00FC.
    WriteText("Message", "Diese Version ist f\xFCr Windows 8.");
    WriteText("LinkText", "Download");
    WriteText("Link", "https://example.com/vocaline");
    // The file is complete before the notice is first asked for; OkCaption is left out on purpose
    // for the fallback below.
    auto& notice = program.Windows8Notice();
    notice.Show();
    EXPECT_EQ(notice.Caption(), u"Vocaline 6");
    EXPECT_EQ(notice.lblMessage->Caption(), u"Diese Version ist f\u00fcr Windows 8.");
    EXPECT_EQ(notice.txtVocalineDownload->Text(), u"Download");
    EXPECT_EQ(notice.btnOk->Caption(), u"X") << "no OkCaption";
    EXPECT_FALSE(notice.txtVocalineDownload->GetFont().Underline);
    EXPECT_TRUE(forms::SaveAsPng(notice, ReviewPicture("frmWindows8Notify.png")));

    // The click gives the first launch and the typed character the second. Setting the focus in
    // between must open nothing, or the count would be three.
    drive::Press(*notice.txtVocalineDownload);
    notice.txtVocalineDownload->SetFocus();
    drive::Type(u"g");
    const auto opened = win::model::ShellExecutions();
    ASSERT_EQ(opened.size(), 2u) << "a click and a character each open the link";
    for (const auto& call : opened) {
        EXPECT_EQ(call.owner, notice.hWnd());
        EXPECT_EQ(call.operation, u"open");
        EXPECT_EQ(call.file, u"https://example.com/vocaline");
        EXPECT_EQ(call.show, 1);
    }
}

TEST_F(Windows8Notice, TheLinkIsUnderlinedWhileThePointerOrTheFocusIsOnIt) {
    auto& notice = program.Windows8Notice();
    notice.Show();
    auto& link = *notice.txtVocalineDownload;
    // The link has the focus from the start, so the missing underline below cannot be put down to
    // the focus being elsewhere.
    ASSERT_EQ(notice.ActiveControl(), &link);
    EXPECT_FALSE(link.GetFont().Underline) << "not for the focus it gets when the notice shows";

    // With the focus on the button, only the pointer can underline the link in the steps that
    // follow.
    notice.btnOk->SetFocus();
    EXPECT_EQ(link.ForeColor(), frmWindows8Notify::kVisitedLinkColour);
    desktop::model::MovePointer({0, 0});  // a move onto where the pointer is tells nobody
    desktop::model::MovePointer(drive::ScreenPointOf(link));
    // The move reaches the controls as messages, so they are handled before the font is looked at.
    forms::DoEvents();
    EXPECT_TRUE(link.GetFont().Underline);
    EXPECT_EQ(link.MousePointer(), 1) << "the arrow";
    // Off the link: over the label, then over the window between the link and the button.
    const win::POINT button = drive::ScreenPointOf(*notice.btnOk);
    for (const win::POINT elsewhere :
         {win::POINT{button.x, button.y - 20}, win::POINT{button.x - 40, button.y}}) {
        // Each round starts on the link again, and the ASSERT confirms the underline, so its loss
        // is due to this way of leaving.
        desktop::model::MovePointer(drive::ScreenPointOf(link));
        forms::DoEvents();
        ASSERT_TRUE(link.GetFont().Underline);
        desktop::model::MovePointer(elsewhere);
        forms::DoEvents();
        EXPECT_FALSE(link.GetFont().Underline) << elsewhere.x << "," << elsewhere.y;
    }

    // The pointer was left beside the button by the last round, so this underline comes from the
    // focus alone.
    link.SetFocus();
    EXPECT_TRUE(link.GetFont().Underline) << "the focus a second time";
}

TEST_F(Windows8Notice, EachWayOfClosingItEndsTheProgramThroughTheMainFormsUnload) {
    enum class Way { OkButton, EscInTheLink, CloseBox };
    for (const Way way : {Way::OkButton, Way::EscInTheLink, Way::CloseBox}) {
        SCOPED_TRACE(static_cast<int>(way));
        // Every way ends the program, so each round starts one of its own and leaves the fixture's
        // alone.
        Program started;
        // The load's broadcast and the unload's waits pass at once.
        win::ScopedVirtualClock clock(win::VirtualTime::AutoAdvance);
        // The clock is in place before Main, because the load already waits on it. Main must leave
        // a loaded main form, as the notice ends the program through that form.
        modMain::Main(started);
        ASSERT_TRUE(started.mainForm() && started.mainForm()->IsLoaded());
        auto& notice = started.Windows8Notice();
        notice.Show();
        switch (way) {
            case Way::OkButton:
                drive::Press(*notice.btnOk);
                break;
            case Way::EscInTheLink:
                // Esc goes to the control with the focus, so this round tests the key in the
                // link's text box and not on the button.
                notice.txtVocalineDownload->SetFocus();
                drive::PressKey(forms::vbKeyEscape);
                break;
            case Way::CloseBox:
                drive::Close(notice);
                break;
        }
        // Closing hides the notice and only asks for the unload by setting blnUnload; nothing has
        // been taken down yet.
        EXPECT_TRUE(started.state.frmMainAct.blnUnload);
        EXPECT_FALSE(notice.Visible());
        EXPECT_FALSE(started.exitStatus()) << "the unload comes at the next housekeeping tick";

        // One housekeeping interval makes the timer due and DoEvents lets it run. The tick sees
        // the flag and unloads the main form, and the notice, the mutex and the exit status follow
        // from that.
        clock->Advance(win::Millis(frmMainAct::kHousekeepingMs));
        forms::DoEvents();
        EXPECT_FALSE(started.mainForm()->IsLoaded());
        EXPECT_FALSE(notice.IsLoaded()) << "the main form's unload unloads the notice";
        EXPECT_FALSE(started.state.modMain.ghAppMutex) << "the mutex is given back";
        EXPECT_EQ(started.exitStatus(), 0);
    }
}

}  // namespace
}  // namespace vl::app::testing
