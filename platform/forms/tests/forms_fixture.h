// Every forms test starts with no form loaded and ends the forms it left loaded (End, recorded
// instead of ending the process).
#pragma once

#include <gtest/gtest.h>

#include "platform/forms/form.h"

namespace forms_test {

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        vl::forms::SetEndAction([this] { ++ends; });
    }
    void TearDown() override {
        vl::forms::End();
        vl::forms::SetEndAction(nullptr);
    }
    int ends = 0;
};

}  // namespace forms_test
