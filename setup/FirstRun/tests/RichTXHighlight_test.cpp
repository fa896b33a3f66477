// Marking the spoken word: which occurrence gets marked (the shared search start), and text that
// a rich text source would have to escape staying as it is.
#include <gtest/gtest.h>

#include "platform/forms/form.h"
#include "setup/FirstRun/RichTXHighlight.h"

namespace {

// Two boxes on one form, so that a search can begin in one and go on in the other. The names given
// to Add must equal those in the Refs, which look the boxes up by name.
class HighlightForm : public vl::forms::Form {
public:
    HighlightForm() : Form(u"HighlightForm") {}
    vl::forms::Ref<vl::forms::RichTextBox> first{*this, u"first"}, second{*this, u"second"};

protected:
    void Design() override {
        Add<vl::forms::RichTextBox>(u"first", {0, 0, 3000, 900});
        Add<vl::forms::RichTextBox>(u"second", {0, 1000, 3000, 900});
    }
};

constexpr OLE_COLOR kYellow = 0xFFFF;

// Answers -1 for no mark and also for more than one, so a mark left over from an earlier word
// fails the check too.
int MarkedAt(const vl::forms::RichTextBox& box) {
    return box.BackMarks().size() == 1 ? box.BackMarks()[0].start : -1;
}

TEST(RichTXHighlight, MarksTheNextOccurrenceFromTheSharedSearchStart) {
    auto form = vl::forms::New<HighlightForm>();
    vl::forms::RichTextBox& box = *form->first;
    const std::u16string text = u"\r\nthe {cat} \\the the\r\ncat the";
    box.Text(text);
    const auto mark = [&](std::u16string_view word, bool reset = false) {
        vl::firstrun::ClearHighlight(box);
        vl::firstrun::HighlightText(box, word, kYellow, false, true, false, reset);
        return MarkedAt(box);
    };
    EXPECT_EQ(mark(u"", true), -1);
    EXPECT_EQ(vl::firstrun::SearchStart(), 0);
    // The search start becomes the start of the word found, not its end. From 0 "{cat}" is found
    // at 6, from 6 "\the" at 12, and from 12 "the" at 13; searching again from 13 finds the same
    // "the", not the one at 17.
    EXPECT_EQ(mark(u"{cat}"), 6);
    EXPECT_EQ(box.SelStart(), 6) << "the caret stands at the word marked";
    EXPECT_EQ(box.BackMarks()[0].length, 5);
    EXPECT_EQ(mark(u"\\the"), 12);
    EXPECT_EQ(mark(u"the"), 13) << "whole word: the backslash is no letter";
    EXPECT_EQ(mark(u"the"), 13) << "a word repeated marks the same occurrence again";
    EXPECT_EQ(mark(u"the\r\ncat"), -1) << "two words joined by a line break: never found";
    EXPECT_EQ(mark(u"dog"), -1);
    EXPECT_EQ(vl::firstrun::SearchStart(), 0) << "not found: the next search starts over";
    // From 0 again, and without regard to case: the first "the" stands behind the opening line
    // break, at 2.
    EXPECT_EQ(mark(u"THE"), 2);
    EXPECT_EQ(box.Text(), text) << "marking never edits the text";
    EXPECT_TRUE(box.HideSelection());

    // One search start for both boxes: the second box searches on from the first's word.
    vl::forms::RichTextBox& other = *form->second;
    other.Text(u"the the the the");
    vl::firstrun::HighlightText(box, u"cat", kYellow, false, true, false, false);
    ASSERT_EQ(vl::firstrun::SearchStart(), 6 + 1);
    // The first box left the start at 7, the "c" inside "{cat}". In this text "the" stands at 0,
    // 4, 8 and 12, so the first one from 7 on is at 8.
    vl::firstrun::HighlightText(other, u"the", kYellow, false, true, false, false);
    EXPECT_EQ(MarkedAt(other), 8);

    vl::firstrun::HighlightText(other, u"", kYellow, false, true, true, true);
    EXPECT_FALSE(other.HideSelection());
    vl::firstrun::ClearHighlight(other);
    EXPECT_TRUE(other.BackMarks().empty());
    form->Unload();
}

}  // namespace
