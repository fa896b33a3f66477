// Error objects: each thread has one current error object, which a failing member sets and the
// caller takes (reading it clears it). ISupportErrorInfo tells which interfaces report that way.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/unknown.h"

struct IErrorInfo : IUnknown {
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;
};
VL_DEFINE_IID(IErrorInfo, "1CF2B120-547D-101B-8E65-08002B2BD119");

struct ICreateErrorInfo : IUnknown {
    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPOLESTR source) = 0;
    virtual HRESULT SetDescription(LPOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;
};
VL_DEFINE_IID(ICreateErrorInfo, "22F03340-547D-101B-8E65-08002B2BD119");

struct ISupportErrorInfo : IUnknown {
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;
};
VL_DEFINE_IID(ISupportErrorInfo, "DF0B3D60-548F-101B-8E65-08002B2BD119");

// A new, empty error object (it answers both IErrorInfo and ICreateErrorInfo).
HRESULT CreateErrorInfo(ICreateErrorInfo** out);
// Makes `info` the calling thread's current error object (null clears it); `reserved` must be 0.
HRESULT SetErrorInfo(DWORD reserved, IErrorInfo* info);
// Takes the thread's current error object and clears it; S_FALSE (and null) when there is none.
HRESULT GetErrorInfo(DWORD reserved, IErrorInfo** out);

namespace vl::com {

// What an error object says.
struct ErrorDetails {
    GUID guid{};
    std::u16string source;
    std::u16string description;
    std::u16string helpFile;
    DWORD helpContext = 0;
};

// Raises an error object on the calling thread and answers `code` (or the HRESULT of the step
// that failed), so a member can `return ReportError(E_FAIL, {...});`.
HRESULT ReportError(HRESULT code, const ErrorDetails& details);
// Takes the thread's current error object and reads it (nothing when there is none).
bool TakeErrorInfo(ErrorDetails& out);

// ISupportErrorInfo for a class's list: S_OK for the interfaces named here, S_FALSE for others.
template <typename... Interfaces>
class SupportErrorInfoFor : public ISupportErrorInfo {
public:
    using Interface = ISupportErrorInfo;
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
        return ((iid == IidOf<Interfaces>()) || ...) ? S_OK : S_FALSE;
    }
};

}  // namespace vl::com
