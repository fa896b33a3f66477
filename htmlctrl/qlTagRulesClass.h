// qlTagRulesClass: questions about the markup of a text range against html.ini lists. All tests
// compare in lower case (the markup and each entry); a missing or empty section answers false.
//
//   htmlHasTags (html, section)      some entry follows a "<" in the markup (so an entry that
//                                    starts a longer tag name matches that tag too)
//   htmlContains (html, section)     some entry occurs in the markup
//   htmlStartsWith (html, section)   the markup begins with some entry
//
// The range forms read the range's markup first and answer false when it cannot be read.
#pragma once

#include <string>
#include <string_view>

#include "htmlctrl/document_types.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/qlPrefsClass.h"
#include "htmlctrl/qlRangeHelperClass.h"

namespace vl::htmlctrl {

class qlTagRulesClass {
public:
    // Keeps the store and hands it to the embedded document operations.
    bool setPrefs(const qlPrefsClass* prefs);

    // [contread] "forms" is on and the range holds an [inputs] tag.
    bool rangeHasFormInputs(const RangePtr& range) const;
    bool rangeHasChunkTags(const RangePtr& range) const;  // a [chunk] tag
    bool rangeHasTags(const RangePtr& range, std::u16string_view section) const;
    bool htmlHasTags(std::u16string_view html, std::u16string_view section) const;
    bool rangeContains(const RangePtr& range, std::u16string_view section) const;
    bool htmlContains(std::u16string_view html, std::u16string_view section) const;
    bool rangeStartsWith(const RangePtr& range, std::u16string_view section) const;
    bool htmlStartsWith(std::u16string_view html, std::u16string_view section) const;

private:
    const qlPrefsClass& prefs() const { return qlPrefsClass::orNone(m_prefs); }

    const qlPrefsClass* m_prefs = nullptr;
    qlHtmlOpsClass m_htmlOps;
    qlRangeHelperClass m_helper;
};

}  // namespace vl::htmlctrl
