// clsDict: the definition window as the main program's selection menu uses it. Shows the shared
// window (frmDictDefs.h), raises FormShown with its handle, and OKClicked for each of its close
// events while the object lives.
#pragma once

#include <string_view>

#include "interfaces/VLDictionary.h"

namespace vl::vldictionary {

inline constexpr std::u16string_view kClsDictProgId = u"VLDictionary.clsDict";

HRESULT CreateClsDict(REFIID iid, void** object);

}  // namespace vl::vldictionary
