// The doubles of the components that the main program's start-up calls: their class identities,
// ProgIDs and dispatch identifiers, as the real components register them.
#pragma once

#include "app/doubles/RecordingDouble.h"
#include "interfaces/FirstRun.h"
#include "platform/com/types.h"

namespace vl::doubles {

// The first-run wizard (FirstRun.WizardClass, CLSID_WizardClass).
extern const DoubleDefinition kWizardClass;

// The plug-in installer (ExtInstall.clsInjectPlugins).
inline constexpr CLSID CLSID_clsInjectPlugins = MakeGuid("CFF03F5A-5A28-45CE-B16F-BD43DC7BA1AD");
extern const DoubleDefinition kInjectPlugins;

}  // namespace vl::doubles
