/*
 * Checks how result codes turn into what a COM caller sees: the HRESULT returned and the error
 * object left beside it. Both tests fetch that object with TakeErrorInfo, which also removes it,
 * so what one step raised is not mistaken for the next step's.
 */
#include <gtest/gtest.h>

#include "interfaces/QLSPEECHSERVERPLUGINLib.h"
#include "platform/com/error_info.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechServerErrors.h"

namespace {

using namespace vl;
using namespace vl::speech;

TEST(SpeechServerErrors, ReportErrorRaisesTheCodesTextAsAnErrorObject) {
    EXPECT_EQ(reportError(kServerBusy), kServerBusy);
    com::ErrorDetails details;
    ASSERT_TRUE(com::TakeErrorInfo(details));
    EXPECT_EQ(details.guid, CLSID_qlSpeechServerManager);
    EXPECT_EQ(details.description, u"The speech server is busy. Try again later.\r\n");
    EXPECT_EQ(details.source, u"No Source");
    EXPECT_EQ(details.helpFile, u"No Help");
    EXPECT_EQ(details.helpContext, 0u);

    // A success code with a text, and a code the table does not know.
    EXPECT_EQ(reportError(kReadOnlyTarget), kReadOnlyTarget);
    ASSERT_TRUE(com::TakeErrorInfo(details));
    EXPECT_EQ(details.description, u"The file to overwrite is read only.\r\n");
    // An unlisted code still raises an object, only with an empty description, so the take below
    // succeeds.
    EXPECT_EQ(reportError(E_FAIL), E_FAIL);
    ASSERT_TRUE(com::TakeErrorInfo(details));
    EXPECT_EQ(details.description, u"");
}

TEST(SpeechServerErrors, SpeakResultNeverTurnsAFailureIntoSuccess) {
    struct Case {
        const char* why;
        HRESULT worker;
        HRESULT speak;
        // Whether an error object must be there after the call. SpeakResult passes E_FAIL on
        // without one, although reportError raises an empty one for the same code.
        bool errorObject;
    };
    const std::vector<Case> cases = {
        {"the plug-in's failures pass with their text", kCannotConnect, kCannotConnect, true},
        {"timed out", kRequestTimedOut, kRequestTimedOut, true},
        {"invalid reply", kInvalidResponse, kInvalidResponse, true},
        {"server error", kServerVoiceError, kServerVoiceError, true},
        {"the read-only target is a success with a text", kReadOnlyTarget, kReadOnlyTarget, true},
        {"other failures pass unchanged", E_FAIL, E_FAIL, false},
        {"out of memory", E_OUTOFMEMORY, E_OUTOFMEMORY, false},
        {"success", S_OK, S_OK, false},
        {"playback set up (1)", S_FALSE, S_OK, false},
    };
    // Taking the object in each round matters: one left over from the kReadOnlyTarget row would
    // fail the E_FAIL row after it, which expects none.
    for (const auto& c : cases) {
        EXPECT_EQ(SpeakResult(c.worker), c.speak) << c.why;
        com::ErrorDetails details;
        EXPECT_EQ(com::TakeErrorInfo(details), c.errorObject) << c.why;
    }
}

}  // namespace
