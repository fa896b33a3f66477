// The common dialogs on the model desktop: scripted answers, cancels, and what each dialog adds
// to the answer.
#include <gtest/gtest.h>

#include "platform/desktop/common_dialogs.h"
#include "platform/win/message_queue.h"

namespace {

namespace cd = vl::desktop;
using namespace std::chrono_literals;

// The queue and the record of shown dialogs outlive a single call, so the test resets them at both
// ends. A bare name is completed from the request: "talk" becomes C:\Music\talk.mp3, while a full
// path with its own extension comes back unchanged.
TEST(SaveFileDialog, AnswersAreQueuedNamesGetTheDefaultExtensionAndNoAnswerCancels) {
    cd::model::ResetSaveFileDialogs();
    const cd::SaveFileDialogRequest request{.owner = 7,
                                            .filterName = u"Mp3 Files (*.mp3)",
                                            .filterPattern = u"*.mp3",
                                            .initialFolder = u"C:\\Music",
                                            .defaultExtension = u"mp3"};
    cd::model::QueueSaveFileAnswer(u"talk");
    cd::model::QueueSaveFileAnswer(u"C:\\Other\\talk.wav");
    cd::model::QueueSaveFileAnswer(std::nullopt);
    EXPECT_EQ(cd::ShowSaveFileDialog(request), u"C:\\Music\\talk.mp3");
    EXPECT_EQ(cd::ShowSaveFileDialog(request), u"C:\\Other\\talk.wav");
    EXPECT_EQ(cd::ShowSaveFileDialog(request), std::nullopt);
    EXPECT_EQ(cd::ShowSaveFileDialog(request), std::nullopt);  // nobody answers: cancelled
    const auto shown = cd::model::ShownSaveFileDialogs();
    // Four dialogs against three queued answers: a dialog is recorded even when it ends in a
    // cancel or finds no answer waiting.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].owner, 7u);
    EXPECT_EQ(shown[0].initialFolder, u"C:\\Music");
    cd::model::ResetSaveFileDialogs();
    EXPECT_TRUE(cd::model::ShownSaveFileDialogs().empty());
}

TEST(CommonDialogs, ColourFontAndFolderTakeTheirScriptedAnswers) {
    cd::model::ResetCommonDialogs();
    cd::model::QueueColorAnswer(0x00FFFF);
    cd::model::QueueColorAnswer(std::nullopt);
    EXPECT_EQ(cd::ShowColorDialog({.initialColour = 0xFF}), 0x00FFFFu);
    EXPECT_EQ(cd::ShowColorDialog({.initialColour = 0xFF}), std::nullopt);
    ASSERT_EQ(cd::model::ShownColorDialogs().size(), 2u);
    EXPECT_EQ(cd::model::ShownColorDialogs()[0].initialColour, 0xFFu);

    const cd::FontChoice chosen{u"Verdana", 80, true, false, true, true};
    cd::model::QueueFontAnswer(chosen);
    cd::model::QueueFontAnswer(chosen);
    // The same choice is queued twice, so any difference in the results comes from the request's
    // flags. Without CF_EFFECTS the last two effects are cleared and the name, size and other
    // fields stay as chosen.
    auto withoutEffects = chosen;
    withoutEffects.underline = withoutEffects.strikethrough = false;
    EXPECT_EQ(cd::ShowFontDialog({.initial = {u"Arial", 12}, .flags = cd::CF_SCREENFONTS}),
              withoutEffects)
        << "a dialog without effects offers no underline or strikethrough";
    EXPECT_EQ(cd::ShowFontDialog({.flags = cd::CF_SCREENFONTS | cd::CF_EFFECTS}), chosen);
    // Both queued fonts are used up by now, so this dialog is cancelled.
    EXPECT_EQ(cd::ShowFontDialog({}), std::nullopt);
    EXPECT_EQ(cd::model::ShownFontDialogs()[0].initial.name, u"Arial");

    cd::model::QueueFolderAnswer(u"C:\\Music");
    // An empty path counts as a cancel: the dialog that takes it returns nullopt, not an empty
    // string.
    cd::model::QueueFolderAnswer(u"");
    EXPECT_EQ(cd::ShowFolderDialog({.title = u"Save MP3 files in"}), u"C:\\Music");
    EXPECT_EQ(cd::ShowFolderDialog({}), std::nullopt);
    EXPECT_EQ(cd::model::ShownFolderDialogs()[0].title, u"Save MP3 files in");
    cd::model::ResetCommonDialogs();
}

TEST(CommonDialogs, ADialogPumpsMessagesUntilItsAnswerComes) {
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    cd::model::ResetCommonDialogs();
    // The answer falls due 500 ms ahead on the virtual clock, and the timer below has a period of
    // 100 ms. It can tick during the call only if the dialog dispatches this thread's messages.
    // Asking for at least 4 ticks leaves open whether the one at 500 ms comes before the answer.
    cd::model::QueueColorAnswer(0x123456, 500ms);
    int ticks = 0;
    const auto timer = vl::win::SetTimer(
        0, 0, 100, [&](vl::win::HWND, vl::win::UINT_PTR, std::uint32_t) { ++ticks; });
    EXPECT_EQ(cd::ShowColorDialog({}), 0x123456u);
    EXPECT_GE(ticks, 4);
    vl::win::KillTimer(0, timer);
    cd::model::ResetCommonDialogs();
}

}  // namespace
