/*
 * Shows that form.h compiles and the test program links and runs.
 */
#include <gtest/gtest.h>

#include "platform/forms/form.h"

TEST(FormsSmoke, Builds) {
    SUCCEED();
}
