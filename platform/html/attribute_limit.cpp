#include "platform/html/attribute_limit.h"

namespace vl::html::detail {
namespace {

void ComparedFormInto(std::string_view name, std::string& out) {
    out.clear();
    for (const char c : name) {
        if (c == '\0')
            out += "\xEF\xBF\xBD";
        else
            out.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
}

}  // namespace

void AttributeLimit::NewTag(TagId tag, bool endTag) {
    listedCount_ = 0;
    if (!listing_) tagNames_.clear();  // only a tag past kListed filled it
    listing_ = true;
    merged_ = nullptr;
    if (!endTag && tag == tag::html) merged_ = &htmlNames_;
    if (!endTag && tag == tag::body) merged_ = &bodyNames_;
}

bool AttributeLimit::Keep(std::string_view name) {
    ComparedFormInto(name, name_);
    if (merged_) return KeepOnce(*merged_);
    if (listing_) {
        for (std::size_t k = 0; k < listedCount_; ++k)
            if (listed_[k] == name_) return false;
        if (listedCount_ < kListed) {
            if (listed_.size() == listedCount_) listed_.emplace_back();
            listed_[listedCount_++] = name_;
            return true;
        }
        // Past the list: from here on the tag's names are looked up in a set, which the names
        // listed so far begin.
        tagNames_.insert(listed_.begin(), listed_.begin() + std::ptrdiff_t(listedCount_));
        listing_ = false;
    }
    return KeepOnce(tagNames_);
}

// A name the element holds already is dropped by the parser anyway; a new one is kept while the
// element holds fewer than the bound.
bool AttributeLimit::KeepOnce(Names& names) {
    if (names.contains(name_) || names.size() >= kMaxAttributes) return false;
    names.insert(name_);
    return true;
}

}  // namespace vl::html::detail
