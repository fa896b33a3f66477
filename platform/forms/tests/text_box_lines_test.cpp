// A multi-line text box's lines: wrapped after blanks to the box's width, and scrolled by whole
// lines so that the insertion point stays in view when code selects.
#include <gtest/gtest.h>

#include "platform/forms/form.h"
#include "platform/forms/tests/forms_fixture.h"
#include "platform/forms/text_box.h"
#include "platform/forms/text_metrics.h"
#include "platform/forms/twips.h"

namespace forms_test {
namespace {

class LinesForm : public vl::forms::Form {
public:
    LinesForm() : Form(u"LinesForm") {}
    vl::forms::Ref<vl::forms::TextBox> box{*this, u"box"};

protected:
    void Design() override {
        auto& b = Add<vl::forms::TextBox>(u"box", {0, 0, 1200, 600});
        b.MultiLine(true);
        b.BorderStyle(0);
    }
};

class TextBoxLines : public FormsTest {};

TEST_F(TextBoxLines, WrapAfterBlanksAndScrollToTheInsertionPoint) {
    auto form = vl::forms::New<LinesForm>();
    vl::forms::TextBox& box = *form->box;
    const std::u16string text = u"alpha beta gamma delta epsilon zeta eta theta iota kappa\r\nend";
    box.Text(text);
    const auto lines = box.Lines();
    ASSERT_GT(lines.size(), 3u);
    const int room = vl::forms::TwipsToPixelsX(box.Width()) - 2;
    std::u16string joined;
    for (const auto& line : lines) {
        const std::u16string_view shown = std::u16string_view(text).substr(line.start, line.length);
        const std::u16string_view trimmed = shown.substr(0, shown.find_last_not_of(u' ') + 1);
        EXPECT_LE(vl::forms::MeasureText(box.GetFont(), trimmed).cx, room);
        joined += shown;
    }
    EXPECT_EQ(joined, std::u16string(text).erase(text.find(u"\r\n"), 2))
        << "every character once, the line break left out";
    EXPECT_EQ(std::u16string_view(text).substr(lines.back().start), u"end");

    // One long run has a line of its own, cut at the edge rather than broken.
    box.Text(u"a " + std::u16string(80, u'x') + u" b");
    const auto runs = box.Lines();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].length, 81);

    // Scrolling: the line of the selection's end comes into view, by as little as it needs.
    box.Text(text);
    EXPECT_EQ(box.FirstVisibleLine(), 0);
    const int shown =
        (vl::forms::TwipsToPixelsY(box.Height()) - 1) / vl::forms::LineHeight(box.GetFont());
    ASSERT_GE(shown, 1);
    box.SelStart(static_cast<int>(text.size()));
    EXPECT_EQ(box.FirstVisibleLine(), static_cast<int>(lines.size()) - shown);
    box.SelStart(0);
    EXPECT_EQ(box.FirstVisibleLine(), 0);
}

}  // namespace
}  // namespace forms_test
