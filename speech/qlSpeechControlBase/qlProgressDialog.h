// The MP3 progress dialog as the speech-server plug-in reaches it, by CLSID through
// IqlProgressDialog. Every object drives the process's one dialog (ProgressDialogWindow), so a
// second object acts on the window of the first.
#pragma once

#include "interfaces/QLSPEECHCONTROLBASELib.h"
#include "platform/com/object.h"

namespace vl::speech {

class qlProgressDialog : public com::Object<com::Dual<IqlProgressDialog>,
                                            com::SupportErrorInfoFor<IqlProgressDialog>> {
public:
    // Starts the window on its own thread and returns at once. The window is centred on the
    // screen whatever the owner window `lHandle` is; the toolkit's forms take no owner from
    // another program.
    HRESULT Show(LONG lHandle) override;
    HRESULT SetProgress(LONG pVal) override;
    HRESULT Close() override;
    HRESULT SetText(BSTR bstrText) override;
};

}  // namespace vl::speech
