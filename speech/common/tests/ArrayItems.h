// Test helper: the objects of a VT_ARRAY|VT_DISPATCH list, each asked for one interface.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/safearray.h"

namespace vl::speech::testing {

// Keeps array order. An element without the interface fails the test but still adds an empty
// pointer, so callers must check for null.
template <typename I>
std::vector<com::ComPtr<I>> ItemsOf(const VARIANT& list) {
    std::vector<com::ComPtr<I>> items;
    EXPECT_EQ(list.vt, VT_ARRAY | VT_DISPATCH);
    // EXPECT_EQ does not leave the function, so a wrong type needs this return before parray is
    // used.
    if (list.vt != (VT_ARRAY | VT_DISPATCH)) return items;
    const auto array = com::SafeArray::CopyOf(list.parray);
    for (LONG i = 0; i < LONG(array.Count()); ++i) {
        com::Variant element;
        EXPECT_EQ(array.Get(i, element), S_OK);
        com::ComPtr<I> item;
        EXPECT_EQ(element.pdispVal->QueryInterface(com::IidOf<I>(), item.put_void()), S_OK);
        items.push_back(item);
    }
    return items;
}

}  // namespace vl::speech::testing
