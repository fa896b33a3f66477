// Test helper: the text a record's string getter hands out.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/com/bstr.h"

namespace vl::speech::testing {

template <typename I, typename M>
std::u16string ReadText(I* object, M member) {
    com::Bstr text;
    EXPECT_EQ((object->*member)(text.put()), S_OK);
    return text.str();
}

}  // namespace vl::speech::testing
