// The main form's settings-bus callback and the HTML highlight control's events: what peers and
// the page reader report reaches the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/BusCallback.h"
#include "app/shell/ComCalls.h"
#include "app/shell/tests/program_fixture.h"
#include "interfaces/HtmlctrlIE.h"
#include "platform/vb/error.h"

namespace vl::app::testing {
namespace {

using BusCallbackTest = ProgramTest;

// A true then a false notice is sent because either one alone could match a flag that was never
// written.
TEST_F(BusCallbackTest, APeersSpeakingStateIsKept) {
    auto callback = com::Make<BusCallback>(program);
    EXPECT_EQ(callback->OnSpeakingStateChanged(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(program.state.modMain.gblnPeerSpeaking);
    EXPECT_EQ(callback->OnSpeakingStateChanged(VARIANT_FALSE), S_OK);
    EXPECT_FALSE(program.state.modMain.gblnPeerSpeaking);
}

// Three notices are traced: a true one touches neither flag nor toolbar, a false one clears the
// flag and resets the button, and a false one whose button call fails leaves the flag set.
TEST_F(BusCallbackTest, APeersEndOfSpeakingReturnsThePlayButtonAndItsFailureIsTheAnswer) {
    auto& f = program.state.frmMainAct;
    auto callback = com::Make<BusCallback>(program);
    f.VLToolbar = CreateObject(u"Toolbar.clsToolbar");
    f.blnSpeakingSelection = true;
    EXPECT_EQ(callback->OnSpeakingChanged(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(f.blnSpeakingSelection) << "still speaking: nothing changes";
    EXPECT_TRUE(Calls("Toolbar.clsToolbar").empty());
    EXPECT_EQ(callback->OnSpeakingChanged(VARIANT_FALSE), S_OK);
    EXPECT_FALSE(f.blnSpeakingSelection);
    EXPECT_EQ(Calls("Toolbar.clsToolbar"), std::vector<std::string>{"SetPlayButtonGraphic(False)"});

    f.VLToolbar = CreateObject(u"ReaderWin.clsShowForm");  // no Play button to set
    f.blnSpeakingSelection = true;
    // The error raised inside the callback comes back as an HRESULT, so the peer gets a failure
    // code instead of an exception.
    EXPECT_EQ(callback->OnSpeakingChanged(VARIANT_FALSE),
              vb::HResultOf(vb::kObjectDoesNotSupportMember));
    EXPECT_TRUE(f.blnSpeakingSelection);
}

TEST_F(BusCallbackTest, AHaltOfThePageBeingReadStopsAllReading) {
    auto form = DialogForm();
    IDispatch* html = program.state.frmMainAct.HtmlctrlIE.get();
    ASSERT_TRUE(html);
    // Counts the stops recorded so far. The checks compare against an earlier count, so stops
    // recorded while the form was being set up don't matter.
    const auto stops = [&] {
        const auto& calls = program.recordedSteps.calls();
        return std::count(calls.begin(), calls.end(), u"frmMainAct.access_StopAll");
    };
    const auto before = stops();
    // Neither of these two events may stop reading; only haltSpeech below raises the count, and by
    // exactly one.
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
