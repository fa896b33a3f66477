/*
 * Forwards each call to the process's one ProgressDialogWindow and keeps no state of its own.
 */
#include "speech/qlSpeechControlBase/qlProgressDialog.h"

#include "platform/com/bstr.h"
#include "speech/qlSpeechControlBase/ProgressDialogWindow.h"

namespace vl::speech {

HRESULT qlProgressDialog::Show(LONG) {
    ProgressDialogWindow::Instance().Show();
    return S_OK;
}

HRESULT qlProgressDialog::SetProgress(LONG pVal) {
    // S_OK comes back even when no dialog is active and the number is dropped.
    ProgressDialogWindow::Instance().SetProgress(pVal);
    return S_OK;
}

HRESULT qlProgressDialog::Close() {
    // Blocks until the dialog's thread has ended.
    ProgressDialogWindow::Instance().Close();
    return S_OK;
}

HRESULT qlProgressDialog::SetText(BSTR bstrText) {
    ProgressDialogWindow::Instance().SetText(com::View(bstrText));
    return S_OK;
}

}  // namespace vl::speech
