// A user control's saved properties: what its WriteProperties stores and its ReadProperties reads
// back when the form loads (the values the form was designed with). A value equal to its default
// is not stored, so a control that changes a default later changes it everywhere it was left at
// the default, as the language's property bags do.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/variant.h"

namespace vl::forms {

class PropertyBag {
public:
    // The stored value, or `defaultValue` when the name (letter case ignored) has none.
    com::Variant ReadProperty(std::u16string_view name,
                              const com::Variant& defaultValue = {}) const;
    // Stores the value, or forgets the name when the value equals the default.
    void WriteProperty(std::u16string_view name, const com::Variant& value,
                       const com::Variant& defaultValue = {});
    bool Contains(std::u16string_view name) const;
    std::vector<std::u16string> Names() const;
    bool empty() const { return values_.empty(); }

private:
    std::vector<std::pair<std::u16string, com::Variant>> values_;
};

// Whether two values are the same value (as text, after coercion; empty equals only empty).
bool SameValue(const com::Variant& a, const com::Variant& b);

}  // namespace vl::forms
