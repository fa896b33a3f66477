// Where the options dialog comes up: opened from the real toolbar's options button while the
// always-on-top toolbar shows at the screen's corner, the dialog lies clear of it, so a click on
// each tab caption reaches the caption and shows that tab's frames (and the pronunciation editor's
// button its own), in the small and in the large dialog, however often it is shown again.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/options/frmProns.h"
#include "app/options/tests/options_fixture.h"
#include "app/shell/ComCalls.h"
#include "interfaces/prjToolbar.h"
#include "platform/base/text.h"
#include "platform/com/creation.h"
#include "platform/desktop/screen_image.h"
#include "platform/forms/driving.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::app::testing {
namespace {

namespace drive = forms::drive;

class DialogPlace : public OptionsDialogTest {
protected:
    void SetUp() override {
        pictures_.emplace();
        OptionsDialogTest::SetUp();
        // The user has asked for every tab; the dialog is hidden, as the program's load leaves
        // it, in the window's first place.
        form->chkAdvanced->Value(forms::CheckBox::kChecked);
        form->Hide();
        form->Move(0, 0);
        // The real toolbar, showing where the shipped settings put it: the screen's corner.
        ASSERT_EQ(com::RegisterServer(TOOLBAR_MODULE), S_OK);
        ASSERT_EQ(com::RegisterServer(SHADEOVER_MODULE), S_OK);
        program.state.frmMainAct.VLToolbar = app::CreateObject<IDispatch>(CLSID_clsToolbar);
        form->AdviseToolbarEvents();
        CallByName(program.state.frmMainAct.VLToolbar.get(), u"SetPosition",
                   {com::Variant(LONG(0)), com::Variant(LONG(0))});
        CallByName(program.state.frmMainAct.VLToolbar.get(), u"showBar");
        bar_ = forms::FindForm(u"Toolbar");
        ASSERT_TRUE(bar_);
        ASSERT_TRUE(bar_->Visible());
        ASSERT_TRUE(bar_->Topmost());
    }
    void TearDown() override {
        program.state.frmMainAct.VLToolbar.reset();
        bar_.reset();
        for (const auto& other : forms::Forms())
            if (other.get() != form.get()) other->Unload();
        OptionsDialogTest::TearDown();
        pictures_.reset();
    }

    // The user presses the toolbar's options button.
    void OpenFromTheToolbar() {
        drive::Press(*bar_->FindControl(u"btnOptions"));
        ASSERT_TRUE(form->Visible());
    }

    // Clicks each tab's caption as the user does, and answers, per tab, what went wrong: the
    // caption not under the pointer, or the frames shown not the tab's.
    std::vector<std::string> ClickEveryTab() {
        const struct {
            std::u16string_view caption;
            int tab;
            std::vector<std::u16string_view> frames;
        } tabs[] = {
            {u"txtCustom", 2, {u"fraRead", u"fraInteraction"}},
            {u"txtAppearance", 3, {u"fraColours", u"fraMouse", u"fraTR"}},
            {u"txtProg", 4, {u"fraStartup", u"fraUpdates"}},
            {u"txtMask", 5, {u"fraMask"}},
            {u"txtAbout", 6, {u"fraAbout"}},
            {u"txtSpeech", 1, {u"fraVoices", u"fraSettings"}},
        };
        const std::u16string_view allFrames[] = {u"fraVoices",      u"fraSettings", u"fraRead",
                                                 u"fraInteraction", u"fraColours",  u"fraMouse",
                                                 u"fraTR",          u"fraStartup",  u"fraUpdates",
                                                 u"fraMask",        u"fraAbout"};
        std::vector<std::string> wrong;
        for (const auto& t : tabs) {
            forms::Control& caption = Find(t.caption);
            const std::string name = text::ToUtf8(t.caption);
            if (win::WindowFromPoint(drive::ScreenPointOf(caption)) != caption.hWnd())
                wrong.push_back(name + " is covered");
            drive::Press(caption);
            if (form->tbtab->SelectedItem().Index() != t.tab)
                wrong.push_back(name + " did not select its tab");
            std::u16string shown;
            for (const std::u16string_view frame : allFrames)
                if (Find(frame).Visible()) shown += std::u16string(frame) + u" ";
            std::u16string wanted;
            for (const std::u16string_view frame : t.frames)
                wanted += std::u16string(frame) + u" ";
            if (shown != wanted) wrong.push_back(name + " shows " + text::ToUtf8(shown));
        }
        return wrong;
    }

    std::optional<ToolbarPicturesShipped> pictures_;
    std::shared_ptr<forms::Form> bar_;
};

TEST_F(DialogPlace, WithTheToolbarShowingEveryTabCaptionTakesItsClick) {
    OpenFromTheToolbar();
    EXPECT_EQ(ClickEveryTab(), std::vector<std::string>{});
    EXPECT_TRUE(desktop::RenderScreen().SaveAsPng(Picture("options-under-toolbar-small.png")));
    // The pronunciation editor's button on the second tab takes its click too.
    drive::Press(Find(u"txtCustom"));
    drive::Press(*form->cmdProns);
    EXPECT_TRUE(form->PronunciationEditor().Visible());
    form->PronunciationEditor().Unload();

    // The large dialog, closed by its close box after the user dragged it to the corner, comes
    // up clear of the toolbar again.
    SmallDialog(false);
    form->Move(0, 0);
    drive::Close(*form);
    ASSERT_FALSE(form->Visible());
    OpenFromTheToolbar();
    EXPECT_EQ(ClickEveryTab(), std::vector<std::string>{});
    EXPECT_TRUE(desktop::RenderScreen().SaveAsPng(Picture("options-under-toolbar-large.png")));
    const win::RECT dialog = win::GetWindowRect(form->hWnd());
    const win::RECT toolbar = win::GetWindowRect(bar_->hWnd());
    EXPECT_TRUE(dialog.left >= toolbar.right || dialog.top >= toolbar.bottom)
        << "the dialog at " << dialog.left << "," << dialog.top << ", the toolbar to "
        << toolbar.right << "," << toolbar.bottom;
}

}  // namespace
}  // namespace vl::app::testing
