// The control as the main program holds it: registered, hosted on a hidden form by its ProgID,
// driven by DISPID, its events handled by DISPID, and its icon gone with the form.
#include <gtest/gtest.h>

#include "aids/vl4tray/tests/tray_fixture.h"
#include "platform/com/creation.h"
#include "platform/desktop/pointer.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted_control.h"
#include "platform/win/message_queue.h"

namespace tray_test {
namespace {

namespace f = vl::forms;

class frmMain : public f::Form {
public:
    frmMain() : Form(u"frmMain") {}
    f::Ref<f::HostedControl> Vl4tray{*this, u"Vl4tray"};
    std::u16string iconFile;
    std::vector<std::u16string> heard;

protected:
    void Design() override {
        auto& tray =
            Add<f::HostedControl>(u"Vl4tray", {0, 0, 480, 480}, tray::kProgId, IID__DVl4trayEvents);
        tray.OnEvent(DISPID_Vl4tray_leftclick,
                     [this](f::EventArguments&) { heard.push_back(u"left"); });
        tray.OnEvent(DISPID_Vl4tray_leftdbclick, [this](f::EventArguments& e) {
            heard.push_back(u"double at " + e.Value(0).ToString() + u"," + e.Value(1).ToString());
        });
        tray.OnEvent(DISPID_Vl4tray_balloonClick,
                     [this](f::EventArguments&) { heard.push_back(u"balloon"); });
    }
    void Form_Load() override {
        Vl4tray->PutProperty(DISPID_Vl4tray_icon, com::Variant(iconFile));
        Vl4tray->Call(DISPID_Vl4tray_setText, {com::Variant(u"Vocaline 6")});
        Vl4tray->Call(DISPID_Vl4tray_show);
    }
};

class TrayHosting : public TrayTest {
protected:
    void SetUp() override {
        ASSERT_EQ(com::RegisterServer(VL4TRAY_MODULE), S_OK);
        f::SetEndAction([] {});
    }
    void TearDown() override {
        f::End();
        f::SetEndAction(nullptr);
    }
};

TEST_F(TrayHosting, TheMainFormsIconReportsClicksAndLeavesWithTheForm) {
    auto form = f::New<frmMain>();
    form->iconFile = IconFile("tray-off-disabled.ico", {128, 128, 128, 255});
    form->Load();
    ASSERT_EQ(Icons().size(), 1u);
    const auto icon = Icons()[0];
    EXPECT_EQ(icon.tip, u"Vocaline 6");
    ASSERT_TRUE(icon.image);
    EXPECT_EQ(icon.image->source, form->iconFile);
    EXPECT_EQ(win::GetClassName(icon.hwnd), tray::kWindowClass);

    vl::desktop::SetCursorPos(1900, 1070);
    ASSERT_TRUE(win::model::ClickNotifyIcon(icon.hwnd, 1, win::model::IconClick::LeftDouble));
    win::DoEvents();
    // The first press and release is a click, selecting the icon; the second press the double
    // click; its release nothing.
    EXPECT_EQ(form->heard,
              (std::vector<std::u16string>{u"left", u"balloon", u"double at 1900,1070"}));

    // The form unloads without hiding the icon: it goes with the control all the same.
    EXPECT_TRUE(form->Unload());
    EXPECT_TRUE(Icons().empty());
    form->Load();  // loaded again: a new control shows the icon again
    EXPECT_EQ(Icons().size(), 1u);
    form->Unload();
    form.reset();
    EXPECT_TRUE(Icons().empty()) << "no icon is left after the form";
}

}  // namespace
}  // namespace tray_test
