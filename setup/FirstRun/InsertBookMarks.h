// A page's text as speech markup with a numbered bookmark at every separator, so that each
// bookmark the voice reports tells which word comes next.
#pragma once

#include <string>
#include <string_view>

namespace vl::firstrun {

// The end mark, reported once the whole text has been spoken.
inline constexpr std::u16string_view kEndMark = u"999999999";

// The text with "<", ">" and "&" escaped (so that they are read, not taken as markup), every
// separator replaced by "<bookmark mark ='N'/>" (N = 1, 2, 3, ...), and the end mark after it.
// An empty separator marks nothing but the end.
std::u16string InsertBookmarkTags(std::u16string_view text, std::u16string_view separator);

}  // namespace vl::firstrun
