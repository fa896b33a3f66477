// The dialog's caption and link boxes: what each does when the user clicks, double-clicks, tabs
// into, points at or types into it; the links' addresses and looks.
#include <gtest/gtest.h>

#include <optional>

#include "app/options/tests/options_fixture.h"
#include "platform/base/text.h"
#include "platform/forms/driving.h"
#include "platform/forms/keys.h"
#include "platform/win/caret.h"
#include "platform/win/shell_execute.h"

namespace vl::app::testing {
namespace {

namespace drive = forms::drive;

// Drives the options dialog's boxes with simulated mouse and keyboard input and compares what is
// left afterwards: focus, selected tab, program-wide pointer, underline, caret and the addresses
// handed to the shell. The shell record is shared state that outlives a single action, so Opened
// both returns and empties it. A test therefore calls it once before acting, to throw away what
// earlier steps left, and again afterwards to read the action's own result. The table tests reuse
// one dialog for all their rows, so each row first sets the state it depends on.
class CaptionBoxes : public OptionsDialogTest {
protected:
    // The addresses the shell was asked to open since the last call.
    std::vector<std::u16string> Opened() {
        std::vector<std::u16string> opened;
        for (const auto& e : win::model::ShellExecutions()) {
            EXPECT_EQ(e.operation, u"open");
            EXPECT_EQ(e.parameters, u"") << "the address is the one thing opened";
            opened.push_back(e.file);
        }
        // Emptied here so that the next call reports only later openings; otherwise a row would
        // also see its predecessors' addresses.
        win::model::ResetShellExecutions();
        return opened;
    }
};

// The trace prints the value as a number, so "event 3" in a failure means Point.
enum class Event { Click, DoubleClick, Focus, Point, Type };

TEST_F(CaptionBoxes, EachBoxPassesTheFocusSelectsItsTabOrOpensItsLinkAndNeverShowsACaret) {
    struct Case {
        std::u16string_view box;
        Event event;
        int tab;  // shown before
        // Name of the active control afterwards; rows that only point expect cmdOK, where the
        // focus was put beforehand.
        std::u16string_view focus;
        int selected;     // the tab selected after
        int pointer;      // the program-wide pointer after
        bool underlined;  // the box after
        // Path appended to the site; empty means the shell must not have been asked for anything.
        std::u16string_view opened;
    };
    const std::u16string site = u"https://www.vocaline.example";
    // Click and focus differ: clicking txtMask on tab 1 selects tab 5, while focusing txtCustom on
    // tab 1 also hands the focus to tbtab but leaves tab 1 selected.
    const Case cases[] = {
        {u"txtMask", Event::Click, 1, u"tbtab", 5, 1, false, u""},
        {u"txtAbout", Event::DoubleClick, 2, u"tbtab", 6, 1, false, u""},
        {u"txtCustom", Event::Focus, 1, u"tbtab", 1, 0, false, u""},
        {u"txtAppearance", Event::Focus, 4, u"tbtab", 4, 0, false, u""},
        {u"txtProg", Event::Point, 1, u"cmdOK", 1, 1, false, u""},
        {u"txtCurrent", Event::Focus, 1, u"cmbVoices", 1, 0, false, u""},
        {u"txtCurrent", Event::Click, 1, u"cmbVoices", 1, 1, false, u""},
        {u"lblOpaque", Event::Focus, 5, u"sdrOpacity", 5, 0, false, u""},
        {u"lblThin", Event::Click, 5, u"sdrUnderline", 5, 1, false, u""},
        {u"txtTitle", Event::Point, 6, u"cmdOK", 6, 0, false, u""},
        {u"txtLastUpdate", Event::Focus, 4, u"txtLastUpdate", 4, 0, false, u""},
        {u"txtVisitVL", Event::Point, 6, u"cmdOK", 6, 0, true, u""},
        {u"txtVisitVL", Event::Click, 6, u"txtVisitVL", 6, 0, true, u"/"},
        {u"txtVisitCredits", Event::Type, 6, u"txtVisitCredits", 6, 0, true, u"/credits/"},
        {u"txtOnlineHelp", Event::Click, 3, u"txtOnlineHelp", 3, 0, true, u"/help/"},
        {u"txtOnlineHelp", Event::Type, 3, u"txtOnlineHelp", 3, 0, true, u"/help/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << text::ToUtf8(c.box) << " event " << static_cast<int>(c.event));
        SelectTab(c.tab);
        form->cmdOK->SetFocus();
        drive::MoveTo(*form->cmdOK);
        // Reset after the move to OK, so that a value set by that move or an earlier row cannot
        // pass for this event's result.
        forms::Screen().MousePointer(0);
        Opened();
        forms::TextBox& box = Box(c.box);
        // Plants a two-character selection, so the zeros expected below show that the event
        // cleared it rather than that there was none.
        box.SelStart(1);
        box.SelLength(2);
        switch (c.event) {
            case Event::Click:
                drive::Press(box);
                break;
            case Event::DoubleClick:
                drive::DoubleClick(box);
                break;
            case Event::Focus:
                box.SetFocus();
                break;
            case Event::Point:
                drive::MoveTo(box);
                break;
            case Event::Type:
                // The key goes to the focused control. Focus and key together must open the link
                // just once.
                box.SetFocus();
                drive::Type(u"q");
                break;
        }
        EXPECT_FALSE(win::CaretShownIn(box.hWnd()));
        EXPECT_EQ(box.SelStart(), 0);
        EXPECT_EQ(box.SelLength(), 0);
        ASSERT_NE(form->ActiveControl(), nullptr);
        EXPECT_EQ(form->ActiveControl()->Name(), c.focus);
        EXPECT_EQ(form->tbtab->SelectedItem().Index(), c.selected);
        EXPECT_EQ(forms::Screen().MousePointer(), c.pointer);
        EXPECT_EQ(box.GetFont().Underline, c.underlined);
        const auto opened = Opened();
        if (c.opened.empty()) {
            EXPECT_TRUE(opened.empty());
        } else {
            // Comparing the whole list also fails a link that opens twice.
            EXPECT_EQ(opened, std::vector<std::u16string>{site + std::u16string(c.opened)});
        }
    }
}

TEST_F(CaptionBoxes, AFocusHandOverThatCannotHappenLeavesTheFocusOnTheBoxWithoutACaret) {
    // The voice list is disabled while a voice is tested.
    form->cmbVoices->Enabled(false);
    // With the list enabled, the same step ends on cmbVoices, as the table above has it.
    Box(u"txtCurrent").SetFocus();
    EXPECT_EQ(form->ActiveControl(), &Box(u"txtCurrent"));
    EXPECT_FALSE(win::CaretShownIn(Box(u"txtCurrent").hWnd()));

    // With the one-tab strip, "Speech" selects nothing and keeps the focus.
    SelectTab(3);
    form->tbtab->Visible(false);
    form->tbTabSpeech->Visible(true);
    form->tbTabSpeech->Enabled(true);
    drive::Press(Box(u"txtSpeech"));
    // With the tab strip showing, a click on this caption would select tab 1; staying at 3 shows
    // that the click selected nothing.
    EXPECT_EQ(form->tbtab->SelectedItem().Index(), 3);
    EXPECT_EQ(form->ActiveControl(), &Box(u"txtSpeech"));
    EXPECT_FALSE(win::CaretShownIn(Box(u"txtSpeech").hWnd()));
}

TEST_F(CaptionBoxes, LinksOpenTheLocalisedAddressWhenItIsAWebAddressAndNothingElse) {
    auto& modMain = program.state.modMain;
    struct Case {
        std::u16string localised;
        std::vector<std::u16string> opened;
    };
    const Case cases[] = {
        {u"HTTPS://help.example.org/de/", {u"HTTPS://help.example.org/de/"}},
        {u"http://help.example.org/?a=1&b=2", {u"http://help.example.org/?a=1&b=2"}},
        {u"file:///etc/passwd", {}},
        {u"--help", {}},
        {u"www.example.org/help", {}},
        {u"https://", {}},
    };
    SelectTab(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.localised));
        modMain.gstrLocHelpURL = c.localised;
        Opened();
        drive::Press(*form->txtOnlineHelp);
        EXPECT_EQ(Opened(), c.opened);
    }
}

TEST_F(CaptionBoxes, MovingOffALinkTakesItsUnderlineOff) {
    struct Case {
        std::u16string_view onto;
        bool help, site, credits;  // underlined after
    };
    // The help link is cleared by the tab strip, the other two by fraAbout, and the dialog's face
    // clears all three.
    const Case cases[] = {
        {u"", false, false, false},  // the dialog's face
        {u"fraAbout", true, false, false},
        {u"tbtab", false, true, true},
        {u"chkAdvanced", false, true, true},
    };
    SelectTab(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.onto));
        // All three get underlined in turn; moving on to the next link must leave the earlier
        // underlines standing, or the rows expecting true would fail.
        for (forms::TextBox* link :
             {&*form->txtOnlineHelp, &*form->txtVisitVL, &*form->txtVisitCredits})
            drive::MoveTo(*link);
        if (c.onto.empty())
            drive::MoveTo(*form->cmdOK, {10, -22});  // between the tab strip and the links
        else
            drive::MoveTo(Find(c.onto), {5, 5});
        EXPECT_EQ(form->txtOnlineHelp->GetFont().Underline, c.help);
        EXPECT_EQ(form->txtVisitVL->GetFont().Underline, c.site);
        EXPECT_EQ(form->txtVisitCredits->GetFont().Underline, c.credits);
        if (!c.help) {
            EXPECT_EQ(form->txtOnlineHelp->ForeColor(), 16711680u) << "blue";
        }
        if (!c.site) {
            EXPECT_EQ(form->txtVisitVL->ForeColor(), 16711680u);
        }
    }
}

TEST_F(CaptionBoxes, TheLinkTextIsSelectedOnArrivalAndNeverLeftBlank) {
    SelectTab(2);
    form->txtHyper->Text(u"Link ahead");
    form->txtHyper->SetFocus();
    // Ten is the full length of "Link ahead".
    EXPECT_EQ(form->txtHyper->SelLength(), 10);
    form->txtHyper->Text(u"   ");
    // Moving the focus away is what triggers the check: the three spaces count as blank and become
    // "link".
    form->cmdOK->SetFocus();
    EXPECT_EQ(form->txtHyper->Text(), u"link");
}

}  // namespace
}  // namespace vl::app::testing
