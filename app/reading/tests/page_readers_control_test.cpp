// The hover reader's page readers with the real HTML highlight control and URL finder hosted on
// the main form, over the shipped sample page in a browser window of the model desktop, speaking
// through the real speech service; the focus tick beside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/mainform/frmMainAct.h"
#include "app/reading/VLConds.h"
#include "app/shell/tests/speech_fixture.h"
#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program.h"
#include "platform/html/browser/model_browser.h"
#include "platform/html/collection.h"
#include "platform/html/document.h"
#include "platform/html/element.h"
#include "platform/html/element_kinds.h"
#include "platform/html/rect.h"
#include "platform/html/text_range.h"
#include "platform/vb/strings.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace vl::app::testing {
namespace {

// The first sentence of the sample page's first paragraph, as the test engine hears it.
constexpr const char* kFirstSentence =
    "A.Speak 1 -1 [Vocaline ][reads ][the ][sentence ][under ][the ][pointer ][and ]"
    "[highlights ][each ][word ][as ][it ][is ][heard. ][]";

class PageReaderControlTest : public SpeechTest {
protected:
    void SetUp() override {
        SpeechTest::SetUp();
        // The page reader and the URL finder the site check asks.
        ASSERT_EQ(com::RegisterServer(VLHTMLCTRL_MODULE), S_OK);
        ASSERT_EQ(com::RegisterServer(LINKSCOUT_MODULE), S_OK);
        std::filesystem::copy_file(
            std::filesystem::path(VLSPEAK4_DATA_DIR) / "html.ini",
            win::ToHostPath(program.state.modMain.gstrDataFolder + u"\\html.ini"));
        std::ifstream in(std::filesystem::path(VLSPEAK4_DATA_DIR) / "Sample.html");
        page = browser.navigate(u"http://vocaline.test/Sample.html",
                                std::string(std::istreambuf_iterator<char>(in), {}));
        ASSERT_TRUE(page);
        Form().SetUpHtmlControl();  // the dialog's load stops before the control's set-up
        // The site check asks the URL finder of the program's main form.
        RegisterSettings();
        program.SetMainForm(form_);
        // The control asks the browser's thread for its page and waits for the answer: time
        // that jumps over every wait would end that wait before the answer came.
        (*clock_)->SetAutoAdvance(false);
        ASSERT_TRUE(win::model::ActivateWindow(browser.windows().frame));
        auto& m = program.state.modMain;
        m.gblnSpeechEnabled = true;
        m.gblnHighlight = true;
        m.gblnVoiceSupportsEvents = true;
        access().StopAll = [this] {
            ++stops;
            auto& m = program.state.modMain;
            if (m.gblnSpeaking) program.state.frmMainAct.m_oSpeech->Stop();
            m.glngReadState = 1;
        };
    }

    void TearDown() override {
        (*clock_)->SetAutoAdvance(true);  // the unload's pauses pass at once again
        SpeechTest::TearDown();
    }

    VLConds& access() { return Form().access(); }

    // A point a little inside the first line of the n-th paragraph, in screen pixels.
    win::POINT Paragraph(long n, long dx = 20) const {
        const auto box = page->all()->tags(u"P")->item(n)->getBoundingClientRect();
        const win::RECT window = win::GetWindowRect(browser.documentWindow());
        return {int(window.left + box->left().value_or(0) + dx),
                int(window.top + box->top().value_or(0) + 6)};
    }
    std::string Selected() const {
        const auto range = page->selection()->createRange()->asTextRange();
        return text::ToUtf8(vb::Trim(range->text().value_or(u"")));
    }
    // Delivers the word events one at a time, noting the page's selection after each change.
    std::vector<std::string> HeardWords() {
        std::vector<std::string> selected;
        win::MSG msg;
        while (win::PeekMessage(msg, true)) {
            win::DispatchMessage(msg);
            const std::string now = Selected();
            if (!now.empty() && (selected.empty() || selected.back() != now))
                selected.push_back(now);
        }
        return selected;
    }

    desktop::model::Program ie{u"iexplore.exe"};
    html::model::Browser browser{ie, u"Sample page", {100, 50, 900, 700}};
    std::shared_ptr<html::Document> page;
    int stops = 0;
};

TEST_F(PageReaderControlTest, TwoTicksOnAParagraphSpeakItsFirstSentenceWordByWord) {
    const win::POINT at = Paragraph(0);
    EXPECT_FALSE(access().OnceReadIE(at, 0)) << "the first tick finds the sentence";
    ASSERT_TRUE(access().OnceReadIE(at, 0)) << "the second has it settled";
    EXPECT_EQ(Spoken(), (std::vector<std::string>{kFirstSentence}));
    EXPECT_EQ(HeardWords(), (std::vector<std::string>{
                                "Vocaline", "reads", "the", "sentence", "under", "the", "pointer",
                                "and", "highlights", "each", "word", "as", "it", "is", "heard."}));

    // Within the sentence nothing new.
    EXPECT_FALSE(access().OnceReadIE(Paragraph(0, 80), 0));
    EXPECT_FALSE(access().OnceReadIE(Paragraph(0, 80), 0));
    EXPECT_EQ(Spoken().size(), 1u);

    // The next paragraph is read in turn; going back while it is spoken stops it.
    EXPECT_FALSE(access().OnceReadIE(Paragraph(1), 0));
    ASSERT_TRUE(access().OnceReadIE(Paragraph(1), 0));
    EXPECT_EQ(Spoken().size(), 2u);
    const int before = stops;
    EXPECT_FALSE(access().OnceReadIE(at, 0));
    EXPECT_EQ(stops, before + 1);
    EXPECT_EQ(EngineCalls().back(), u"A.Stop");
}

TEST_F(PageReaderControlTest, ContinuousReadingGoesToThePagesEndAndThenClosesTheReader) {
    const win::POINT at = Paragraph(0);
    auto& m = program.state.modMain;
    for (int tick = 0; tick < 12; ++tick) {
        access().ContinuousReadIE(browser.documentWindow(), 0, at);
        DeliverEvents();
        m.glngReadState = 1;  // the end of text's stop
    }
    EXPECT_EQ(Spoken(),
              (std::vector<std::string>{
                  kFirstSentence,
                  "A.Speak 2 -1 [Point ][at ][a ][paragraph ][and ][it ][starts ][there.][]",
                  "A.Speak 3 -1 [This ][page ][was ][written ][for ][the ][run ][scenario. ][]",
                  "A.Speak 4 -1 [It ][has ][two ][paragraphs ][and ][a ][heading.][]"}));
    EXPECT_FALSE(m.gblnUnitReady);

    // Past the last sentence a pass hands nothing over and closes the text reader window.
    program.state.frmMainAct.TRW = program.state.frmMainAct.HtmlctrlIE;
    access().ContinuousReadIE(browser.documentWindow(), 0, at);
    EXPECT_FALSE(program.state.frmMainAct.TRW);
    EXPECT_EQ(Spoken().size(), 4u);
}

// A page whose first text is a link read by its title: the title is spoken, and continuous
// reading goes on after the link to the page's end, its words heard as they are highlighted.
TEST_F(PageReaderControlTest, ContinuousReadingGoesOnAfterALinkReadByItsTitle) {
    page = browser.navigate(u"http://vocaline.test/titled.html",
                            "<div><a href=other.html title='Some other title'>Link words here</a>"
                            "</div><p>Tail paragraph after the part.</p>");
    ASSERT_TRUE(page);
    const auto link = page->all()->tags(u"A")->item(0)->getBoundingClientRect();
    const win::RECT window = win::GetWindowRect(browser.documentWindow());
    const win::POINT at{int(window.left + link->left().value_or(0) + 5),
                        int(window.top + link->top().value_or(0) + 6)};
    const auto linkColour = [&] {
        auto text = page->body()->asBody()->createTextRange();
        text->moveToElementText(*page->all()->tags(u"A")->item(0));
        return text::ToUtf8(text->queryCommandValue(u"BackColor").value_or(u""));
    };
    auto& m = program.state.modMain;
    std::vector<std::string> heard;
    std::string colouredWhileNamed = "<never spoken>";
    for (int tick = 0; tick < 12; ++tick) {
        access().ContinuousReadIE(browser.documentWindow(), 0, at);
        if (Spoken().size() == 1 && heard.empty()) colouredWhileNamed = linkColour();
        for (auto& word : HeardWords())
            heard.push_back(std::move(word));
        m.glngReadState = 1;  // the end of text's stop
    }
    ASSERT_EQ(Spoken().size(), 2u);
    EXPECT_EQ(Spoken()[0], "A.Speak 1 -1 [Some][other][title]");
    EXPECT_NE(colouredWhileNamed, "") << "the link is highlighted while its title is spoken";
    EXPECT_EQ(linkColour(), "") << "and given back after";
    EXPECT_EQ(Spoken()[1], "A.Speak 2 -1 [Tail ][paragraph ][after ][the ][part.][]");
    EXPECT_EQ(heard, (std::vector<std::string>{"Tail", "paragraph", "after", "the", "part."}));
    EXPECT_FALSE(m.gblnUnitReady) << "the page's end";
}

// On a busy machine a pass can come between a sentence's request and its first word event: the
// sentence is under way, so the pass must not take the next one (which would cut this one short
// and drop its words, whose session is then no longer the form's).
TEST_F(PageReaderControlTest, APassBeforeTheFirstWordEventLeavesTheSentenceToBeSpoken) {
    const win::POINT at = Paragraph(0);
    for (int tick = 0; tick < 4 && Spoken().empty(); ++tick)
        access().ContinuousReadIE(browser.documentWindow(), 0, at);
    ASSERT_EQ(Spoken(), (std::vector<std::string>{kFirstSentence}));

    access().ContinuousReadIE(browser.documentWindow(), 0, at);
    EXPECT_EQ(Spoken().size(), 1u) << "the pass waits for the sentence under way";
    EXPECT_EQ(HeardWords(), (std::vector<std::string>{
                                "Vocaline", "reads", "the", "sentence", "under", "the", "pointer",
                                "and", "highlights", "each", "word", "as", "it", "is", "heard."}));

    // Its end of text lets the next pass take the next sentence.
    access().ContinuousReadIE(browser.documentWindow(), 0, at);
    ASSERT_EQ(Spoken().size(), 2u);
    EXPECT_EQ(Spoken()[1],
              "A.Speak 2 -1 [Point ][at ][a ][paragraph ][and ][it ][starts ][there.][]");
}

TEST_F(PageReaderControlTest, APdfPageIsOfferedToTheOnlineReaderOncePerVisit) {
    auto& m = program.state.modMain;
    m.gblnWindows8 = m.gblnOnlinePDF = true;
    // The site is listed (no key: the host stands unscrambled).
    ASSERT_EQ(win::files::WriteAll(m.gstrDataFolder + u"\\Sites.ini",
                                   "vocaline.test,0,0,0,0,0,0,000011\r\n"),
              ERROR_SUCCESS);
    const auto show = [&](const char16_t* address) {
        std::ifstream in(std::filesystem::path(VLSPEAK4_DATA_DIR) / "Sample.html");
        page = browser.navigate(address, std::string(std::istreambuf_iterator<char>(in), {}));
    };
    show(u"http://vocaline.test/guide.pdf");
    desktop::model::QueueMessageBoxAnswer(desktop::kNo);
    desktop::model::QueueMessageBoxAnswer(desktop::kNo);
    Form().tmrFocus_Timer();  // the page in front
    EXPECT_EQ(desktop::model::ShownMessageBoxes().size(), 1u);
    // The pointer comes over the page: the hover reader's passes check it too.
    for (int pass = 0; pass < 3; ++pass) {
        desktop::model::MovePointer(Paragraph(0));
        access().ProcessWindowText(Paragraph(0));
    }
    Form().tmrFocus_Timer();
    EXPECT_EQ(desktop::model::ShownMessageBoxes().size(), 1u) << "one question per visit";

    // Another page comes to the front, then the PDF again: a new visit, a new question.
    show(u"http://vocaline.test/Sample.html");
    Form().tmrFocus_Timer();
    show(u"http://vocaline.test/guide.pdf");
    Form().tmrFocus_Timer();
    EXPECT_EQ(desktop::model::ShownMessageBoxes().size(), 2u);
}

}  // namespace
}  // namespace vl::app::testing
