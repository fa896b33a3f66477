/*
 * Maps the plug-in's result codes to texts and raises them as COM error objects. MessageText also
 * serves as the test for whether a code is the plug-in's own. SpeakResult relies on that to decide
 * what is raised again on the caller's thread.
 */
#include "speech/plugins/qlSpeechServerPlugin/SpeechServerErrors.h"

#include <array>
#include <utility>

#include "interfaces/QLSPEECHSERVERPLUGINLib.h"
#include "platform/com/error_info.h"

namespace vl::speech {
namespace {

// Language 1033, the only one the table defines.
constexpr std::array<std::pair<HRESULT, std::u16string_view>, 8> kMessages{{
    {kDownloadingMp3, u"Downloading the mp3 from the server. Please wait...\r\n"},
    {kReadOnlyTarget, u"The file to overwrite is read only.\r\n"},
    {kCannotConnect, u"Cannot connect to a Quillon speech server.\r\n"},
    {kRequestTimedOut, u"The speech request timed out.\r\n"},
    {kInvalidResponse, u"The response from the speech server is invalid.\r\n"},
    {kServerBusy, u"The speech server is busy. Try again later.\r\n"},
    {kServerError, u"An unexpected error has occurred on the speech server.\r\n"},
    {kServerVoiceError, u"An unexpected error has occurred on the speech server.\r\n"},
}};

}  // namespace

std::optional<std::u16string_view> MessageText(HRESULT code) {
    for (const auto& [number, text] : kMessages)
        if (number == code) return text;
    return std::nullopt;
}

// A code without a text is still raised, with an empty description.
HRESULT reportError(HRESULT code) {
    return com::ReportError(code, {.guid = CLSID_qlSpeechServerManager,
                                   .source = u"No Source",
                                   .description = std::u16string(MessageText(code).value_or(u"")),
                                   .helpFile = u"No Help",
                                   .helpContext = 0});
}

HRESULT SpeakResult(HRESULT workerResult) {
    // Looked up before the FAILED test, because kReadOnlyTarget is a success code with a text and
    // would otherwise end as S_OK. Error objects belong to a thread, so the worker's own would not
    // reach the caller.
    if (MessageText(workerResult)) return reportError(workerResult);
    return FAILED(workerResult) ? workerResult : S_OK;
}

}  // namespace vl::speech
