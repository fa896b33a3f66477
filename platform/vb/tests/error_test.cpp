/*
 * Checks the error record from raising to trapping: what a RuntimeError carries, how numbers map
 * to HRESULTs, and how the three trapping helpers treat an error. The trapping tests run small
 * lambdas that raise, then look at the result and at Err. Err is shared by the tests that run on
 * one thread, so a test must not rely on it being empty at the start.
 */
#include "platform/vb/error.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/vb/trap.h"

namespace {

using namespace vl::vb;

TEST(Error, RaisedErrorsCarryNumberTextAndSource) {
    try {
        Raise(13, u"clsMiscSet");
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 13);
        EXPECT_EQ(e.description(), u"Type mismatch");
        EXPECT_EQ(e.source(), u"clsMiscSet");
        EXPECT_STREQ(e.what(), "run-time error 13: Type mismatch");
    }
    // A description given by the caller wins over the standard text, even for a number without a
    // text of its own.
    EXPECT_EQ(RuntimeError(5000, u"", u"own text").description(), u"own text");
    EXPECT_EQ(DescriptionOf(31999), u"Application-defined or object-defined error");
    EXPECT_EQ(HResultOf(13), HRESULT(0x800A000Du));
    EXPECT_EQ(HResultOf(-2147217887), HRESULT(0x80040E21u));
    EXPECT_EQ(HResultOf(0), S_OK);
}

TEST(Error, ResumeNextSkipsEveryErrorAndKeepsTheLastInErr) {
    Err().Clear();
    std::string ran;
    ResumeNext next;
    EXPECT_TRUE(next([&] { ran += "a"; }));
    EXPECT_FALSE(next([&] { Raise(9); }));
    // This foreign exception comes after error 9 and replaces it in Err, which is why 51 is
    // expected below.
    EXPECT_FALSE(next([&]() -> void { throw std::runtime_error("c++"); }));
    EXPECT_TRUE(next([&] { ran += "b"; }));
    EXPECT_EQ(ran, "ab");
    EXPECT_EQ(Err().Number(), 51);  // not a run-time error: internal error
    Err().Clear();
    EXPECT_EQ(Err().Number(), 0);
}

TEST(Error, SkipMissingMemberSkipsOnly424And438) {
    SkipMissingMember skip;
    EXPECT_FALSE(skip([] { Raise(424); }));
    EXPECT_EQ(Err().Number(), 424);
    EXPECT_FALSE(skip([] { Raise(438); }));
    EXPECT_EQ(Err().Number(), 438);
    // Any other number must pass through the helper to the caller, and error 5 stands for that
    // case.
    EXPECT_THROW(skip([] { Raise(5); }), RuntimeError);
}

TEST(Error, OnErrorGoToEndsInTheHandler) {
    std::string ran;
    const int result = OnErrorGoTo(
        [&] {
            ran += "a";
            // The raise leaves the body at once, so "never" is not added and the result is the
            // handler's 0 instead of 1.
            Raise(70, u"src");
            ran += "never";
            return 1;
        },
        [&](const ErrorInfo& e) {
            ran += "handler" + std::to_string(e.number);
            return 0;
        });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ran, "ahandler70");
    EXPECT_EQ(Err().Source(), u"src");
    EXPECT_EQ(OnErrorGoTo([] { return 5; }, [](const ErrorInfo&) { return 0; }), 5);
    // An error raised inside the handler is not trapped by the same call; it has to reach the
    // caller.
    EXPECT_THROW(OnErrorGoTo([] { Raise(5); }, [](const ErrorInfo&) { Raise(6); }), RuntimeError);
}

}  // namespace
