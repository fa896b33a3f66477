// The pronunciation editor on a real userprons.ini, read and written by the speech service's
// pronunciation list, spoken through its recording test engine.
#include <filesystem>
#include <string>
#include <vector>

#include "app/options/frmProns.h"
#include "app/shell/frmVLMessage.h"
#include "app/shell/modMain_browser.h"
#include "app/shell/tests/speech_fixture.h"
#include "platform/base/text.h"
#include "platform/forms/driving.h"
#include "platform/forms/keys.h"

namespace vl::app::testing {
namespace {

// Opens the pronunciation editor through the main form's button, enters pairs of a text and its
// replacement, and checks what Save, Delete, Test and closing do. A pair shows up in three places
// that have to agree: the two lists, whose rows belong together by index, and the
// [UserPronunciations] section of userprons.ini. The tests read the file back as raw text, so line
// ends and the section header count too. Messages and the open flag are read from the shared
// program state, and speech from the recording engine.
class PronunciationEditorTest : public SpeechTest {
protected:
    // Uses the button's own handler, so the editor is opened and the open flag set as they are for
    // a user.
    frmProns& Open() {
        Form().cmdProns_Click();
        return Form().PronunciationEditor();
    }
    // A file that is not there reads as "(missing)", so a before-and-after comparison works even
    // when nothing has been saved yet.
    std::string File() {
        return win::files::ReadAll(program.state.modMain.gstrDataFolder + u"\\userprons.ini")
            .value_or("(missing)");
    }
    static std::vector<std::u16string> Items(const forms::ListBox& list) {
        std::vector<std::u16string> items;
        for (int i = 0; i < list.ListCount(); ++i)
            items.push_back(list.List(i));
        return items;
    }
    // Text set from code does not pass through KeyPress, so phrases such as "a b c" can be entered
    // although a typed blank is refused.
    static void Enter(frmProns& editor, std::u16string_view original, std::u16string_view replace) {
        editor.txtOriginal->Text(original);
        editor.txtReplace->Text(replace);
    }
    static std::filesystem::path Picture(const std::string& name) {
        const std::filesystem::path folder = VLSPEAK4_REVIEW_DIR;
        std::filesystem::create_directories(folder);
        return folder / name;
    }
    bool MessageShown() { return modMain::CountLoadedForms(u"frmVLMessage") != 0; }
};

TEST_F(PronunciationEditorTest, SaveStoresThePairOnceAndDeleteOfAnUnknownWordChangesNothing) {
    frmProns& editor = Open();
    EXPECT_TRUE(program.state.modMain.gblnPronsOpen);
    EXPECT_EQ(editor.lstPron->ListCount(), 0);

    Enter(editor, u"Vocaline", u"voh cah line");
    editor.cmdAdd_Click();
    // The first save creates the section along with the entry, with Windows line ends.
    EXPECT_EQ(File(), "[UserPronunciations]\r\nVocaline=voh cah line\r\n");
    EXPECT_EQ(Items(*editor.lstPron), std::vector<std::u16string>{u"Vocaline"});
    EXPECT_EQ(Items(*editor.lstNewPron), std::vector<std::u16string>{u"voh cah line"});
    EXPECT_EQ(editor.txtOriginal->Text(), u"");
    EXPECT_EQ(editor.txtReplace->Text(), u"");

    // Saving the same text again replaces its pronunciation; the list holds it once.
    Enter(editor, u"Vocaline", u"vocal line");
    editor.cmdAdd_Click();
    EXPECT_EQ(Items(*editor.lstPron), std::vector<std::u16string>{u"Vocaline"});
    EXPECT_EQ(Items(*editor.lstNewPron), std::vector<std::u16string>{u"vocal line"});

    const std::string before = File();
    Enter(editor, u"unknown", u"x");
    editor.cmdDel_Click();
    EXPECT_EQ(File(), before);
    EXPECT_EQ(editor.txtOriginal->Text(), u"") << "the boxes are emptied all the same";
    EXPECT_EQ(editor.lstPron->ListCount(), 1);

    // Delete goes by the recognised text alone; the replacement box may be empty.
    Enter(editor, u"Vocaline", u"");
    editor.cmdDel_Click();
    // The section header stays when its last entry goes.
    EXPECT_EQ(File(), "[UserPronunciations]\r\n");
    EXPECT_EQ(editor.lstPron->ListCount(), 0);

    editor.cmdCancel_Click();
    EXPECT_FALSE(editor.IsLoaded());
    EXPECT_FALSE(program.state.modMain.gblnPronsOpen);
}

// The user chooses a row with the pointer (or moves to one with the arrow keys): both boxes show
// its entry, and Delete takes that entry from the list and the file.
TEST_F(PronunciationEditorTest, AnEntryChosenFromTheListFillsTheBoxesAndDeleteRemovesIt) {
    frmProns& editor = Open();
    // Naming std::pair in the first element lets the compiler deduce the list's type; the other
    // two are converted to it.
    for (const auto& [word, said] : {std::pair{u"Vocaline", u"voh cah line"},
                                     {u"colonel", u"kernel"},
                                     {u"Leicester", u"lester"}}) {
        Enter(editor, word, said);
        editor.cmdAdd_Click();
    }
    ASSERT_EQ(editor.lstPron->ListCount(), 3);
    // The middle of three rows, so the Up key below has a row to move to.
    const int chosen = 1;
    // Read from the list rather than assumed, so the test does not depend on the order of the
    // rows. The copies are needed after the row is gone.
    const std::u16string word = editor.lstPron->List(chosen);
    const std::u16string said = editor.lstNewPron->List(chosen);
    forms::drive::Pick(*editor.lstPron, chosen);
    EXPECT_EQ(editor.txtOriginal->Text(), word);
    EXPECT_EQ(editor.txtReplace->Text(), said);

    forms::drive::PressKey(forms::vbKeyUp);
    EXPECT_EQ(editor.txtOriginal->Text(), editor.lstPron->List(0)) << "filled on the key's release";
    EXPECT_EQ(editor.txtReplace->Text(), editor.lstNewPron->List(0));
    // Moves back from row 0 to row 1, so that Delete below takes the word remembered above.
    forms::drive::PressKey(forms::vbKeyDown);

    forms::drive::Press(*editor.cmdDel);
    // The equals sign makes this look for the word as a key, not for the same letters inside a
    // replacement.
    EXPECT_EQ(File().find(text::ToUtf8(word) + "="), std::string::npos) << File();
    EXPECT_EQ(editor.lstPron->ListCount(), 2);
    for (int i = 0; i < editor.lstPron->ListCount(); ++i)
        EXPECT_NE(editor.lstPron->List(i), word);
    EXPECT_EQ(editor.txtOriginal->Text(), u"");
    EXPECT_EQ(editor.txtReplace->Text(), u"");
}

TEST_F(PronunciationEditorTest, DeleteTakesTheEntryFromThePersonalListWhateverWasReadMeanwhile) {
    // The shipped list holds the same word as the personal one. Without that, a delete in the
    // wrong list would go unnoticed.
    ASSERT_EQ(win::files::WriteAll(program.state.modMain.gstrDataFolder + u"\\pron.ini",
                                   "[Details]\r\nVocaline=shipped\r\n"),
              ERROR_SUCCESS);
    frmProns& editor = Open();
    Enter(editor, u"Vocaline", u"voh cah line");
    editor.cmdAdd_Click();
    // One of the program's own controls read aloud while the editor is open: the speech request
    // goes through both lists, which leaves the shipped one in the shared member.
    program.state.modMain.gblnSpeakingOwnText = true;
    Form().access_AccessibilityText(u"", u"OK", 4, 1, 1);
    program.state.modMain.gblnSpeakingOwnText = false;

    Enter(editor, u"Vocaline", u"");
    // The personal list has to be selected again here: going by the list read last would take the
    // word from pron.ini and leave userprons.ini as it was.
    editor.cmdDel_Click();
    EXPECT_EQ(File(), "[UserPronunciations]\r\n");
    EXPECT_EQ(win::files::ReadAll(program.state.modMain.gstrDataFolder + u"\\pron.ini"),
              "[Details]\r\nVocaline=shipped\r\n")
        << "the shipped list keeps its word";
    EXPECT_EQ(editor.lstPron->ListCount(), 0);
}

TEST_F(PronunciationEditorTest, SaveByWordCountsAndMissingTexts) {
    struct Case {
        std::u16string original, replace;
        bool stored;
    };
    // Two words may have a longer replacement (2 against 5 is stored), while three may not (3
    // against 4 is refused, 3 against 3 stored). A pair with either side empty is refused as well.
    const Case cases[] = {
        {u"a b c", u"d e f g", false},  // three words, a longer replacement: refused, and said
        {u"a b", u"c d e f g", true},  {u"a b c", u"d e f", true},
        {u"word", u"", false},         {u"", u"word", false},
    };
    frmProns& editor = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.original + u" / " + c.replace));
        // Empties the list on the screen, not the file, so that an entry left by an earlier row is
        // not taken for this one.
        editor.lstPron->Clear();
        program.state.modMain.gstrMessage.clear();
        const std::string before = File();
        Enter(editor, c.original, c.replace);
        editor.cmdAdd_Click();
        // The count is checked first because back() on an empty vector is undefined. A saved pair
        // is expected in the last row.
        const bool listed =
            editor.lstPron->ListCount() > 0 && Items(*editor.lstPron).back() == c.original;
        EXPECT_EQ(listed, c.stored);
        if (c.stored) {
            EXPECT_NE(File().find(text::ToUtf8(c.original + u"=" + c.replace)), std::string::npos);
            // The refused first row left its message window open, so this also shows that the
            // window is gone after a good save.
            EXPECT_FALSE(MessageShown());
        } else {
            EXPECT_EQ(File(), before);
            // Both reasons for a refusal, too long a replacement and an empty box, give the same
            // message.
            EXPECT_EQ(program.state.modMain.gstrMessage, frmProns::kEnterTextMessage);
            EXPECT_TRUE(MessageShown());
            EXPECT_EQ(editor.txtOriginal->Text(), c.original) << "the boxes keep their text";
        }
    }
    // Closing the editor closes the message window too.
    editor.cmdOK_Click();
    EXPECT_FALSE(MessageShown());
}

TEST_F(PronunciationEditorTest, TestSpeaksTheTrimmedWordsAsWritten) {
    frmProns& editor = Open();
    Enter(editor, u"hello", u"heh low");
    editor.cmdAdd_Click();
    // Drops what the engine has heard so far, so that the count below covers the two Test buttons
    // alone.
    engine->Reset();

    // "hello" has a stored pronunciation by now, "heh low". Test must still speak the word itself,
    // without the blanks around the phrase.
    editor.txtOriginal->Text(u"  hello there ");
    editor.cmdSpeakL_Click();
    EXPECT_TRUE(program.state.modMain.gblnTestSpeech);
    editor.txtReplace->Text(u"   ");
    editor.cmdSpeakO_Click();  // a blank box speaks nothing
    const auto spoken = Spoken();
    // One utterance for two buttons: the left one spoke, and the box of blanks added nothing.
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_NE(spoken[0].find("[hello][there]"), std::string::npos) << spoken[0];
    EXPECT_EQ(program.state.modMain.gastrWords, (std::vector<std::u16string>{u"hello", u"there"}));
}

TEST_F(PronunciationEditorTest, TypedBlanksAreRefusedInTheRecognisedTextAndEntriesAreShort) {
    frmProns& editor = Open();
    // KeyPress takes the key by reference, and a handler that sets it to 0 cancels the keystroke.
    int key = ' ';
    editor.txtOriginal->KeyPress(key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(editor.txtOriginal->MaxLength(), 30);
    EXPECT_EQ(editor.txtReplace->MaxLength(), 30);
}

TEST_F(PronunciationEditorTest, PictureWithThreeEntries) {
    frmProns& editor = Open();
    for (const auto& [word, said] : {std::pair{u"Vocaline", u"voh cah line"},
                                     std::pair{u"GUI", u"gooey"}, std::pair{u"SQL", u"sequel"}}) {
        Enter(editor, word, said);
        editor.cmdAdd_Click();
    }
    // Confirms that the three saves worked before the picture is taken.
    EXPECT_EQ(editor.lstPron->ListCount(), 3);
    EXPECT_TRUE(forms::SaveAsPng(editor, Picture("pronunciation-editor.png")));
}

}  // namespace
}  // namespace vl::app::testing
