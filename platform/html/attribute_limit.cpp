#include "platform/html/attribute_limit.h"

namespace vl::html::detail {
namespace {

void LowerInto(std::string_view name, std::string& out) {
    out.assign(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

}  // namespace

void AttributeLimit::NewTag(TagId tag, bool endTag) {
    seen_.clear();
    if (!counting_) tagNames_.clear();  // only a tag past the bound filled it
    counting_ = true;
    merged_ = nullptr;
    if (!endTag && tag == tag::html) merged_ = &htmlNames_;
    if (!endTag && tag == tag::body) merged_ = &bodyNames_;
}

bool AttributeLimit::Keep(std::string_view name) {
    if (merged_) {
        LowerInto(name, lower_);
        return KeepOnce(*merged_);
    }
    if (counting_) {
        if (seen_.size() < kMaxAttributes) {
            seen_.push_back(name);
            return true;
        }
        // Past the bound: from here on the tag's names are looked up in a set, which the names
        // read so far begin.
        for (const std::string_view seen : seen_) {
            LowerInto(seen, lower_);
            tagNames_.insert(lower_);
        }
        counting_ = false;
    }
    LowerInto(name, lower_);
    return KeepOnce(tagNames_);
}

// A name the element holds already is dropped by the parser anyway; a new one is kept while the
// element holds fewer than the bound.
bool AttributeLimit::KeepOnce(Names& names) {
    if (names.contains(lower_) || names.size() >= kMaxAttributes) return false;
    names.insert(lower_);
    return true;
}

}  // namespace vl::html::detail
