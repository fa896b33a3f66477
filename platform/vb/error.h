// The forms language's run-time errors: the error numbers and texts the components meet, the
// exception that carries one, and the per-thread Err object.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "platform/base/hresult.h"

namespace vl::vb {

// Numbers of the runtime's own errors.
enum ErrorNumber : std::int32_t {
    kInvalidProcedureCall = 5,
    kOverflow = 6,
    kOutOfMemory = 7,
    kSubscriptOutOfRange = 9,
    kTypeMismatch = 13,
    kInternalError = 51,
    kBadFileNameOrNumber = 52,
    kFileNotFound = 53,
    kFileAlreadyOpen = 55,
    kDeviceIoError = 57,
    kPermissionDenied = 70,
    kPathFileAccessError = 75,
    kPathNotFound = 76,
    kObjectVariableNotSet = 91,
    kInvalidPatternString = 93,
    kControlArrayElementMissing = 340,
    kObjectAlreadyLoaded = 360,
    kCannotUnloadDesignTimeControl = 362,
    kInvalidPropertyValue = 380,
    kInvalidPropertyArrayIndex = 381,
    kFormAlreadyDisplayed = 400,
    kCannotShowNonModalForm = 401,
    kObjectRequired = 424,
    kObjectDoesNotSupportMember = 438,
    kAutomationError = 440,
};

struct ErrorInfo {
    std::int32_t number = 0;
    std::u16string description;
    std::u16string source;
};

// The runtime's text for one of its error numbers; numbers it does not know get
// "Application-defined or object-defined error".
std::u16string DescriptionOf(std::int32_t number);

// The HRESULT an error becomes at a COM boundary: a runtime error number n is 0x800A0000 | n;
// a negative number already is an HRESULT and stays as it is.
HRESULT HResultOf(std::int32_t number);

// A raised run-time error. An empty description takes the runtime's text for the number.
class RuntimeError : public std::exception {
public:
    explicit RuntimeError(std::int32_t number, std::u16string_view source = {},
                          std::u16string_view description = {});
    explicit RuntimeError(ErrorInfo info);

    const ErrorInfo& info() const { return info_; }
    std::int32_t number() const { return info_.number; }
    const std::u16string& description() const { return info_.description; }
    const std::u16string& source() const { return info_.source; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    ErrorInfo info_;
    std::string what_;
};

// Err.Raise.
[[noreturn]] void Raise(std::int32_t number, std::u16string_view source = {},
                        std::u16string_view description = {});

// Inside a catch block: the error that the exception in flight stands for. Out of memory is
// error 7; any exception that is not a run-time error is an internal error (51).
ErrorInfo CurrentErrorInfo();

// The Err object of the calling thread: the last error trapped on it.
class ErrObject {
public:
    std::int32_t Number() const { return info_.number; }
    const std::u16string& Description() const { return info_.description; }
    const std::u16string& Source() const { return info_.source; }
    const ErrorInfo& Info() const { return info_; }
    void Set(ErrorInfo info) { info_ = std::move(info); }
    void Clear() { info_ = {}; }

private:
    ErrorInfo info_;
};

ErrObject& Err();

}  // namespace vl::vb
