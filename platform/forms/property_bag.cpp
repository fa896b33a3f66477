/*
 * Keeps named values in a list, in the order they were first stored, and searches it without
 * regard to letter case. Reading falls back on the default the caller passes, so writer and reader
 * must agree on that default.
 */
#include "platform/forms/property_bag.h"

#include <algorithm>

#include "platform/base/text.h"

namespace vl::forms {

bool SameValue(const com::Variant& a, const com::Variant& b) {
    const bool aEmpty = a.type() == VT_EMPTY, bEmpty = b.type() == VT_EMPTY;
    // Settled before the text comparison, so an empty value and a zero-length string count as
    // different.
    if (aEmpty || bEmpty) return aEmpty && bEmpty;
    return a.ToString() == b.ToString();
}

com::Variant PropertyBag::ReadProperty(std::u16string_view name,
                                       const com::Variant& defaultValue) const {
    for (const auto& [key, value] : values_)
        if (text::EqualsNoCase(key, name)) return value;
    return defaultValue;
}

void PropertyBag::WriteProperty(std::u16string_view name, const com::Variant& value,
                                const com::Variant& defaultValue) {
    auto it = std::find_if(values_.begin(), values_.end(), [&](const auto& entry) {
        return text::EqualsNoCase(entry.first, name);
    });
    if (SameValue(value, defaultValue)) {
        // An older value must go, or ReadProperty would keep returning it instead of the default.
        if (it != values_.end()) values_.erase(it);
        return;
    }
    // An existing entry keeps its place and the spelling it was first stored with.
    if (it != values_.end())
        it->second = value;
    else
        values_.emplace_back(std::u16string(name), value);
}

bool PropertyBag::Contains(std::u16string_view name) const {
    return std::any_of(values_.begin(), values_.end(),
                       [&](const auto& entry) { return text::EqualsNoCase(entry.first, name); });
}

std::vector<std::u16string> PropertyBag::Names() const {
    std::vector<std::u16string> names;
    for (const auto& entry : values_)
        names.push_back(entry.first);
    return names;
}

}  // namespace vl::forms
