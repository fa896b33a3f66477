#include "platform/desktop/message_box.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::desktop;
namespace model = vl::desktop::model;

TEST(MessageBox, RecordsEveryBoxAndAnswersWithQueuedAnswersThenTheDefaultButton) {
    model::ResetMessageBoxes();
    model::QueueMessageBoxAnswer(kNo);
    EXPECT_EQ(ShowMessageBox(u"Reset?", kYesNo | kQuestion, u"Vocaline"), kNo);
    EXPECT_EQ(ShowMessageBox(u"Reset?", kYesNo | kQuestion, u"Vocaline"), kYes);
    EXPECT_EQ(ShowMessageBox(u"Retry?", kAbortRetryIgnore | kDefaultButton3, u"x"), kIgnore);
    EXPECT_EQ(ShowMessageBox(u"Oops", kOkOnly | kCritical | kDefaultButton2, u"x"), kOk);
    const auto shown = model::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].caption, u"Vocaline");
    EXPECT_EQ(shown[0].text, u"Reset?");
    EXPECT_EQ(shown[0].style, std::uint32_t(kYesNo | kQuestion));
    EXPECT_EQ(shown[0].answer, kNo);
    model::ResetMessageBoxes();
    EXPECT_TRUE(model::ShownMessageBoxes().empty());
}

TEST(MessageBox, ButtonSets) {
    EXPECT_EQ(ButtonsOf(kOkOnly), std::vector<int>{kOk});
    EXPECT_EQ(ButtonsOf(kYesNoCancel | kExclamation), (std::vector<int>{kYes, kNo, kCancel}));
    EXPECT_EQ(ButtonsOf(kRetryCancel), (std::vector<int>{kRetry, kCancel}));
}

}  // namespace
