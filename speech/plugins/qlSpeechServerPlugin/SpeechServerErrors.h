// The speech-server plug-in's own result codes and their texts (its message table), raised as
// error objects so that a caller can show the text.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/hresult.h"

namespace vl::speech {

// Success codes that still carry a text.
constexpr HRESULT kDownloadingMp3 = HRESULT(0x60040004u);  // the progress dialog's text
constexpr HRESULT kReadOnlyTarget = HRESULT(0x60040007u);  // the chosen file is read-only
// Failures.
constexpr HRESULT kCannotConnect = HRESULT(0xE0040001u);
constexpr HRESULT kRequestTimedOut = HRESULT(0xE0040002u);
constexpr HRESULT kInvalidResponse = HRESULT(0xE0040003u);
constexpr HRESULT kServerBusy = HRESULT(0xE0040005u);
constexpr HRESULT kServerError = HRESULT(0xE0040006u);
constexpr HRESULT kServerVoiceError = HRESULT(0xE0040008u);

// The message table's text of a code (each ends with CR LF); nullopt for codes it lacks.
std::optional<std::u16string_view> MessageText(HRESULT code);

// Raises an error object for `code` on the calling thread (the plug-in's class as its GUID, the
// text of the code, source "No Source", help file "No Help", help context 0) and answers the
// code, or the HRESULT of the step that failed.
HRESULT reportError(HRESULT code);

// What Speak answers for the speak worker's result: the plug-in's own codes are raised again on
// the caller's thread; other failures pass unchanged (a failure is never made a success); any
// other success is S_OK.
HRESULT SpeakResult(HRESULT workerResult);

}  // namespace vl::speech
