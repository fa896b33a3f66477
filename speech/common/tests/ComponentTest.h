// Test fixture: both speech libraries registered into the test's own machine, on a thread with
// COM initialised.
#pragma once

#include <gtest/gtest.h>

#include "platform/com/apartment.h"
#include "platform/com/creation.h"

namespace vl::speech::testing {

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(com::RegisterServer(QL_SPEECH_CONTROL_BASE_MODULE), S_OK);
        ASSERT_EQ(com::RegisterServer(QL_SPEECH_CONTROL_MODULE), S_OK);
    }
    com::ScopedApartment apartment;
};

}  // namespace vl::speech::testing
