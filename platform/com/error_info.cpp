/*
 * Keeps one current error object per thread and moves error details in and out of it. ReportError
 * fills a new object through ICreateErrorInfo and passes it to SetErrorInfo, which stores it in
 * the thread's slot. TakeErrorInfo empties that slot through GetErrorInfo and copies the fields
 * out, so it finds only what was set on its own thread.
 */
#include "platform/com/error_info.h"

#include <mutex>

#include "platform/base/try.h"
#include "platform/com/object.h"

namespace {

using namespace vl::com;

// The platform's error object. Error objects travel between threads (a caller reads what a
// call on another thread raised), so its fields are guarded.
class ErrorObject final : public Object<IErrorInfo, ICreateErrorInfo> {
public:
    HRESULT GetGUID(GUID* guid) override {
        if (!guid) return E_INVALIDARG;
        std::lock_guard lock(mutex_);
        *guid = details_.guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* out) override { return Read(&ErrorDetails::source, out); }
    HRESULT GetDescription(BSTR* out) override { return Read(&ErrorDetails::description, out); }
    HRESULT GetHelpFile(BSTR* out) override { return Read(&ErrorDetails::helpFile, out); }
    HRESULT GetHelpContext(DWORD* out) override {
        if (!out) return E_INVALIDARG;
        std::lock_guard lock(mutex_);
        *out = details_.helpContext;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID guid) override {
        std::lock_guard lock(mutex_);
        details_.guid = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR text) override { return Write(&ErrorDetails::source, text); }
    HRESULT SetDescription(LPOLESTR text) override {
        return Write(&ErrorDetails::description, text);
    }
    HRESULT SetHelpFile(LPOLESTR text) override { return Write(&ErrorDetails::helpFile, text); }
    HRESULT SetHelpContext(DWORD context) override {
        std::lock_guard lock(mutex_);
        details_.helpContext = context;
        return S_OK;
    }

private:
    // Serves the three string getters, which pass their field as a member pointer. The BSTR is
    // allocated under the lock, so a setter on another thread cannot change the string during the
    // copy.
    HRESULT Read(std::u16string ErrorDetails::*field, BSTR* out) {
        if (!out) return E_INVALIDARG;
        std::lock_guard lock(mutex_);
        *out = AllocBstr(details_.*field);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT Write(std::u16string ErrorDetails::*field, LPOLESTR text) {
        std::lock_guard lock(mutex_);
        // Null stores an empty string, since a std::u16string cannot be built from a null pointer.
        details_.*field = text ? std::u16string(text) : std::u16string();
        return S_OK;
    }

    std::mutex mutex_;
    ErrorDetails details_;
};

thread_local ComPtr<IErrorInfo> tCurrentError;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** out) {
    if (!out) return E_INVALIDARG;
    return CreateInstance<ErrorObject>(IID_ICreateErrorInfo, reinterpret_cast<void**>(out));
}

HRESULT SetErrorInfo(DWORD reserved, IErrorInfo* info) {
    if (reserved != 0) return E_INVALIDARG;
    tCurrentError = info;
    return S_OK;
}

HRESULT GetErrorInfo(DWORD reserved, IErrorInfo** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (reserved != 0) return E_INVALIDARG;
    // Past this test the slot's own reference goes to the caller and the slot is left empty, so a
    // second call in a row answers S_FALSE.
    if (!tCurrentError) return S_FALSE;
    *out = tCurrentError.Detach();
    return S_OK;
}

namespace vl::com {

HRESULT ReportError(HRESULT code, const ErrorDetails& details) {
    ComPtr<ICreateErrorInfo> create;
    VL_RETURN_IF_FAILED(CreateErrorInfo(create.put()));
    create->SetGUID(details.guid);
    create->SetSource(Bstr(details.source).get());
    create->SetDescription(Bstr(details.description).get());
    create->SetHelpFile(Bstr(details.helpFile).get());
    create->SetHelpContext(details.helpContext);
    ComPtr<IErrorInfo> info;
    VL_RETURN_IF_FAILED(create.As(info));
    // Set last, so the slot keeps its earlier object when a step above fails.
    VL_RETURN_IF_FAILED(SetErrorInfo(0, info.get()));
    return code;
}

bool TakeErrorInfo(ErrorDetails& out) {
    ComPtr<IErrorInfo> info;
    // S_FALSE counts as success, so the test is against S_OK. On false, `out` keeps what it held.
    if (GetErrorInfo(0, info.put()) != S_OK || !info) return false;
    out = {};
    info->GetGUID(&out.guid);
    Bstr text;
    // A string that cannot be read stays empty, as `out` was reset above, and the others are still
    // tried.
    if (SUCCEEDED(info->GetSource(text.put()))) out.source = text.str();
    if (SUCCEEDED(info->GetDescription(text.put()))) out.description = text.str();
    if (SUCCEEDED(info->GetHelpFile(text.put()))) out.helpFile = text.str();
    info->GetHelpContext(&out.helpContext);
    return true;
}

}  // namespace vl::com
