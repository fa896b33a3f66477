// The result type and the return-if-failed helpers.
#include "platform/base/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/try.h"

namespace {

// The virtual destructor is needed because a Derived is destroyed through a pointer to Base.
struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {};

// Neither return names a Result: its converting constructors take the Failure as the error and
// build the base pointer from the derived one.
vl::Result<std::unique_ptr<Base>, std::string> Make(bool works) {
    if (!works) return vl::Failure(std::string("no such device"));
    return std::make_unique<Derived>();  // converted to the base pointer on the way
}

TEST(Result, HoldsAMoveOnlyValueOrTheErrorOfTheFailure) {
    auto made = Make(true);
    ASSERT_TRUE(made);
    // value() on an rvalue gives an rvalue reference, so the pointer can be moved out; from an
    // lvalue it would have to be copied, which a unique_ptr forbids.
    std::unique_ptr<Base> taken = std::move(made).value();
    EXPECT_NE(taken, nullptr);

    const auto failed = Make(false);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error(), "no such device");

    const vl::Result<std::string, int> text = std::string("same");
    EXPECT_TRUE(text == "same");
    EXPECT_FALSE(text == "other");
    // A failure equals no value, since the comparison asks has_value() before it looks at the
    // value.
    EXPECT_FALSE((vl::Result<std::string, int>(vl::Failure(5)) == "same"));
}

// Each step is recorded; the chain stops at the first failure and answers it unchanged.
HRESULT Chain(const std::vector<HRESULT>& steps, std::vector<HRESULT>& ran) {
    // The comma expression records the step and then yields it, so the record also shows that the
    // macro evaluates its argument just once.
    for (const HRESULT step : steps)
        VL_RETURN_IF_FAILED((ran.push_back(step), step));
    return S_OK;
}

LSTATUS StatusChain(const std::vector<LSTATUS>& steps, std::size_t& ran) {
    for (const LSTATUS step : steps)
        VL_RETURN_IF_ERROR((++ran, step));
    return ERROR_SUCCESS;
}

TEST(ReturnIfFailed, StopsAtTheFirstFailureAndAnswersIt) {
    std::vector<HRESULT> ran;
    EXPECT_EQ(Chain({S_OK, S_FALSE, E_INVALIDARG, E_FAIL}, ran), E_INVALIDARG);
    EXPECT_EQ(ran, (std::vector<HRESULT>{S_OK, S_FALSE, E_INVALIDARG}));  // S_FALSE goes on

    std::size_t steps = 0;
    // A status has no second kind of success: ERROR_MORE_DATA is expected to end the chain, where
    // S_FALSE above does not.
    EXPECT_EQ(StatusChain({ERROR_SUCCESS, ERROR_MORE_DATA, ERROR_BADDB}, steps), ERROR_MORE_DATA);
    EXPECT_EQ(steps, 2u);
    steps = 0;
    EXPECT_EQ(StatusChain({ERROR_SUCCESS, ERROR_SUCCESS}, steps), ERROR_SUCCESS);
    EXPECT_EQ(steps, 2u);
}

}  // namespace
