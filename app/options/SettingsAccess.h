// Reading and writing the settings classes' members as the dialog does: a failed member raises
// the run-time error that the caller's trap handles.
#pragma once

#include <string>
#include <string_view>

#include "app/shell/ComCalls.h"
#include "platform/com/bstr.h"
#include "platform/forms/buttons.h"

namespace vl::app::settings {

template <class I, class T>
T Read(I* object, HRESULT (I::*get)(T*)) {
    T value{};
    Check((object->*get)(&value));
    return value;
}

template <class I>
std::u16string ReadText(I* object, HRESULT (I::*get)(BSTR*)) {
    com::Bstr value;
    Check((object->*get)(value.put()));
    return std::u16string(value.view());
}

template <class I>
bool ReadYesNo(I* object, HRESULT (I::*get)(VARIANT_BOOL*)) {
    return Read(object, get) != VARIANT_FALSE;
}

template <class I>
void WriteText(I* object, HRESULT (I::*let)(BSTR), std::u16string_view text) {
    com::Bstr value(text);
    Check((object->*let)(value.get()));
}

template <class I>
void WriteYesNo(I* object, HRESULT (I::*let)(VARIANT_BOOL), bool on) {
    Check((object->*let)(on ? VARIANT_TRUE : VARIANT_FALSE));
}

inline bool Ticked(const forms::CheckBox& box) {
    return box.Value() == forms::CheckBox::kChecked;
}

inline void Tick(forms::CheckBox& box, bool on) {
    box.Value(on ? forms::CheckBox::kChecked : forms::CheckBox::kUnchecked);
}

}  // namespace vl::app::settings
