// The progress display of an MP3 save, through the narrow interface IqlProgressDialog (Show,
// SetProgress, Close, SetText). The plug-in asks for one per save: the speech control base's
// qlProgressDialog, created by CLSID. Tests put a recording display in its place.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/QLSPEECHCONTROLBASELib.h"
#include "platform/com/com_ptr.h"
#include "platform/com/object.h"

namespace vl::speech {

using ProgressDisplayFactory = std::function<HRESULT(com::ComPtr<IqlProgressDialog>&)>;

// The display of one save, made on the calling thread.
HRESULT CreateProgressDisplay(com::ComPtr<IqlProgressDialog>& out);
// Replaces how displays are made (nullptr: as above again). For tests.
void SetProgressDisplayFactory(ProgressDisplayFactory factory);

// Writes down every call, in order ("Show 0", "SetText ...", "SetProgress 33", "Close"): the
// display of tests.
class RecordingProgressDialog : public com::Object<com::Dual<IqlProgressDialog>,
                                                   com::SupportErrorInfoFor<IqlProgressDialog>> {
public:
    HRESULT Show(LONG lHandle) override;
    HRESULT SetProgress(LONG pVal) override;
    HRESULT Close() override;
    HRESULT SetText(BSTR bstrText) override;
    std::vector<std::u16string> Calls() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::u16string> calls_;
};

}  // namespace vl::speech
