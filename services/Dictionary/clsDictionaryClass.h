// clsDictionaryClass: the toolbar's dictionary look-up. DoLookup shows the process's dictionary
// window (frmDictionaryForm.h) on the dictionary service's page for the word, titled from the
// program folder's localisation file.
#pragma once

#include <string>
#include <string_view>

#include "interfaces/Dictionary.h"

namespace vl::dictionary {

inline constexpr std::u16string_view kDictionaryProgId = u"Dictionary.clsDictionaryClass";

// The service's address for the word: URL "?word=" word "&CustomerId=" site "&locale=" locale,
// the word and the locale encoded as query values.
std::u16string LookupAddress(const std::u16string& URL, const std::u16string& DictWord, long SiteID,
                             const std::u16string& locale);
void DoLookup(const std::u16string& URL, const std::u16string& DictWord, long SiteID,
              const std::u16string& locale);

HRESULT CreateClsDictionaryClass(REFIID iid, void** object);

}  // namespace vl::dictionary
