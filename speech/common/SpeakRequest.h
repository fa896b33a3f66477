// What every engine plug-in checks and reads first in its Speak: the request's settings record
// and its words, so that each engine answers a bad request the same way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "interfaces/QLSPEECHCONTROLBASELib.h"
#include "platform/base/result.h"

namespace vl::speech {

struct SpeakRequest {
    // The words' texts in array order; an element that is not a text reads as "".
    std::vector<std::u16string> words;
    bool withBookmarks = false;  // the record's BookmarksEnabled
};

// In this order: a null settings record gives E_INVALIDARG; a request to save to MP3 (which
// these engines cannot do) calls `stop` and gives E_FAIL; words other than a VT_ARRAY|VT_BSTR
// give E_FAIL; a getter of the record that fails gives its HRESULT.
Result<SpeakRequest, HRESULT> ReadSpeakRequest(const VARIANT& words, IqlSpeechSettings* settings,
                                               const std::function<void()>& stop);

}  // namespace vl::speech
