/*
 * Turns the forms language's error numbers into texts, HRESULTs and C++ exceptions, and turns an
 * exception in flight back into an error record. Raise builds a RuntimeError and throws it; the
 * constructor fills in the standard text when the caller gives none. In a catch block,
 * CurrentErrorInfo maps whatever was thrown to an ErrorInfo, which has the form that the
 * per-thread object behind Err can store. Nothing here writes to Err itself, so a handler has to
 * do that.
 */
#include "platform/vb/error.h"

#include <new>

#include "platform/base/text.h"

namespace vl::vb {

std::u16string DescriptionOf(std::int32_t number) {
    switch (number) {
        case 0:
            return u"";
        case 3:
            return u"Return without GoSub";
        case kInvalidProcedureCall:
            return u"Invalid procedure call or argument";
        case kOverflow:
            return u"Overflow";
        case kOutOfMemory:
            return u"Out of memory";
        case kSubscriptOutOfRange:
            return u"Subscript out of range";
        case 11:
            return u"Division by zero";
        case kTypeMismatch:
            return u"Type mismatch";
        case kInternalError:
            return u"Internal error";
        case kBadFileNameOrNumber:
            return u"Bad file name or number";
        case kFileNotFound:
            return u"File not found";
        case 54:
            return u"Bad file mode";
        case kFileAlreadyOpen:
            return u"File already open";
        case kDeviceIoError:
            return u"Device I/O error";
        case 62:
            return u"Input past end of file";
        case kPermissionDenied:
            return u"Permission denied";
        case kPathFileAccessError:
            return u"Path/File access error";
        case kPathNotFound:
            return u"Path not found";
        case kObjectVariableNotSet:
            return u"Object variable or With block variable not set";
        case kInvalidPatternString:
            return u"Invalid pattern string";
        case 94:
            return u"Invalid use of Null";
        case kControlArrayElementMissing:
            return u"Control array element doesn't exist";
        case kObjectAlreadyLoaded:
            return u"Object already loaded";
        case kCannotUnloadDesignTimeControl:
            return u"Can't unload controls created at design time";
        case kInvalidPropertyValue:
            return u"Invalid property value";
        case kInvalidPropertyArrayIndex:
            return u"Invalid property array index";
        case kFormAlreadyDisplayed:
            return u"Form already displayed; can't show modally";
        case kCannotShowNonModalForm:
            return u"Can't show non-modal form when modal form is displayed";
        case kObjectRequired:
            return u"Object required";
        case 429:
            return u"ActiveX component can't create object";
        case kObjectDoesNotSupportMember:
            return u"Object doesn't support this property or method";
        case kAutomationError:
            return u"Automation error";
        default:
            return u"Application-defined or object-defined error";
    }
}

HRESULT HResultOf(std::int32_t number) {
    // This test must come before the mask below, which would cut a ready-made HRESULT down to its
    // low 16 bits. For example, -2147217887 stays 0x80040E21.
    if (number < 0) return HRESULT(number);
    if (number == 0) return S_OK;
    // Error 13 becomes 0x800A000D. The mask keeps a large number from spilling into the facility
    // bits, so numbers above 65535 lose their upper half: 65549 gives 0x800A000D too.
    return HRESULT(0x800A0000u | (std::uint32_t(number) & 0xFFFFu));
}

// Delegates to the ErrorInfo constructor so that the message is built in one place. The standard
// text is filled in here and not there: an ErrorInfo passed directly keeps an empty description.
RuntimeError::RuntimeError(std::int32_t number, std::u16string_view source,
                           std::u16string_view description)
    : RuntimeError(ErrorInfo{
          number, description.empty() ? DescriptionOf(number) : std::u16string(description),
          std::u16string(source)}) {}

// The message is composed now because what() is noexcept and hands out a pointer into what_. The
// body must read info_, since the parameter has already been moved from.
RuntimeError::RuntimeError(ErrorInfo info) : info_(std::move(info)) {
    what_ =
        "run-time error " + std::to_string(info_.number) + ": " + text::ToUtf8(info_.description);
}

void Raise(std::int32_t number, std::u16string_view source, std::u16string_view description) {
    throw RuntimeError(number, source, description);
}

ErrorInfo CurrentErrorInfo() {
    try {
        // Rethrows the current exception so that the handlers below can sort it by type. With no
        // exception being handled, this statement ends the program through std::terminate.
        throw;
    } catch (const RuntimeError& e) {
        return e.info();
    } catch (const std::bad_alloc&) {
        return {kOutOfMemory, DescriptionOf(kOutOfMemory), {}};
    } catch (...) {
        return {kInternalError, DescriptionOf(kInternalError), {}};
    }
}

ErrObject& Err() {
    // Each thread gets its own object, built on that thread's first call and destroyed when the
    // thread ends. A reference to it should therefore not be handed to another thread or kept
    // beyond the thread's life.
    thread_local ErrObject err;
    return err;
}

}  // namespace vl::vb
