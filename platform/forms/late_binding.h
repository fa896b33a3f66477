// Helpers for the members that controls answer by name (Control::Get/Let): names compare
// without regard to letter case, and a value that does not convert raises error 13.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/variant.h"

namespace vl::forms {

bool IsMember(std::u16string_view name, std::u16string_view member);
LONG LongOf(const com::Variant& value);
double DoubleOf(const com::Variant& value);
bool BoolOf(const com::Variant& value);
std::u16string TextOf(const com::Variant& value);

}  // namespace vl::forms
