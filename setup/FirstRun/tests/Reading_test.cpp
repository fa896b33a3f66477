// Reading the wizard's pages aloud with this machine's real voice on the "virtual" device: each
// bookmark, handed to the window's thread in a message of its own, marks the word about to be
// spoken; a stop leaves no mark behind; page 3 moves its yellow label on; and the whole wizard run
// through WizardClass.ShowWizard as the main program runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "interfaces/FirstRun.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/forms/captioned.h"
#include "platform/forms/form.h"
#include "platform/sapi/tokens.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "setup/FirstRun/CheckIfWizardHasRan.h"
#include "setup/FirstRun/RichTXHighlight.h"
#include "setup/FirstRun/Setup.h"
#include "setup/FirstRun/WizardClass.h"

namespace wizard_reading {
namespace {

using namespace std::chrono_literals;
namespace files = vl::win::files;
using Wizard = vl::firstrun::Setup;

constexpr OLE_COLOR kYellow = 0xFFFF;
constexpr OLE_COLOR kWhite = 0xFFFFFF;

// The marked word as (start, text), or (-1, "") when nothing is marked.
std::pair<int, std::u16string> Marked(const vl::forms::RichTextBox& box) {
    const auto marks = box.BackMarks();
    if (marks.empty()) return {-1, u""};
    EXPECT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].colour, kYellow);
    return {marks[0].start, box.Text().substr(marks[0].start, marks[0].length)};
}

class WizardReading : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!vl::sapi::InstallEspeakVoiceTokens(&error)) GTEST_SKIP() << error;
        setenv("VOCALINE_PROGRAM_FOLDER", program_.c_str(), 1);
        vl::forms::SetEndAction([] {});
        Write("Licence.txt", "Read the the terms & x<y now\r\n");
        Write("LauncherLocale.ini", "[FrmSetup]\r\n5=Speak\r\n6=Stop\r\n");
    }
    void TearDown() override {
        vl::forms::End();
        vl::forms::SetEndAction(nullptr);
        unsetenv("VOCALINE_PROGRAM_FOLDER");
    }
    void Write(const char* name, const std::string& text) {
        ASSERT_EQ(files::WriteAll(Program() + u"\\" + vl::text::FromUtf8(name), text),
                  ERROR_SUCCESS);
    }
    std::u16string Program() const { return vl::text::FromUtf8(program_); }

    // A wizard prepared as RunFirstRun prepares it, without its message loop.
    std::shared_ptr<Wizard> Prepared() {
        auto wizard = vl::forms::New<Wizard>();
        wizard->Show();
        // Cancel at once, so that RunFirstRun only prepares.
        vl::win::PostClosure(vl::win::CurrentThreadId(),
                             [w = wizard.get()] { w->Cancel->Value(true); });
        EXPECT_FALSE(wizard->RunFirstRun(Program()));
        wizard->Show();
        return wizard;
    }

    // Lets the voice speak everything queued, then hands the window its waiting messages one at
    // a time, calling `after` after each.
    void PlayOut(Wizard& wizard, const std::function<void()>& after) {
        ASSERT_NE(wizard.Voice(), nullptr);
        ASSERT_TRUE(wizard.Voice()->WaitUntilDone(vl::win::Now() + 60s));
        vl::win::MSG msg;
        while (vl::win::PeekMessage(msg, true)) {
            vl::win::DispatchMessage(msg);
            after();
        }
    }

    // The licence page's mark after each bookmark of the reading that has begun, as the window
    // takes the bookmarks one by one.
    std::vector<std::pair<int, std::u16string>> MarksAsRead(Wizard& wizard) {
        std::vector<std::pair<int, std::u16string>> seen;
        PlayOut(wizard, [&, index = 0]() mutable {
            if (wizard.SpokenWordIndex() == index) return;
            index = wizard.SpokenWordIndex();
            seen.push_back(Marked(*wizard.Text1));
        });
        return seen;
    }

    const std::string program_ = vl::win::Machine::InstalledProgramFolder().string();
};

TEST_F(WizardReading, EachBookmarkMarksTheNextWordAndTheEndMarkClearsIt) {
    auto wizard = Prepared();
    wizard->Speak1->Value(true);
    EXPECT_TRUE(wizard->Reading());
    EXPECT_EQ(wizard->Speak1->Caption(), u"Stop");
    EXPECT_EQ(Marked(*wizard->Text1).first, -1) << "the first word is never marked";

    const auto seen = MarksAsRead(*wizard);
    const std::vector<std::pair<int, std::u16string>> expected = {
        {7, u"the"},    {7, u"the"},  // a word repeated right after itself: the same occurrence
        {15, u"terms"}, {21, u"&"},  {23, u"x<y"}, {27, u"now"}, {-1, u""}};
    EXPECT_EQ(seen, expected) << "\"<\" and \"&\" are read as text, and every mark arrives";
    EXPECT_FALSE(wizard->Reading());
    EXPECT_EQ(wizard->Speak1->Caption(), u"Speak");
}

TEST_F(WizardReading, ThePreviousParagraphIsNoLongerMarkedOnceTheNextBegins) {
    // The last word of the first paragraph and the first of the second are one part between
    // two blanks: spoken under one bookmark, with nothing marked; then the second paragraph's
    // words are marked where they are, not where they first occur.
    Write("Licence.txt", "You may go.\r\n\r\nYou may stay");
    auto wizard = Prepared();
    // The search start is the module's, left where the reading of an earlier test ended.
    vl::firstrun::SearchFrom(0);
    wizard->Speak1->Value(true);
    // The page's lines each begin with a line break.
    const std::vector<std::pair<int, std::u16string>> expected = {
        {6, u"may"}, {-1, u""}, {21, u"may"}, {25, u"stay"}, {-1, u""}};
    EXPECT_EQ(MarksAsRead(*wizard), expected);
}

TEST_F(WizardReading, AStoppedReadingLeavesNoMarkBehind) {
    auto wizard = Prepared();
    struct Stop {
        const char* what;
        std::function<void(Wizard&)> stop;
    };
    const Stop stops[] = {
        {"the speak button again", [](Wizard& w) { w.Speak1->Value(true); }},
        {"Reset", [](Wizard& w) { w.Reset->Value(true); }},
        {"a page change",
         [](Wizard& w) {
             w.Option1->Value(true);
             w.Next->Value(true);
         }},
    };
    for (const auto& s : stops) {
        wizard->Speak1->Value(true);
        ASSERT_TRUE(wizard->Reading()) << s.what;
        // Let the voice speak it all: its marks are now waiting for the window.
        ASSERT_TRUE(wizard->Voice()->WaitUntilDone(vl::win::Now() + 60s));
        s.stop(*wizard);
        EXPECT_FALSE(wizard->Reading()) << s.what;
        EXPECT_EQ(wizard->Speak1->Caption(), u"Speak") << s.what;
        PlayOut(*wizard, [&] {
            EXPECT_EQ(Marked(*wizard->Text1).first, -1) << s.what;
            EXPECT_EQ(wizard->SpokenWordIndex(), 0) << s.what;
        });
    }
    EXPECT_EQ(wizard->Page(), 2);

    // The read-me page is empty: only the end mark is spoken.
    wizard->Speak2->Value(true);
    EXPECT_EQ(wizard->Speak2->Caption(), u"Stop");
    PlayOut(*wizard, [] {});
    EXPECT_EQ(wizard->Speak2->Caption(), u"Speak");
    EXPECT_FALSE(wizard->Reading());
}

TEST_F(WizardReading, Page3MovesTheYellowLabelOnAfterEachUtterance) {
    auto wizard = Prepared();
    wizard->Option1->Value(true);
    wizard->Next->Value(true);
    wizard->Next2->Value(true);
    vl::forms::Label* const labels[] = {&*wizard->Label7, &*wizard->Label9, &*wizard->Label12,
                                        &*wizard->Label11};
    const char* const names[] = {"Label7", "Label9", "Label12", "Label11"};
    const auto yellow = [&] {
        std::string which;
        for (int i = 0; i < 4; ++i) {
            if (labels[i]->BackColor() == kYellow) which += names[i];
            EXPECT_TRUE(labels[i]->BackColor() == kYellow || labels[i]->BackColor() == kWhite);
        }
        return which;
    };
    wizard->Speak3->Value(true);
    EXPECT_EQ(yellow(), "Label7");
    std::vector<std::string> steps{yellow()};
    PlayOut(*wizard, [&] {
        if (yellow() != steps.back()) steps.push_back(yellow());
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"Label7", "Label9", "Label12", "Label11", ""}));
    EXPECT_EQ(wizard->Speak3->Caption(), u"Speak");
    EXPECT_FALSE(wizard->Reading());

    // Stopping part-way whitens every label.
    wizard->Speak3->Value(true);
    wizard->Speak3->Value(true);
    EXPECT_EQ(yellow(), "");
}

TEST_F(WizardReading, WithoutCaptionsTheSpeakButtonStillStopsTheReading) {
    ASSERT_EQ(files::DeleteFile(Program() + u"\\LauncherLocale.ini"), ERROR_SUCCESS);
    auto wizard = Prepared();
    EXPECT_EQ(wizard->Speak1->Caption(), u"X");
    wizard->Speak1->Value(true);
    EXPECT_TRUE(wizard->Reading());
    EXPECT_EQ(wizard->Speak1->Caption(), u"X");
    wizard->Speak1->Value(true);
    EXPECT_FALSE(wizard->Reading());
}

// The three pages as the user sees them, with a word marked on page 1, for a look.
TEST_F(WizardReading, ThePagesArePictured) {
    Write("Readme.txt", "Please read this before you start.\r\nIt tells what is new.\r\n");
    Write("LauncherLocale.ini",
          "[FrmSetup]\r\n1=&Back\r\n2=&Cancel\r\n3=&Next\r\n4=&Finish\r\n5=&Speak\r\n6=S&top\r\n"
          "7=Licence Agreement\r\n8=You must agree with the licence agreement below to "
          "proceed.\r\n9=Read Me\r\n10=First Run Wizard Complete\r\n11=Please read the "
          "following important information about Vocaline\r\n12=Congratulations on choosing "
          "Vocaline.\r\n13=&I accept the licence agreement\r\n14=I &do not accept the licence "
          "agreement\r\n15=Vocaline icons will appear at the bottom of your screen in the system "
          "tray.\r\n16=Double click the icon for the options, right click it to show or hide the "
          "toolbar\r\n18=For a full guide to using Vocaline go to:\r\n19=&Reset\r\n21=Vocaline "
          "Setup\r\n22=This website is speech enabled with Vocaline\r\n");
    auto wizard = Prepared();
    wizard->Speak1->Value(true);
    ASSERT_TRUE(wizard->Voice()->WaitUntilDone(vl::win::Now() + 60s));
    vl::win::MSG msg;
    while (wizard->SpokenWordIndex() < 3 && vl::win::PeekMessage(msg, true))
        vl::win::DispatchMessage(msg);
    ASSERT_EQ(Marked(*wizard->Text1).second, u"terms");
    const std::filesystem::path review = FIRSTRUN_REVIEW_DIR;
    std::filesystem::create_directories(review);
    EXPECT_TRUE(vl::forms::SaveAsPng(*wizard, review / "page1.png"));
    wizard->Option1->Value(true);
    wizard->Next->Value(true);
    EXPECT_TRUE(vl::forms::SaveAsPng(*wizard, review / "page2.png"));
    wizard->Next2->Value(true);
    wizard->Speak3->Value(true);
    EXPECT_TRUE(vl::forms::SaveAsPng(*wizard, review / "page3.png"));
}

// The wizard as a new user meets it: every caption and both pages from the program folder as the
// build lays it out, and the licence read aloud word by word.
TEST_F(WizardReading, TheShippedProgramFolderCaptionsEveryControlAndTheLicenceIsRead) {
    std::filesystem::copy(VOCALINE_SOURCE_DATA_DIR, program_,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    const auto shipped = [&](const char* name) {
        const auto bytes = files::ReadAll(Program() + u"\\" + vl::text::FromUtf8(name));
        EXPECT_TRUE(bytes) << name << " is shipped";
        return bytes.value_or("");
    };
    EXPECT_NE(shipped("settings.ini"), "");
    EXPECT_NE(shipped("voicemap.ini"), "");
    auto wizard = Prepared();
    EXPECT_EQ(wizard->Caption(), u"Vocaline Setup");
    for (const vl::forms::Control* c : wizard->Controls()) {
        const auto* captioned = dynamic_cast<const vl::forms::CaptionedControl*>(c);
        if (!captioned) continue;
        EXPECT_NE(captioned->Caption(), u"X") << vl::text::ToUtf8(c->Name());
        if (c->kind() != vl::forms::ControlKind::Frame) {
            EXPECT_NE(captioned->Caption(), u"") << vl::text::ToUtf8(c->Name());
        }
    }
    EXPECT_EQ(wizard->txtOnlineHelp->Text(), u"Vocaline Online Help");
    EXPECT_EQ(wizard->HelpAddress(), u"http://www.vocaline.example/help/");
    for (auto [box, name] :
         {std::pair{&*wizard->Text1, "Licence.txt"}, std::pair{&*wizard->Readme, "Readme.txt"}}) {
        std::string text = shipped(name);
        EXPECT_GT(text.size(), 200u) << name;
        text.insert(0, "\r\n");
        text.resize(text.size() - 2);  // each line after a break: the last break is not there
        EXPECT_EQ(vl::text::ToUtf8(box->Text()), text) << name;
    }
    const std::filesystem::path review = FIRSTRUN_REVIEW_DIR;
    std::filesystem::create_directories(review);
    EXPECT_TRUE(vl::forms::SaveAsPng(*wizard, review / "shipped-page1.png"));

    // Speak reads the licence: each bookmark marks a word of it, in order, and the end mark
    // gives the button its caption back.
    wizard->Speak1->Value(true);
    EXPECT_EQ(wizard->Speak1->Caption(), u"S&top");
    std::vector<std::u16string> marked;
    PlayOut(*wizard, [&, index = 0]() mutable {
        if (wizard->SpokenWordIndex() == index) return;
        index = wizard->SpokenWordIndex();
        if (const auto [start, word] = Marked(*wizard->Text1); start >= 0) marked.push_back(word);
    });
    EXPECT_GT(marked.size(), 100u) << "the licence's words are marked as they are read";
    for (const std::u16string_view word : {u"install", u"liable", u"Cancel:"})
        EXPECT_NE(std::find(marked.begin(), marked.end(), word), marked.end())
            << vl::text::ToUtf8(word);
    EXPECT_EQ(wizard->SpokenWordIndex(), 999999999) << "the end mark came";
    EXPECT_FALSE(wizard->Reading());
    EXPECT_EQ(wizard->Speak1->Caption(), u"&Speak");

    wizard->Option1->Value(true);
    wizard->Next->Value(true);
    EXPECT_TRUE(vl::forms::SaveAsPng(*wizard, review / "shipped-page2.png"));
    wizard->Next2->Value(true);
    EXPECT_TRUE(vl::forms::SaveAsPng(*wizard, review / "shipped-page3.png"));
}

// ShowWizard as the main program calls it: the window runs its messages until Finish or Cancel.
TEST_F(WizardReading, ShowWizardAnswersWhetherTheUserFinished) {
    vl::com::ComPtr<_WizardClass> wizardClass;
    ASSERT_EQ(vl::firstrun::CreateWizardClass(IID__WizardClass, wizardClass.put_void()), S_OK);
    vl::win::EnsureMessageQueue();
    const auto show = [&](std::function<void(Wizard&)> user) {
        vl::win::PostClosure(vl::win::CurrentThreadId(), [user] {
            auto form = std::dynamic_pointer_cast<Wizard>(vl::forms::FindForm(u"Setup"));
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(form->Visible());
            user(*form);
        });
        vl::com::Bstr answer;
        EXPECT_EQ(wizardClass->ShowWizard(answer.put()), S_OK);
        if (const auto form = vl::forms::FindForm(u"Setup")) {
            EXPECT_FALSE(form->Visible());
        }
        return std::u16string(answer.view());
    };
    EXPECT_EQ(show([](Wizard& w) { w.Cancel->Value(true); }), u"False");
    EXPECT_FALSE(vl::firstrun::WizardHasRan()) << "Cancel writes nothing";
    // A run after a cancel can still be finished; a reading going on is stopped by Finish.
    EXPECT_EQ(show([](Wizard& w) {
                  w.Option1->Value(true);
                  w.Next->Value(true);
                  w.Next2->Value(true);
                  w.Speak3->Value(true);
                  w.Finish->Value(true);
                  EXPECT_FALSE(w.Reading());
              }),
              u"True");
    EXPECT_TRUE(vl::firstrun::WizardHasRan());
    // The program quitting, or the window unloaded under the running wizard, ends it as a cancel.
    EXPECT_EQ(show([](Wizard&) { vl::win::PostQuitMessage(0); }), u"False");
    vl::win::MSG quit;
    ASSERT_TRUE(vl::win::PeekMessage(quit, true));
    EXPECT_EQ(quit.message, vl::win::WM_QUIT) << "left for the program's own loop";
    EXPECT_EQ(show([](Wizard& w) { w.Unload(); }), u"False");
}

}  // namespace
}  // namespace wizard_reading
