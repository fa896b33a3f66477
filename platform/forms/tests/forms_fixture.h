// Every forms test starts with no form loaded, no key held and the pointer in the screen's corner
// (so the first move onto a control is news to it), and ends the forms it left loaded (End,
// recorded instead of ending the process).
#pragma once

#include <gtest/gtest.h>

#include "platform/desktop/keyboard.h"
#include "platform/desktop/pointer.h"
#include "platform/forms/form.h"

namespace forms_test {

namespace f = vl::forms;

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        vl::forms::SetEndAction([this] { ++ends; });
        vl::desktop::model::ResetKeyboard();
        vl::desktop::model::MovePointer({0, 0});
    }
    void TearDown() override {
        vl::forms::End();
        vl::forms::SetEndAction(nullptr);
    }
    int ends = 0;
};

}  // namespace forms_test
