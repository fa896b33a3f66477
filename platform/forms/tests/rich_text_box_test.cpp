// The rich text box: word search with its options, and background marks that stay on their
// characters, show in the box and go with the text.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/desktop/screen_image.h"
#include "platform/forms/form.h"
#include "platform/forms/rich_text_box.h"
#include "platform/forms/tests/forms_fixture.h"
#include "platform/win/window.h"

namespace forms_test {
namespace {

class RichForm : public vl::forms::Form {
public:
    RichForm() : Form(u"RichForm") {}
    vl::forms::Ref<vl::forms::RichTextBox> box{*this, u"box"};

protected:
    void Design() override {
        Add<vl::forms::RichTextBox>(u"box", {0, 0, 3000, 900}).BorderStyle(0);
    }
};

class RichTextBoxTest : public FormsTest {};

TEST_F(RichTextBoxTest, FindHonoursStartEndCaseAndWholeWords) {
    auto form = vl::forms::New<RichForm>();
    vl::forms::RichTextBox& box = *form->box;
    box.Text(u"The theme: then the end, THE_end the");
    constexpr int kWhole = vl::forms::RichTextBox::kWholeWord;
    constexpr int kCase = vl::forms::RichTextBox::kMatchCase;
    struct Case {
        std::u16string_view word;
        int start, end, options, found;
    };
    const Case cases[] = {
        {u"the", 0, -1, 0, 0},                // letter case ignored
        {u"the", 0, -1, kCase, 4},            // inside "theme"
        {u"the", 0, -1, kWhole | kCase, 16},  // whole word, exact case
        {u"the", 1, -1, kWhole, 16},          // from a later start
        {u"THE", 17, -1, kWhole, 33},         // "THE_end" is one word
        {u"the", 17, 30, kWhole, -1},         // the end bounds the search
        {u"end", 0, -1, kWhole, 20},          // a comma ends a word
        {u"", 0, -1, 0, -1},                  // an empty word is never found
        {u"the", 99, -1, 0, -1},              // a start past the end
    };
    for (const Case& c : cases) {
        box.SelStart(2);
        const int found = box.Find(c.word, c.start, c.end, c.options);
        const std::string label(c.word.begin(), c.word.end());
        EXPECT_EQ(found, c.found) << label << " from " << c.start;
        if (found >= 0) {
            EXPECT_EQ(box.SelStart(), found);
            EXPECT_EQ(box.SelLength(), static_cast<int>(c.word.size()));
        } else {
            EXPECT_EQ(box.SelStart(), 2) << "a failed search leaves the selection";
        }
    }
}

TEST_F(RichTextBoxTest, MarksShowOnTheirCharactersAndGoWithTheText) {
    auto form = vl::forms::New<RichForm>();
    vl::forms::RichTextBox& box = *form->box;
    box.Text(u"{\\rtf} & <mark> me");  // characters a rich text source would escape
    form->Show();
    box.SelStart(3);
    box.SelBackColor(RGB(255, 255, 0));  // an empty selection marks nothing
    EXPECT_TRUE(box.BackMarks().empty());
    ASSERT_EQ(box.Find(u"<mark>"), 9);
    box.SelBackColor(RGB(255, 255, 0));
    ASSERT_EQ(box.BackMarks().size(), 1u);
    EXPECT_EQ(box.BackMarks()[0].start, 9);
    EXPECT_EQ(box.BackMarks()[0].length, 6);
    EXPECT_EQ(box.Text(), u"{\\rtf} & <mark> me") << "marking leaves the text as it was";
    box.SelStart(0);  // the selection, drawn on top, away from the mark

    const std::filesystem::path dir = VL_FORMS_REVIEW_DIR;
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(vl::forms::SaveAsPng(*form, dir / "rich_text_box_marked.png"));
    const vl::gdi::Bitmap shot = vl::desktop::RenderWindow(form->hWnd());
    const vl::win::RECT window = vl::win::GetWindowRect(form->hWnd());
    const vl::win::POINT client = vl::win::ClientToScreen(form->hWnd(), {0, 0});
    const vl::win::RECT r = box.PixelRectInForm();
    int yellow = 0;
    for (int x = 0; x < r.width(); ++x)
        if (shot.Pixel(client.x - window.left + r.left + x, client.y - window.top + r.top + 2) ==
            RGB(255, 255, 0))
            ++yellow;
    EXPECT_GT(yellow, 10) << "the mark shows as a yellow band";

    box.ClearBackColors();
    EXPECT_TRUE(box.BackMarks().empty());
    box.Find(u"me", 0, -1, vl::forms::RichTextBox::kWholeWord);
    box.SelBackColor(RGB(255, 255, 0));
    box.Text(u"new text");
    EXPECT_TRUE(box.BackMarks().empty()) << "a new text drops the marks";
}

}  // namespace
}  // namespace forms_test
