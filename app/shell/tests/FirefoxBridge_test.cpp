// The Firefox page reader as the load makes it: only where Firefox is installed, kept as
// htmlctrlFF and reached by member name.
#include <gtest/gtest.h>

#include "app/shell/FirefoxBridge.h"
#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/com/invoke.h"

namespace vl::app {
namespace {

class FirefoxBridgeTest : public testing::ProgramTest {
protected:
    // Reads a property as a late-bound caller does, from name to DISPID to value. The checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value. The reader must
    // exist before the call.
    com::Variant Get(std::u16string_view member) {
        IDispatch* reader = program.state.frmMainAct.htmlctrlFF.get();
        DISPID id = 0;
        EXPECT_EQ(com::GetDispId(reader, member, id), S_OK);
        com::Variant value;
        EXPECT_EQ(com::GetProperty(reader, id, value), S_OK);
        return value;
    }
};

// Calls the creation twice on one program: first with blnFirefoxInstalled unset, which must leave
// htmlctrlFF empty, then with it set.
TEST_F(FirefoxBridgeTest, MadeOnlyWhereFirefoxIsInstalled) {
    auto form = DialogForm();
    program.SetMainForm(form);
    modMain::CreateFirefoxBridge(program);
    EXPECT_FALSE(program.state.frmMainAct.htmlctrlFF);

    // Colours and data folder are set before the second call, because the reader takes them over
    // when it is made. The two colours differ, so a mix-up would show; the hover colour follows
    // the background.
    form->cpFore->Value(0x0000FF);
    form->cpBack->Value(0x00FFFF);
    program.state.modMain.gstrDataFolder = u"C:\\data";
    program.state.frmMainAct.blnFirefoxInstalled = true;
    modMain::CreateFirefoxBridge(program);
    // An ASSERT, since each Get below works through this pointer.
    ASSERT_TRUE(program.state.frmMainAct.htmlctrlFF);
    EXPECT_EQ(Get(u"FgColor").ToString(), modMain::ColourToHex(0x0000FF));
    EXPECT_EQ(Get(u"BgColor").ToString(), modMain::ColourToHex(0x00FFFF));
    EXPECT_EQ(Get(u"hoverColor").ToString(), modMain::ColourToHex(0x00FFFF));
    EXPECT_EQ(Get(u"inifile").ToString(), u"C:\\data\\html.ini");
    EXPECT_EQ(Get(u"WaitCount").ToLong(), 1);
    EXPECT_TRUE(Get(u"pullWindowsToFront").ToBool());
    EXPECT_FALSE(Get(u"CanHighlight").ToBool());
    const com::Variant socketMan = Get(u"SocketMan");
    EXPECT_TRUE(socketMan.vt == VT_DISPATCH && socketMan.pdispVal);

    // The reader is shut down by member name, like the other accesses, while the form still
    // exists.
    DISPID shutDown = 0;
    IDispatch* reader = program.state.frmMainAct.htmlctrlFF.get();
    ASSERT_EQ(com::GetDispId(reader, u"ShutDown", shutDown), S_OK);
    EXPECT_EQ(com::CallMethod(reader, shutDown), S_OK);
    form->Unload();
}

}  // namespace
}  // namespace vl::app
