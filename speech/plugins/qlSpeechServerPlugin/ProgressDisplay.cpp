/*
 * Makes the progress display for a save: a replacement factory is asked first if one is set,
 * otherwise the COM class is created. The factory is process-wide state behind gFactoryMutex,
 * while each recording display guards its own list of calls, so the list can be read while another
 * thread adds to it.
 */
#include "speech/plugins/qlSpeechServerPlugin/ProgressDisplay.h"

#include <mutex>

#include "platform/base/text.h"
#include "platform/com/creation.h"

namespace vl::speech {
namespace {

std::mutex gFactoryMutex;
ProgressDisplayFactory& Factory() {
    static auto* factory = new ProgressDisplayFactory;
    return *factory;
}

}  // namespace

HRESULT CreateProgressDisplay(com::ComPtr<IqlProgressDialog>& out) {
    // The factory is copied under the lock and called after its release, so one that itself calls
    // SetProgressDisplayFactory does not deadlock on the mutex.
    ProgressDisplayFactory factory;
    {
        std::lock_guard lock(gFactoryMutex);
        factory = Factory();
    }
    if (factory) return factory(out);
    return com::CoCreate(CLSID_qlProgressDialog, out);
}

void SetProgressDisplayFactory(ProgressDisplayFactory factory) {
    std::lock_guard lock(gFactoryMutex);
    Factory() = std::move(factory);
}

HRESULT RecordingProgressDialog::Show(LONG lHandle) {
    std::lock_guard lock(mutex_);
    calls_.push_back(u"Show " + text::U16(std::to_string(lHandle)));
    return S_OK;
}

HRESULT RecordingProgressDialog::SetProgress(LONG pVal) {
    std::lock_guard lock(mutex_);
    calls_.push_back(u"SetProgress " + text::U16(std::to_string(pVal)));
    return S_OK;
}

HRESULT RecordingProgressDialog::Close() {
    std::lock_guard lock(mutex_);
    calls_.push_back(u"Close");
    return S_OK;
}

HRESULT RecordingProgressDialog::SetText(BSTR bstrText) {
    std::lock_guard lock(mutex_);
    calls_.push_back(u"SetText " + std::u16string(com::View(bstrText)));
    return S_OK;
}

std::vector<std::u16string> RecordingProgressDialog::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace vl::speech
