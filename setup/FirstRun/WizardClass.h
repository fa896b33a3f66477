// WizardClass, the FirstRun component's one public class: the install-time queries that the main
// program asks at every start. It holds no state; every member works from the files and the
// registry as they are when it is called.
#pragma once

#include <string_view>

#include "interfaces/FirstRun.h"

namespace vl::firstrun {

inline constexpr std::u16string_view kWizardClassProgId = u"FirstRun.WizardClass";

HRESULT CreateWizardClass(REFIID iid, void** object);

}  // namespace vl::firstrun
