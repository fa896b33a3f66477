/*
 * Holds the three texts as strings the object owns; setters go through SetField, getters through
 * CopyTo, and each text is independent of the others and empty until set.
 */
#include "speech/qlSpeechControl/qlWord.h"

#include "speech/common/RecordFields.h"

namespace vl::speech {

HRESULT qlWord::get_Word(BSTR* word) {
    return word_.CopyTo(word);
}
HRESULT qlWord::put_Word(BSTR word) {
    return SetField(word_, word);
}
HRESULT qlWord::get_Preword(BSTR* preword) {
    return preword_.CopyTo(preword);
}
HRESULT qlWord::put_Preword(BSTR preword) {
    return SetField(preword_, preword);
}
HRESULT qlWord::get_Postword(BSTR* postword) {
    return postword_.CopyTo(postword);
}
HRESULT qlWord::put_Postword(BSTR postword) {
    return SetField(postword_, postword);
}

}  // namespace vl::speech
