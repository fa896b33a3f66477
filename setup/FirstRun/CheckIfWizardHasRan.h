// The wizard's marker: the empty file "LicenceAccept.dat" in the data folder, which Finish
// creates, tells that the user has been through the wizard on this machine.
#pragma once

#include <string>

namespace vl::firstrun {

// The marker's path: application data + "Quillon Systems\Vocaline\6.0\LicenceAccept.dat".
std::u16string WizardMarkerPath();
// True exactly when the marker exists; false on any error.
bool WizardHasRan();

}  // namespace vl::firstrun
