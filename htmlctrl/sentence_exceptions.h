// The [exceptions] rule: abbreviations after which the page's sentence unit ends a sentence
// that goes on ("Mr. ", "e.g. "). One rule serves the sentence under the pointer and reading on,
// so one list repairs both:
//
//   a text ends with an entry when, both trimmed of blanks, the text's end equals the entry
//   without regard to case and the entry begins the text or follows a blank or an opening
//   bracket or quote; so "Mr." matches "He met Mr." and "(Mr." but not "Hummr.", and an entry
//   written with a leading {space} means the same as one without.
//
// The start check reads enough characters before a sentence for the longest entry, the blank
// after it and the character before it.
//
// Both extensions run on the caller's range and write the caller's trace texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "htmlctrl/document_types.h"
#include "htmlctrl/qlPrefsClass.h"
#include "htmlctrl/qlRangeHelperClass.h"

namespace vl::htmlctrl::sentence_exceptions {

// The length of the last entry, in list order, that the text ends with; 0 when none does. An
// entry that is the whole text matches (a window of the page may begin right before it).
std::size_t matchAtEnd(std::u16string_view text, const std::vector<std::u16string>& entries);

// How many characters before a sentence the start check reads (at least 6).
long windowBefore(const std::vector<std::u16string>& entries);

// Trace texts of one caller (an empty exit text writes no exit line).
struct EndTexts {
    std::u16string_view empty, duplicateFailed, getTextFailed, setEndPointFailed, exit;
};
struct StartTexts {
    std::u16string_view empty, duplicateFailed, collapseFailed, startOfDocument, getTextFailed,
        exit;
};

// Moves the range's end over the sentences that follow an abbreviation at its end. False only
// when a step that the rule cannot do without fails.
bool extendEnd(const qlPrefsClass& prefs, const qlRangeHelperClass& helper, const RangePtr& range,
               const EndTexts& texts);
// Moves the range's start back over the sentences that end with an abbreviation before it.
bool extendStart(const qlPrefsClass& prefs, const qlRangeHelperClass& helper, const RangePtr& range,
                 const StartTexts& texts);

}  // namespace vl::htmlctrl::sentence_exceptions
