/*
 * Holds one word and its pronunciation as two separate text fields; each put changes just its own
 * field, so a new pair is complete after both puts.
 */
#include "speech/qlSpeechControl/qlPronunciation.h"

#include "speech/common/RecordFields.h"

namespace vl::speech {

HRESULT qlPronunciation::get_Word(BSTR* word) {
    return word_.CopyTo(word);
}
HRESULT qlPronunciation::get_Pronunciation(BSTR* pronunciation) {
    return pronunciation_.CopyTo(pronunciation);
}
HRESULT qlPronunciation::put_Word(BSTR word) {
    return SetField(word_, word);
}
HRESULT qlPronunciation::put_Pronunciation(BSTR pronunciation) {
    return SetField(pronunciation_, pronunciation);
}

}  // namespace vl::speech
