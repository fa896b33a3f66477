// The main form's settings-bus callback: a peer's speaking state reaches the program.
#include <gtest/gtest.h>

#include "app/shell/BusCallback.h"
#include "app/shell/tests/program_fixture.h"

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

}  // namespace
}  // namespace vl::app::testing
