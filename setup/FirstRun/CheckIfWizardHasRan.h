// The wizard's marker: the empty file "LicenceAccept.dat" in the data folder, which Finish
// creates, tells that the user has been through the wizard on this machine.
#pragma once

#include <string>

namespace vl::firstrun {

// The marker's path: application data + "Quillon Systems\Vocaline\6.0\LicenceAccept.dat".
std::u16string WizardMarkerPath();
// True exactly when the marker exists; false on any error.
bool WizardHasRan();
// What Finish records: the data folder, one level at a time when its settings file is not there
// yet (an existing folder is no error), then the empty marker. False when the marker could not
// be written.
bool CreateWizardMarker();

}  // namespace vl::firstrun
