// The main form's settings-bus callback and the HTML highlight control's events: what peers and
// the page reader report reaches the program.
#include <gtest/gtest.h>

#include "app/shell/BusCallback.h"
#include "app/shell/ComCalls.h"
#include "app/shell/tests/program_fixture.h"
#include "interfaces/HtmlctrlIE.h"

namespace vl::app::testing {
namespace {

using BusCallbackTest = ProgramTest;

TEST_F(BusCallbackTest, APeersSpeakingStateIsKept) {
    auto callback = com::Make<BusCallback>(program);
    EXPECT_EQ(callback->OnSpeakingStateChanged(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(program.state.modMain.gblnPeerSpeaking);
    EXPECT_EQ(callback->OnSpeakingStateChanged(VARIANT_FALSE), S_OK);
    EXPECT_FALSE(program.state.modMain.gblnPeerSpeaking);
}

TEST_F(BusCallbackTest, AHaltOfThePageBeingReadStopsAllReading) {
    auto form = DialogForm();
    IDispatch* html = program.state.frmMainAct.HtmlctrlIE.get();
    ASSERT_TRUE(html);
    const auto stops = [&] {
        const auto& calls = program.laterParts.calls();
        return std::count(calls.begin(), calls.end(), u"frmMainAct.access_StopAll");
    };
    const auto before = stops();
    for (const LONG event : {HtmlctrlIE::halt, HtmlctrlIE::navStart})
        CallByName(html, u"RaiseEvent", {com::Variant(event)});
    EXPECT_EQ(stops(), before);
    CallByName(html, u"RaiseEvent",
               {com::Variant(static_cast<LONG>(HtmlctrlIE::haltSpeech)), com::Variant(u"nav")});
    EXPECT_EQ(stops(), before + 1);
    form->Unload();
}

}  // namespace
}  // namespace vl::app::testing
