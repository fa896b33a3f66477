/*
 * Checks that the save dialog takes queued answers in order, records each request and returns
 * nothing when it is cancelled. The queue and the record are shared state, so the test resets them
 * at both ends.
 */
#include "platform/desktop/save_file_dialog.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::desktop;

TEST(SaveFileDialog, AnswersAreQueuedNamesGetTheDefaultExtensionAndNoAnswerCancels) {
    model::ResetSaveFileDialogs();
    const SaveFileDialogRequest request{.owner = 7,
                                        .filterName = u"Mp3 Files (*.mp3)",
                                        .filterPattern = u"*.mp3",
                                        .initialFolder = u"C:\\Music",
                                        .defaultExtension = u"mp3"};
    model::QueueSaveFileAnswer(u"talk");
    model::QueueSaveFileAnswer(u"C:\\Other\\talk.wav");
    model::QueueSaveFileAnswer(std::nullopt);
    // A bare name gets the initial folder and the default extension. The next answer has a folder
    // and an extension already and comes back unchanged.
    EXPECT_EQ(ShowSaveFileDialog(request), u"C:\\Music\\talk.mp3");
    EXPECT_EQ(ShowSaveFileDialog(request), u"C:\\Other\\talk.wav");
    EXPECT_EQ(ShowSaveFileDialog(request), std::nullopt);
    EXPECT_EQ(ShowSaveFileDialog(request), std::nullopt);  // nobody answers: cancelled
    const auto shown = model::ShownSaveFileDialogs();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].owner, 7u);
    EXPECT_EQ(shown[0].initialFolder, u"C:\\Music");
    model::ResetSaveFileDialogs();
    EXPECT_TRUE(model::ShownSaveFileDialogs().empty());
}

}  // namespace
